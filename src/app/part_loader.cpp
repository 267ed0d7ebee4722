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

// What the dynamic loader maps of an ELF file must lie inside it: past the end of the file a
// mapped page is not there, and the first touch of it ends the process with SIGBUS.
std::string ElfProblem(int fd, off_t size) {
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
  if (headersEnd <= uint64_t(size)) {
    for (int i = 0; i < header.e_phnum; ++i) {
      ElfW(Phdr) segment;
      if (!ReadAt(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)))
        return "it cannot be read: " + std::string(std::strerror(errno));
      if (segment.p_type == PT_LOAD)
        needed = std::max<uint64_t>(needed, uint64_t(segment.p_offset) + segment.p_filesz);
    }
  }
  if (needed > uint64_t(size)) return CutShort(size, needed);
  return {};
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

std::string PartProblem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat status;
  std::string problem;
  if (fstat(fd, &status) != 0)
    problem = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    problem = "it is not a file";
  else
    problem = ElfProblem(fd, status.st_size);
  close(fd);
  return problem;
}

PartEntry LoadPart(const std::vector<std::string>& places, const char* entry, const char* note) {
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
    std::string problem = PartProblem(place);
    if (problem.empty()) {
      QLibrary part(path);
      part.setLoadHints(QLibrary::ResolveAllSymbolsHint);
      if (!part.load()) {
        problem = part.errorString().toLocal8Bit().constData();
      } else if (const auto function = reinterpret_cast<PartEntry>(part.resolve(entry))) {
        return function;
      } else {
        problem = std::string("it is not the part of tagprint " TAGPRINT_VERSION " (it has no ") +
                  entry + ")";
      }
    }
    reasons << path + QStringLiteral(": ") + QString::fromLocal8Bit(problem.c_str());
    break;
  }
  QTextStream(stderr) << "tagprint cannot load a part of itself; reinstalling tagprint may fix "
                         "this."
                      << note << " Looked at:\n  " << reasons.join(QStringLiteral("\n  "))
                      << Qt::endl;
  std::exit(1);
}

}  // namespace tagprint
