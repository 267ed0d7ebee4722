// Compares a printed page, rasterised, with the strokes the sheet job asked for.
//
// The strokes come from the recording canvas; points along each line and arc are worked out
// here from the call's own definition (an arc runs counterclockwise on the page between two
// rays from the centre of its box), not from the Qt canvas, so a fault in how the device hands
// arcs or lines to Qt shows as ink in the wrong place.
#pragma once
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "support/recorder.h"

namespace tagprint::test {

struct Point {
  double x, y;
};

// Points along every line and arc of the calls, in device dots, at most `step` dots apart.
std::vector<Point> StrokePoints(const std::vector<Call>& calls, double step);

// Where the printable area lies on the page, and the scale from device dots to raster pixels.
struct Placement {
  double pixelsPerDotX = 1, pixelsPerDotY = 1;
  double left = 0, top = 0;               // the printable area's top-left corner, in raster pixels
  int32_t areaWidth = 0, areaHeight = 0;  // the printable area, in device dots
  // Where the page is clipped, in raster pixels, when that is not the printable area as placed
  // above: a correction moves and scales the drawing, while the clip stays where the queue's
  // printable area lies on the paper. Empty (right <= left): the area as placed.
  double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

struct PageMatch {
  int sampled = 0;        // stroke points inside the printable area that must show ink
  int missing = 0;        // of those, how many have no ink near them
  int strays = 0;         // ink pixels inside the area that lie away from every stroke
  int outside = 0;        // ink pixels outside the printable area
  QString firstProblems;  // a few examples, in device dots
};

// Ink is any pixel darker than mid-grey. A stroke point shows when there is ink within
// `reachDots` of it; ink is a stray when no stroke point lies within `bandDots`.
PageMatch MatchPage(const QImage& page, const std::vector<Call>& calls, const Placement& where,
                    double reachDots = 2.0, double bandDots = 4.0);

}  // namespace tagprint::test
