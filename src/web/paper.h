// The papers a sheet is laid out on in the browser, and the page of a sheet on one: the same
// names, sizes and rounding as the desktop's files, so that a sheet lands on the same dots.
#pragma once
#include <cstdint>
#include <span>

namespace tagprint::web {

struct WebPaper {
  const char* name;
  // The paper upright, in whole points (1/72 in) and in inches to the hundredth, as the
  // desktop's page sizes give them (A4 is 595 by 842 points, 8.27 by 11.69 inches).
  int32_t widthPoints;
  int32_t heightPoints;
  double widthInches;
  double heightInches;
};

// Letter, Legal, A4, A5, A3, Tabloid, Ledger, Executive, in that order; Letter is the page a
// sheet gets when nothing else is said.
std::span<const WebPaper> WebPapers();

// A sheet's page in dots: the paper, and the printable area inside the margin.
struct WebPage {
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  int32_t areaLeft = 0;
  int32_t areaTop = 0;
  int32_t areaWidth = 0;
  int32_t areaHeight = 0;
  // The paper in points and in inches, turned as the page is.
  int32_t widthPoints = 0;
  int32_t heightPoints = 0;
  double widthInches = 0;
  double heightInches = 0;
};

// The page of `paper`, upright or turned, with `marginInches` all round, at `dpi` dots per
// inch. The paper's dots are its points scaled and rounded; the margin is first rounded to
// whole points, then scaled and rounded. An area that the margins leave no room for is 0 wide.
WebPage LayPage(const WebPaper& paper, bool landscape, double marginInches, int32_t dpi);

}  // namespace tagprint::web
