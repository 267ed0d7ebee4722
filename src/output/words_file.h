// A list of words read from a file: one tag per line, for a sheet of names.
#pragma once
#include <QString>
#include <string>
#include <vector>

#include "sheet/words_list.h"

namespace tagprint {

// The largest list file taken, 16 MiB: far more names than any sheet run, and a device that
// never ends (/dev/zero) is refused rather than read until memory runs out.
inline constexpr qint64 kWordsFileLimit = 16 * 1024 * 1024;

// Reads and parses the list in `path`. Throws std::runtime_error naming the file: one that
// cannot be read (with the system's reason), one past kWordsFileLimit, and what the list's
// parser refuses (not UTF-8, a tag of too many lines, no tag at all).
std::vector<TagWords> ReadWordsFile(const QString& path);

// The bytes of the list file `path`, read a piece at a time and never waiting to open it: a pipe
// that no program writes into is refused at once. Throws as ReadWordsFile does for a file that
// cannot be read or is past kWordsFileLimit; std::bad_alloc where memory runs out.
std::string ReadWordsBytes(const QString& path);

}  // namespace tagprint
