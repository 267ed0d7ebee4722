#include "app/part_loader.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLibrary>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace tagprint {

namespace {

std::string CutShort(off_t size, uint64_t needed) {
  return "it is cut short (" + std::to_string(size) + " bytes, where the library needs " +
         std::to_string(needed) + ")";
}

std::string OtherVersion(const char* entry) {
  return std::string("it is not the part of tagprint " TAGPRINT_VERSION " (it has no ") + entry +
         ")";
}

std::string Unreadable() {
  return std::string("it cannot be read: ") + elf_errmsg(-1);
}

// Where `count` things of `size` bytes from `offset` end, or the largest value where that does
// not fit: a table whose end overflows lies past the end of any file.
uint64_t End(uint64_t offset, uint64_t count, uint64_t size) {
  if (size != 0 && count > (UINT64_MAX - offset) / size) return UINT64_MAX;
  return offset + count * size;
}

// Whether the `length` bytes at `address` in memory lie inside what `segment` loads from the file.
bool Holds(const GElf_Phdr& segment, uint64_t address, uint64_t length) {
  return address >= segment.p_vaddr && length <= segment.p_filesz &&
         address - segment.p_vaddr <= segment.p_filesz - length;
}

using ElfHandle = std::unique_ptr<Elf, decltype(&elf_end)>;

// What the dynamic loader maps of an ELF file must lie inside it: past the end of the file a
// mapped page is not there, and the first touch of it ends the process with SIGBUS. And the
// entry point's name must be among the names the library shows, which are read as the loader
// reads them (the dynamic section's string table), so that a part of another version is
// refused before any of its code runs.
std::string ElfProblem(int fd, off_t size, const char* entry) {
  // Too short for the header of any library of this system.
  if (size < static_cast<off_t>(sizeof(ElfW(Ehdr)))) return "it is not a shared library";
  if (elf_version(EV_CURRENT) == EV_NONE) return Unreadable();
  // ELF_C_READ: libelf reads what is asked for with pread into memory of its own, and refuses a
  // piece past the end of the file. Mapped instead (ELF_C_READ_MMAP), the file could be cut
  // short, by whoever writes it, while it is read, and the next touch of a page past its new
  // end would end the process with SIGBUS: the very fault this check keeps from happening.
  const ElfHandle elf(elf_begin(fd, ELF_C_READ, nullptr), &elf_end);
  if (!elf) return Unreadable();
  GElf_Ehdr header;
  if (elf_kind(elf.get()) != ELF_K_ELF || gelf_getehdr(elf.get(), &header) == nullptr)
    return "it is not a shared library";
  // libelf turns every number into this system's byte order; the loader takes only its own.
  const unsigned char ownOrder =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  const size_t segmentSize = gelf_fsize(elf.get(), ELF_T_PHDR, 1, EV_CURRENT);
  if (gelf_getclass(elf.get()) != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_ident[EI_DATA] != ownOrder || header.e_type != ET_DYN ||
      header.e_phentsize != segmentSize)
    return "it is not a shared library for this system";
  // The count in the header, as the loader takes it: libelf's own (elf_getphdrnum) is cut down
  // to the headers the file holds, which would hide a table that runs past its end.
  const size_t count = header.e_phnum;
  const uint64_t headersEnd = End(header.e_phoff, count, segmentSize);
  uint64_t needed =
      std::max(headersEnd,
               header.e_shoff == 0 ? 0 : End(header.e_shoff, header.e_shnum, header.e_shentsize));
  if (headersEnd > uint64_t(size)) return CutShort(size, needed);
  std::vector<GElf_Phdr> segments(count);
  for (size_t i = 0; i < count; ++i)
    if (gelf_getphdr(elf.get(), static_cast<int>(i), &segments[i]) == nullptr) return Unreadable();
  const GElf_Phdr* dynamic = nullptr;
  for (const GElf_Phdr& segment : segments) {
    if (segment.p_type == PT_LOAD)
      needed = std::max(needed, End(segment.p_offset, 1, segment.p_filesz));
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  }
  if (needed > uint64_t(size)) return CutShort(size, needed);

  // The dynamic section's tags, up to the one that ends them, as the loader reads them. Nothing
  // larger than a dynamic section can be is read.
  if (dynamic == nullptr || dynamic->p_filesz == 0 || dynamic->p_filesz > (1 << 20))
    return OtherVersion(entry);
  Elf_Data* const tags = elf_getdata_rawchunk(elf.get(), int64_t(dynamic->p_offset),
                                              size_t(dynamic->p_filesz), ELF_T_DYN);
  if (tags == nullptr) return Unreadable();
  uint64_t address = 0, length = 0;
  GElf_Dyn tag;
  for (int i = 0; gelf_getdyn(tags, i, &tag) != nullptr && tag.d_tag != DT_NULL; ++i) {
    if (tag.d_tag == DT_STRTAB) address = tag.d_un.d_ptr;
    if (tag.d_tag == DT_STRSZ) length = tag.d_un.d_val;
  }
  // The string table, by its address in memory, found in the file through the segment that
  // holds it; one larger than any library's is not read.
  for (const GElf_Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD || !Holds(segment, address, length) || length == 0 ||
        length > (64 << 20))
      continue;
    Elf_Data* const names =
        elf_getdata_rawchunk(elf.get(), int64_t(address - segment.p_vaddr + segment.p_offset),
                             size_t(length), ELF_T_BYTE);
    if (names == nullptr) return Unreadable();
    const std::string_view table(static_cast<const char*>(names->d_buf), names->d_size);
    if (table.find('\0' + std::string(entry) + '\0') != std::string_view::npos) return {};
    break;
  }
  return OtherVersion(entry);
}

}  // namespace

