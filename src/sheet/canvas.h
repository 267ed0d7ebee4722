// The drawing surface of a sheet: three calls in integer printer dots.
#pragma once
#include <cstdint>

namespace tagprint {

struct Canvas {
  virtual ~Canvas() = default;
  // Sets the current position.
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  // Draws from the current position to (x, y), which becomes the current position.
  virtual void LineTo(int32_t x, int32_t y) = 0;
  // Draws the part of the ellipse inscribed in the box (x1,y1)-(x2,y2) that runs
  // counterclockwise as seen on the page (y grows downwards) from the ray from the box's
  // centre through (x3,y3) to the ray through (x4,y4). Equal rays draw the whole ellipse.
  // The current position does not move.
  virtual void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   int32_t x4, int32_t y4) = 0;
  // Ends one cell: the calls since the last EndCell drew one tag and its punch hole. A canvas
  // that keeps a tag whole (one stroke per tag, one closed shape in a cut file) draws it here;
  // one that draws every call as it comes ignores it.
  virtual void EndCell() {}
};

}  // namespace tagprint
