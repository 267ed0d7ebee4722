// How the program finds and loads its parts: from copies of the program and its parts in a
// folder of the test, damaged one way at a time.
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

struct Outcome {
  int exitCode;  // -1 when the program did not end by itself
  QString out, err;
};

class PartLoading : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString program, filesPart;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Another user must reach the copies (the unreadable part is read as one).
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::ExeGroup |
                                          QFileDevice::ReadGroup);
    const QString built = QFileInfo(TAGPRINT_BINARY).absolutePath();
    program = dir.filePath("tagprint");
    filesPart = dir.filePath("tagprint-files.so");
    for (const char* name : {"tagprint", "tagprint-files.so", "tagprint-gui.so", "tagprint-pdf.so"})
      ASSERT_TRUE(QFile::copy(built + "/" + name, dir.filePath(name))) << name;
  }

  // The copy of the program, in `folder` (the test's by default); `prefix` runs it through
  // another program first.
  Outcome Run(const QStringList& args, const QStringList& prefix = {}, const QString& folder = {}) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.isEmpty() ? dir.path() : folder);
    const QStringList command = prefix + QStringList{program} + args;
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(60000)) p.kill();
    p.waitForFinished();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
  }

  QStringList SheetFile() const { return {"--print", "--pdf", dir.filePath("s.pdf")}; }

  static bool IsRoot() { return geteuid() == 0; }
};

// A part cut short is refused before it is mapped, where mapping it ended the process with
// SIGBUS; the message names the file and what is wrong with it.
TEST_F(PartLoading, CutShortPartIsRefusedWithTheReason) {
  for (const qint64 size : {60000, 40, 0}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(QFile::resize(filesPart, size));
    const Outcome run = Run(SheetFile());
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(filesPart + ": it ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(size == 60000
                                     ? "is cut short (60000 bytes, where the library needs"
                                     : "is not a shared library"))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("s.pdf")));
  }
}

// A copy of a part as bytes, its ELF structures read and written in place (64 bits, this
// system's byte order, as the parts are built here).
struct PartBytes {
  QByteArray bytes;

  template <typename T>
  T At(qint64 offset) const {
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
  }
  template <typename T>
  void Put(qint64 offset, const T& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
  }
  Elf64_Ehdr Header() const { return At<Elf64_Ehdr>(0); }
  qint64 Size() const { return bytes.size(); }
  // Where the last program header of `type` lies.
  qint64 SegmentAt(Elf64_Word type) const {
    qint64 found = -1;
    for (int i = 0; i < Header().e_phnum; ++i) {
      const qint64 at = qint64(Header().e_phoff) + i * qint64(sizeof(Elf64_Phdr));
      if (At<Elf64_Phdr>(at).p_type == type) found = at;
    }
    EXPECT_GE(found, 0) << "no segment of type " << type;
    return found;
  }
  Elf64_Phdr Segment(Elf64_Word type) const { return At<Elf64_Phdr>(SegmentAt(type)); }
  // Where the dynamic section's tag `tag` lies.
  qint64 TagAt(Elf64_Sxword tag) const {
    const Elf64_Phdr dynamic = Segment(PT_DYNAMIC);
    for (qint64 at = qint64(dynamic.p_offset); at < qint64(dynamic.p_offset + dynamic.p_filesz);
         at += qint64(sizeof(Elf64_Dyn)))
      if (At<Elf64_Dyn>(at).d_tag == tag) return at;
    ADD_FAILURE() << "no dynamic tag " << tag;
    return 0;
  }
};

// What the program said on stderr, less the dynamic loader's lines ("  1234:\t...").
std::string Said(const QString& err) {
  static const QRegularExpression loaderLine(QStringLiteral("^\\s*\\d+:"));
  QStringList said = err.split('\n');
  said.removeIf([](const QString& line) { return loaderLine.match(line).hasMatch(); });
  return said.join('\n').toStdString();
}

std::string CutShort(qint64 size, uint64_t needed) {
  return "it is cut short (" + std::to_string(size) + " bytes, where the library needs " +
         std::to_string(needed) + ")";
}