std::vector<std::string> PartPlaces(const std::string& ownPath, const std::string& relativeFolder,
                                    const std::string& installedFolder, const std::string& name) {
  if (ownPath.empty() || ownPath.front() != '/') return {installedFolder + name};
  const std::string folder = ownPath.substr(0, ownPath.rfind('/') + 1);
  return {folder + name, folder + relativeFolder + name};
}

std::string OwnPath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  // A full buffer may be a path cut short.
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof self)) return {};
  return std::string(self, static_cast<size_t>(length));
}

std::string PartProblem(const std::string& path, const char* entry) {
  // Opened without waiting: a pipe at the part's name would hold the open until some program
  // writes into it. What is not a file is refused below.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat status;
  std::string problem;
  if (fstat(fd, &status) != 0)
    problem = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    problem = "it is not a file";
  else
    problem = ElfProblem(fd, status.st_size, entry);
  close(fd);
  return problem;
}

void* FindPartEntry(const std::vector<std::string>& places, const char* entry, std::string& why) {
  QStringList reasons;
  for (const std::string& place : places) {
    const QString path = QString::fromLocal8Bit(place.c_str());
    // A part that is not there is looked for in the next place; one that is there is the one
    // meant, and is used or refused.
    struct stat status;
    if (stat(place.c_str(), &status) != 0 && errno == ENOENT && &place != &places.back()) {
      reasons << path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
      continue;
    }
    std::string problem = PartProblem(place, entry);
    if (problem.empty()) {
      QLibrary part(path);
      part.setLoadHints(QLibrary::ResolveAllSymbolsHint);
      if (!part.load()) {
        problem = part.errorString().toLocal8Bit().constData();
      } else if (const auto function = part.resolve(entry)) {
        return reinterpret_cast<void*>(function);
      } else {
        problem = std::string("it is not the part of tagprint " TAGPRINT_VERSION " (it has no ") +
                  entry + ")";
      }
    }
    reasons << path + QStringLiteral(": ") + QString::fromLocal8Bit(problem.c_str());
    break;
  }
  why = reasons.join(QStringLiteral("\n  ")).toLocal8Bit().toStdString();
  return nullptr;
}

PartEntry LoadPart(const std::vector<std::string>& places, const char* entry, const char* note) {
  std::string why;
  if (void* function = FindPartEntry(places, entry, why))
    return reinterpret_cast<PartEntry>(function);
  QTextStream(stderr) << "tagprint cannot load a part of itself; reinstalling tagprint may fix "
                         "this."
                      << note << " Looked at:\n  " << QString::fromLocal8Bit(why.c_str())
                      << Qt::endl;
  std::exit(1);
}

}  // namespace tagprint
