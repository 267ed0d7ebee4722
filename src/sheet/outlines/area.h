// The room for words inside an outline: what each kind says about its shape, and the widest
// stretch a band of rows can take across it.
//
// A kind describes its tag once per sheet with a few kinds of limit, each of which can only make
// the rectangle smaller than the tag, never let it out:
//  - Edge: a straight edge of a convex stretch of outline. Every corner of the rectangle keeps
//    the margin from the edge's whole line, worked out exactly in integers.
//  - ConvexArc: an arc that bulges outwards, cut into chords that lie inside it; each chord is
//    an edge as above, in floating point, with kCurveSpare dots added to the margin.
//  - ConvexOutline: a whole outline from its pieces, chained end to end, a gap between two
//    pieces (the outlines' own truncation leaves a few dots) closed by a line. Edges with the
//    whole outline on their inner side are edges as above; the few that are not (beside a
//    notch that a gap's line leaves) are kept clear of as segments.
//  - KeepClearOfEllipse: an ellipse wholly above or below the words, around which the outline
//    curves in; kept clear of by the margin and the spare, along the curve parallel to it.
//  - KeepClearOfBox: a box outside the tag (a corner cut away), kept the margin away, exactly.
//  - KeepClearOf: pieces of a stretch that is not convex, as chords; no part of the rectangle
//    comes nearer any chord than the margin and the spare.
// A chord lies inside the arc it cuts, so a rectangle clear of the chords is at least as far
// from the arc: the area is provably inside, and on curves keeps at most a dot more than the
// margin.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "../shapes.h"

namespace tagprint {

// Dots added to the margin where the outline is curved: room for the rounding of the chords'
// floating-point corners, and for a finer flattening of the same arcs elsewhere to agree.
inline constexpr double kCurveSpare = 0.25;
// How far a chord may stray from its arc, in dots.
inline constexpr double kChordStray = 0.25;

class AreaShape {
 public:
  // The shape of a tag in the cell (x0,y0)-(x1,y1); the cell's middle is inside every tag.
  AreaShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  void Edge(int32_t ax, int32_t ay, int32_t bx, int32_t by);
  void ConvexArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                 int32_t y4);
  void ConvexOutline(std::vector<Piece> pieces);
  void KeepClearOfBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void KeepClearOfEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void KeepClearOf(std::vector<Piece> pieces);

  // Where a rectangle spanning rows top..bottom may lie across: from `left` to `right`, less
  // the open stretches in `outside`; nothing at all when `none`.
  struct Band {
    int32_t left = INT32_MIN;
    int32_t right = INT32_MAX;
    bool none = false;
    std::vector<std::pair<double, double>> outside;
    // Rules out the open stretch (lo, hi) of left-to-right positions.
    void Exclude(double lo, double hi) { outside.emplace_back(lo, hi); }
    // The widest stretch left, as its first and last position; right < left when none is.
    std::pair<int32_t, int32_t> Widest();
  };
  Band Fit(int32_t top, int32_t bottom, int32_t margin) const;

 private:
  struct ExactEdge {
    int64_t ax, ay, dx, dy, k2;  // k2: the squared length, to scale the margin by
    int64_t side;                // +1 or -1: the sign of the cross product inside
  };
  struct FloatEdge {
    double px, py, nx, ny;  // a point of the line and its unit normal, pointing inside
    double spare;           // added to the margin
  };
  struct Box {
    int32_t left, top, right, bottom;
  };
  struct Segment {
    PointF a, b;
    double spare;
  };
  void AddFloatEdge(PointF a, PointF b, double spare);
  void AddChords(const Piece& piece, std::vector<PointF>& points) const;

  int64_t cx2_, cy2_;  // the cell's middle, doubled to stay whole
  std::vector<ExactEdge> exact_;
  std::vector<FloatEdge> floats_;
  std::vector<Box> boxes_;
  std::vector<Box> ellipses_;
  std::vector<Segment> segments_;
};

}  // namespace tagprint