// Parts damaged one way each, from a real part: every one is refused with its reason before the
// loader maps any of it, and none ends the program in any other way.
TEST_F(PartLoading, DamagedPartsAreRefusedBeforeTheyAreMapped) {
  const std::string otherVersion =
      "it is not the part of tagprint " TAGPRINT_VERSION " (it has no tagprint_files_main_" +
      QByteArray(TAGPRINT_VERSION).replace('.', '_').toStdString() + ")";
  const std::string foreign = "it is not a shared library for this system";
  // Each damages the part and says what the refusal must say.
  const struct {
    const char* name;
    std::function<std::string(PartBytes&)> damage;
  } cases[] = {
      {"not ELF at all",
       [](PartBytes& p) {
         p.bytes = QByteArray("#!/bin/sh\necho not a library\n").repeated(20);
         return std::string("it is not a shared library");
       }},
      {"32-bit class",
       [&](PartBytes& p) {
         p.bytes[EI_CLASS] = ELFCLASS32;
         return foreign;
       }},
      {"other byte order",
       [&](PartBytes& p) {
         p.bytes[EI_DATA] = ELFDATA2MSB;
         return foreign;
       }},
      {"an executable",
       [&](PartBytes& p) {
         p.Put<Elf64_Half>(offsetof(Elf64_Ehdr, e_type), ET_EXEC);
         return foreign;
       }},
      {"program headers of another size",
       [&](PartBytes& p) {
         p.Put<Elf64_Half>(offsetof(Elf64_Ehdr, e_phentsize), sizeof(Elf64_Phdr) + 8);
         return foreign;
       }},
      {"program headers past the end",
       [](PartBytes& p) {
         const Elf64_Ehdr h = p.Header();
         const uint64_t at = uint64_t(p.Size()) - 8;
         p.Put<Elf64_Off>(offsetof(Elf64_Ehdr, e_phoff), at);
         return CutShort(p.Size(), std::max(at + h.e_phnum * sizeof(Elf64_Phdr),
                                            h.e_shoff + h.e_shnum * h.e_shentsize));
       }},
      {"section headers past the end",
       [](PartBytes& p) {
         const Elf64_Ehdr h = p.Header();
         p.Put<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), p.Size());
         return CutShort(p.Size(), p.Size() + h.e_shnum * h.e_shentsize);
       }},
      {"a loaded segment past the end",
       [](PartBytes& p) {
         const qint64 at = p.SegmentAt(PT_LOAD);
         const uint64_t size = uint64_t(p.Size()) - p.At<Elf64_Phdr>(at).p_offset + 4096;
         p.Put<Elf64_Xword>(at + offsetof(Elf64_Phdr, p_filesz), size);
         return CutShort(p.Size(), p.Size() + 4096);
       }},
      {"a loaded segment whose end does not fit in 64 bits",
       [](PartBytes& p) {
         p.Put<Elf64_Off>(p.SegmentAt(PT_LOAD) + offsetof(Elf64_Phdr, p_offset), ~0ull - 100);
         return CutShort(p.Size(), ~0ull);
       }},
      {"no dynamic segment",
       [&](PartBytes& p) {
         p.Put<Elf64_Word>(p.SegmentAt(PT_DYNAMIC) + offsetof(Elf64_Phdr, p_type), PT_NULL);
         return otherVersion;
       }},
      {"a dynamic segment past the end",
       [](PartBytes& p) {
         p.Put<Elf64_Off>(p.SegmentAt(PT_DYNAMIC) + offsetof(Elf64_Phdr, p_offset), p.Size());
         return std::string("it cannot be read: ");
       }},
      {"dynamic tags ended before the string table",
       [&](PartBytes& p) {
         p.Put<Elf64_Sxword>(qint64(p.Segment(PT_DYNAMIC).p_offset), DT_NULL);
         return otherVersion;
       }},
      {"a string table too short to hold the entry's name",
       [&](PartBytes& p) {
         p.Put<Elf64_Xword>(p.TagAt(DT_STRSZ) + offsetof(Elf64_Dyn, d_un), 1);
         return otherVersion;
       }},
      {"a string table outside every loaded segment",
       [&](PartBytes& p) {
         p.Put<Elf64_Addr>(p.TagAt(DT_STRTAB) + offsetof(Elf64_Dyn, d_un), 0x4000'0000'0000);
         return otherVersion;
       }},
  };
  QFile source(filesPart);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray original = source.readAll();
  source.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartBytes part{original};
    const std::string expected = c.damage(part);
    QFile damaged(filesPart);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                damaged.write(part.bytes) == part.bytes.size());
    damaged.close();
    // The dynamic loader says on stderr which files it maps.
    const Outcome run = Run(SheetFile(), {"env", "LD_DEBUG=files"});
    EXPECT_EQ(run.exitCode, 1) << Said(run.err);
    EXPECT_TRUE(run.err.contains(filesPart + ": " + QString::fromStdString(expected)))
        << Said(run.err);
    EXPECT_FALSE(run.err.contains("file=" + filesPart)) << Said(run.err);
    EXPECT_FALSE(run.err.contains("Sanitizer")) << Said(run.err);
    EXPECT_FALSE(QFile::exists(dir.filePath("s.pdf")));
  }
}

