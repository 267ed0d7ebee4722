// A canvas and a printer device that remember every call, for checking geometry to the dot.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sheet/canvas.h"
#include "sheet/printer_metrics.h"
#include "sheet/shapes.h"

namespace tagprint::test {

// One recorded event. What the slots of `v` mean depends on `kind`: values fill it from the front
// and the rest stay zero, so LineTo(3, 4) is {Line, {3, 4, 0, 0, 0, 0, 0, 0}}.
struct Call {
  enum Kind { Move, Line, ArcCall, BeginDoc, PenWidth, EndDoc, MarkCall, FillCall, LookCall } kind;
  std::array<int32_t, 8> v{};

  // Compares all eight slots, unused ones included, so a new kind must leave the slots it does not
  // use at zero.
  bool operator==(const Call&) const = default;
};

inline Call M(int32_t x, int32_t y) {
  return {Call::Move, {x, y}};
}
inline Call L(int32_t x, int32_t y) {
  return {Call::Line, {x, y}};
}
inline Call A(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
              int32_t y4) {
  return {Call::ArcCall, {x1, y1, x2, y2, x3, y3, x4, y4}};
}

// GoogleTest finds this through the namespace of `Call` and uses it to print calls in failed
// expectations.
inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  switch (c.kind) {
    case Call::Move:
      return os << "MoveTo(" << c.v[0] << ", " << c.v[1] << ")";
    case Call::Line:
      return os << "LineTo(" << c.v[0] << ", " << c.v[1] << ")";
    case Call::ArcCall:
      os << "Arc(";
      for (size_t i = 0; i < 8; ++i) os << (i ? ", " : "") << c.v[i];
      return os << ")";
    case Call::BeginDoc:
      return os << "BeginDoc";
    case Call::PenWidth:
      return os << "PenWidth(" << c.v[0] << ")";
    case Call::EndDoc:
      return os << "EndDoc";
    case Call::MarkCall:
      return os << "Mark(" << c.v[0] << ", " << c.v[1] << ")";
    case Call::FillCall:
      return os << "Fill(hole " << c.v[0] << ", " << c.v[1] << ", " << c.v[2] << ", " << c.v[3]
                << ", bleed " << c.v[4] << ")";
    case Call::LookCall:
      return os << "Look(" << c.v[0] << ", " << c.v[1] << ", " << c.v[2] << ")";
  }
  return os;
}

class RecordingCanvas : public Canvas {
 public:
  // Drawing and document events in one sequence. Text() and TakePicture() add nothing here, so
  // their order against the strokes cannot be checked.
  std::vector<Call> calls;
  std::vector<std::string> texts;       // the lines of words drawn, in order (none are measured)
  std::vector<RegistrationMark> marks;  // every mark drawn; the calls note each by its corner

  void Mark(const RegistrationMark& mark) override {
    marks.push_back(mark);
    // An outline with no points makes at(0) throw std::out_of_range, by which time `marks` already
    // holds the mark.
    calls.push_back({Call::MarkCall, {mark.outline.at(0).x, mark.outline.at(0).y}});
  }

  // Every fill drawn: the tag's contours and what the fill carried (its picture copied out).
  struct DrawnFill {
    std::vector<Contour> outline;
    TagFill fill;
    std::string picture;
  };
  std::vector<DrawnFill> fills;
  std::vector<std::string> pictures;  // the pictures taken, in order

  void Look(const PrintedLook& look) override {
    calls.push_back({Call::LookCall,
                     {static_cast<int32_t>(look.outline), look.ownWordsColour,
                      static_cast<int32_t>(look.wordsRgb)}});
  }
  void TakePicture(const std::string& path) override { pictures.push_back(path); }
  // Without a hole the first four slots are zero, the same as for a hole at 0, 0, 0, 0; `fills`
  // keeps the difference. The bleed is in slot 4 either way.
  void Fill(const std::vector<Contour>& outline, const TagFill& fill) override {
    fills.push_back({outline, fill, std::string(fill.picture)});
    calls.push_back(
        {Call::FillCall,
         {fill.hole ? fill.holeLeft : 0, fill.hole ? fill.holeTop : 0,
          fill.hole ? fill.holeRight : 0, fill.hole ? fill.holeBottom : 0, fill.bleed}});
  }

  // Position and font are dropped, so tests can check only the wording and its order.
  void Text(int32_t, int32_t, const TextFont&, std::string_view line) override {
    texts.emplace_back(line);
  }

  void MoveTo(int32_t x, int32_t y) override { calls.push_back(M(x, y)); }
  void LineTo(int32_t x, int32_t y) override { calls.push_back(L(x, y)); }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    calls.push_back(A(x1, y1, x2, y2, x3, y3, x4, y4));
  }
};

// A printer whose values a test sets; document events land in the same call list as drawing.
class RecordingDevice : public PrinterDevice {
 public:
  std::string name = "Test Printer";
  // In dots: at 300 dpi this page is 8 by 10.6 in.
  int32_t width = 2400, height = 3180, dpiX = 300, dpiY = 300;
  bool docOpen = false;
  bool failEndDoc = false;
  // The paper around the page; unset, the page is the paper.
  std::optional<PagePlacement> placement;
  // Nothing here empties it between documents, so a second document's calls follow the first's.
  RecordingCanvas canvas;

  // The qualified call reaches the base class's answer; unqualified, it would call itself without
  // end.
  PagePlacement Placement() override { return placement ? *placement : PrinterDevice::Placement(); }

  std::string PrinterName() override { return name; }
  int32_t PageWidth() override { return width; }
  int32_t PageHeight() override { return height; }
  // Every cap other than LOGPIXELSX gets the vertical resolution.
  int32_t DeviceCaps(Cap cap) override { return cap == Cap::LOGPIXELSX ? dpiX : dpiY; }
  void BeginDoc() override {
    // Thrown before anything is recorded, so a refused start leaves no BeginDoc in the list.
    if (docOpen) throw std::runtime_error("Printing in progress");
    docOpen = true;
    canvas.calls.push_back({Call::BeginDoc});
  }
  void SetPenWidth(int32_t dots) override { canvas.calls.push_back({Call::PenWidth, {dots}}); }
  Canvas& GetCanvas() override { return canvas; }
  void EndDoc() override {
    // Leaves `docOpen` set and records no EndDoc, so a later BeginDoc() throws until EndDoc()
    // succeeds or the test clears the flag.
    if (failEndDoc) throw std::runtime_error("The printer refused the document");
    docOpen = false;
    canvas.calls.push_back({Call::EndDoc});
  }
};

}  // namespace tagprint::test
