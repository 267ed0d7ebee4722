#include "app/part_loader.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLibrary>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tagprint {

namespace {

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

std::string CutShort(off_t size, uint64_t needed) {
  return "it is cut short (" + std::to_string(size) + " bytes, where the library needs " +
         std::to_string(needed) + ")";
}

std::string OtherVersion(const char* entry) {
  return std::string("it is not the part of tagprint " TAGPRINT_VERSION " (it has no ") + entry +
         ")";
}

// What the dynamic loader maps of an ELF file must lie inside it: past the end of the file a
// mapped page is not there, and the first touch of it ends the process with SIGBUS. And the
// entry point's name must be among the names the library shows, which are read as the loader
// reads them (the dynamic section's string table), so that a part of another version is
// refused before any of its code runs.
std::string ElfProblem(int fd, off_t size, const char* entry) {
  ElfW(Ehdr) header;
  if (size < static_cast<off_t>(sizeof header) || !ReadAt(fd, &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "it is not a shared library";
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr)))
    return "it is not a shared library for this system";
  const uint64_t headersEnd =
      uint64_t(header.e_phoff) + uint64_t(header.e_phnum) * header.e_phentsize;
  uint64_t needed = std::max<uint64_t>(
      headersEnd, header.e_shoff == 0
                      ? 0
                      : uint64_t(header.e_shoff) + uint64_t(header.e_shnum) * header.e_shentsize);
  if (headersEnd > uint64_t(size)) return CutShort(size, needed);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!segments.empty() &&
      !ReadAt(fd, segments.data(), segments.size() * sizeof segments[0], off_t(header.e_phoff)))
    return "it cannot be read: " + std::string(std::strerror(errno));
  const ElfW(Phdr)* dynamic = nullptr;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD)
      needed = std::max<uint64_t>(needed, uint64_t(segment.p_offset) + segment.p_filesz);
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  }
  if (needed > uint64_t(size)) return CutShort(size, needed);

  // The string table, by its address in memory, found in the file through the segment that
  // holds it.
  if (dynamic == nullptr || dynamic->p_filesz > (1 << 20)) return OtherVersion(entry);
  std::vector<ElfW(Dyn)> tags(dynamic->p_filesz / sizeof(ElfW(Dyn)));
  if (!ReadAt(fd, tags.data(), tags.size() * sizeof tags[0], off_t(dynamic->p_offset)))
    return "it cannot be read: " + std::string(std::strerror(errno));
  uint64_t address = 0, length = 0;
  for (const ElfW(Dyn) & tag : tags) {
    if (tag.d_tag == DT_STRTAB) address = tag.d_un.d_ptr;
    if (tag.d_tag == DT_STRSZ) length = tag.d_un.d_val;
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_LOAD || address < segment.p_vaddr ||
        address + length > segment.p_vaddr + segment.p_filesz || length > (64 << 20))
      continue;
    std::string names(length, '\0');
    if (!ReadAt(fd, names.data(), length, off_t(address - segment.p_vaddr + segment.p_offset)))
      return "it cannot be read: " + std::string(std::strerror(errno));
    if (names.find('\0' + std::string(entry) + '\0') != std::string::npos) return {};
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