// The PDF step is a part of its own, loaded only when a PDF is written: without it a PDF is
// refused with the reason and nothing is written, while SVG and DXF files do not need it.
TEST_F(PartLoading, MissingPdfStepRefusesOnlyPdfs) {
  const QString pdfPart = dir.filePath("tagprint-pdf.so");
  ASSERT_TRUE(QFile::remove(pdfPart));
  ASSERT_TRUE(QDir(dir.path()).mkpath("c"));  // drive C, for the log
  const Outcome pdf = Run(SheetFile());
  EXPECT_NE(pdf.exitCode, 0);
  EXPECT_TRUE(pdf.err.contains("tagprint cannot load a part of itself")) << pdf.err.toStdString();
  EXPECT_TRUE(pdf.err.contains(pdfPart + ": No such file or directory")) << pdf.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("s.pdf")));
  for (const QString format : {"svg", "dxf"}) {
    const Outcome cut = Run({"--print", "--" + format, dir.filePath("s." + format)});
    EXPECT_EQ(cut.exitCode, 0) << cut.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("s." + format))) << format.toStdString();
  }
}

// A pipe at a part's name (which nobody writes into) is refused as not a file, at once: opening
// it to read its headers waited for a writer for ever.
TEST_F(PartLoading, APipeAtAPartsNameIsRefusedAtOnce) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("c"));  // drive C, for the log
  const std::pair<const char*, QStringList> cases[] = {
      {"tagprint-pdf.so", SheetFile()},
      {"tagprint-files.so", SheetFile()},
      {"tagprint-gui.so", {"--help"}},
  };
  const QString built = QFileInfo(TAGPRINT_BINARY).absolutePath();
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(name);
    const QString part = dir.filePath(name);
    ASSERT_TRUE(QFile::remove(part));
    ASSERT_EQ(QProcess::execute("mkfifo", {part}), 0);
    const Outcome run = Run(args);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(part + ": it is not a file")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("s.pdf")));
    ASSERT_TRUE(QFile::remove(part));
    ASSERT_TRUE(QFile::copy(built + "/" + name, part));
  }
}

// A part that is there but cannot be read is reported as such, not as missing from the next
// place looked at.
TEST_F(PartLoading, UnreadablePartIsReportedWhereItIs) {
  if (!IsRoot()) GTEST_SKIP() << "running as another user needs root";
  ASSERT_TRUE(QFile::setPermissions(filesPart, QFileDevice::WriteOwner));
  const Outcome run =
      Run(SheetFile(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(filesPart + ": Permission denied")) << run.err.toStdString();
}

// A part of another version (its entry point's name carries the version) is refused by name,
// before any of its code runs.
TEST_F(PartLoading, PartOfAnotherVersionIsRefused) {
  QFile part(filesPart);
  ASSERT_TRUE(part.open(QIODevice::ReadWrite));
  QByteArray bytes = part.readAll();
  const QByteArray entry = "tagprint_files_main_" + QByteArray(TAGPRINT_VERSION).replace('.', '_');
  ASSERT_TRUE(bytes.contains(entry + '\0'));
  bytes.replace(entry + '\0',
                QByteArray("tagprint_files_main_0_0_0").leftJustified(entry.size(), '_') + '\0');
  ASSERT_TRUE(part.seek(0) && part.write(bytes) == bytes.size());
  part.close();
  // The dynamic loader says on stderr which files it maps: this one is refused before.
  const Outcome run = Run(SheetFile(), {"env", "LD_DEBUG=files"});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(filesPart + ": it is not the part of tagprint " TAGPRINT_VERSION))
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("file=" + filesPart)) << run.err.toStdString();
}

// Without /proc the program cannot know its own folder: it looks in the installed folder only,
// never in the working folder, where a part of the right version lies planted.
TEST_F(PartLoading, WithoutItsOwnPathNothingIsLoadedFromTheWorkingFolder) {
  if (!IsRoot() || QProcess::execute("unshare", {"-m", "true"}) != 0)
    GTEST_SKIP() << "a /proc of its own needs root to mount one in a namespace";
  const QString planted = dir.filePath("work");
  ASSERT_TRUE(QDir().mkpath(planted));
  for (const char* name : {"tagprint-files.so", "tagprint-gui.so"})
    ASSERT_TRUE(QFile::copy(dir.filePath(name), planted + "/" + name));
  const QString loaded = dir.filePath("loaded");
  const Outcome run = Run(
      SheetFile(),
      {"unshare", "-m", "sh", "-c",
       "mount -t tmpfs none /proc || exit 9\nLD_DEBUG=files LD_DEBUG_OUTPUT=\"$0\" \"$@\"", loaded},
      planted);
  ASSERT_NE(run.exitCode, 9) << "no /proc of its own";
  QByteArray trace;
  for (const QString& name : QDir(dir.path()).entryList({"loaded.*"})) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) trace += f.readAll();
  }
  ASSERT_FALSE(trace.isEmpty()) << "the loader said nothing";
  EXPECT_FALSE(trace.contains(planted.toLocal8Bit() + "/tagprint-")) << trace.toStdString();
  // Where the package is not installed, the message says why only that folder was looked at.
  if (run.exitCode != 0) {
    EXPECT_TRUE(run.err.contains("only the installed folder was looked at"))
        << run.err.toStdString();
  }
}

}  // namespace
