/*
 * Holds the constant table of tag kinds and finds rows in it by index or by name. Lookups return
 * pointers or references into that static table, so callers never free them.
 */
#include "kinds.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tagprint {

namespace {
constexpr const char* kRootLog = "c:/_~Quorvel.Txt";
constexpr const char* kTempLog = "c:/Temp/_~Quorvel.Txt";

// A row's position must equal its index field, because FindKind subscripts by position and never
// compares the field. A row short of kKindCount would leave a null name, which FindKindByName
// would turn into a std::string.
constexpr std::array<TagKindInfo, kKindCount> kKinds{{
    {0, "Standard", FirstRow::Top, kRootLog, MakeStandard},
    {1, "Rounded Corners", FirstRow::Top, kRootLog, MakeRoundedCorners},
    {2, "Curved Ends", FirstRow::AboveTop, kTempLog, MakeCurvedEnds},
    {3, "Bow Tie", FirstRow::AboveTop, kTempLog, MakeBowTie},
    {4, "Rectangle", FirstRow::Top, kRootLog, MakeRectangle},
    {5, "Oval/Circle", FirstRow::AboveTop, kRootLog, MakeOvalCircle},
    {6, "Scalloped", FirstRow::Top, kRootLog, MakeScalloped},
    {7, "Triangle", FirstRow::Top, kRootLog, MakeTriangle},
    {8, "Southwestern", FirstRow::Top, kRootLog, MakeSouthwestern},
    {9, "Tapered", FirstRow::Top, kRootLog, MakeTapered},
}};
}  // namespace

const std::array<TagKindInfo, kKindCount>& TagKinds() {
  return kKinds;
}

const TagKindInfo* FindKind(int index) {
  if (index < 0 || index >= kKindCount) return nullptr;
  return &kKinds[static_cast<size_t>(index)];
}

const TagKindInfo& SelectedKind(int index) {
  const TagKindInfo* kind = FindKind(index);
  if (kind == nullptr) throw std::out_of_range("No kind of tag is selected.");
  return *kind;
}

const TagKindInfo* FindKindByName(const std::string& name) {
  auto lower = [](std::string s) {
    // std::tolower is undefined for negative values other than EOF, hence unsigned char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
  };
  const std::string wanted = lower(name);
  // Iterates by reference so the returned address is the table's row, not a loop copy. Whole names
  // must match: "bow tie" finds row 3, "bow" nothing.
  for (const auto& kind : kKinds)
    if (lower(kind.name) == wanted) return &kind;
  return nullptr;
}

}  // namespace tagprint
