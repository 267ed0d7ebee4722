// The ten tag kinds: everything the sheet job and the window look up by kind index.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "outlines/outline.h"

namespace tagprint {

enum class FirstRow {
  Top,       // columns start at the top edge of the printable area, y0 = 0
  AboveTop,  // columns start one cell above it, y0 = -Wd
};

struct TagKindInfo {
  int index;
  const char* name;
  FirstRow firstRow;
  const char* logFile;  // as the program names it; the log file maps "c:/" to a folder
  OutlineMaker makeOutline;
};

inline constexpr int kKindCount = 10;
const std::array<TagKindInfo, kKindCount>& TagKinds();

// The kind whose index is given, or nullptr for anything outside 0..9.
const TagKindInfo* FindKind(int index);
// The kind a sheet is asked for by index; anything outside 0..9 is refused with
// std::out_of_range ("No kind of tag is selected.").
const TagKindInfo& SelectedKind(int index);
// By name, case-insensitively, or nullptr.
const TagKindInfo* FindKindByName(const std::string& name);

}  // namespace tagprint
