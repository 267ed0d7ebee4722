// The sheet canvas drawn through a QPainter, in device dots with no scaling. The calls of each
// cell are joined into one path and stroked once.
#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "sheet/cell_forms.h"

namespace tagprint {

// The font a sheet's words are drawn in: `font`'s family at its size in device dots, unhinted,
// so that a line measures the same on every device. Throws, naming the family, where the
// machine has no such family: Qt would put another in its place without a word. Needs Qt's
// font database (a QGuiApplication).
QFont SheetFont(const TextFont& font);
// Throws as SheetFont does where the machine has no such family. Asking the font database is
// slow (it resolves the family's aliases every time): a caller asks once per family.
void CheckFontFamily(const std::string& family);

// "The font family "X" is not installed on this machine. ..."
QString MissingFontText(const QString& family);

// The pen every sheet is drawn with: solid with round ends and joins, `width` device dots
// wide whatever the painter's scale.
QPen SheetPen(const QColor& color, int32_t width);

class QtCanvas : public ShapeCanvas {
 public:
  // Draws whatever is still collected before it goes.
  ~QtCanvas() override;

  // The painter to draw on; nullptr detaches (drawing is then ignored). What has been
  // collected for the painter attached before is drawn on it first.
  void Attach(QPainter* painter);

  // Leaves out a cell that reaches no more than a dot into `area` (the kinds whose columns
  // begin a row above the page draw such cells; the page's clip hides them but for what the
  // first row draws anyway). Unset, every cell is drawn.
  void SetPrintableArea(std::optional<QRectF> area) { area_ = area; }

  // The path of a cell's contours (StrokeSteps), relative to `origin`.
  static QPainterPath PathOf(const std::vector<Contour>& contours, double bridge,
                             QPoint origin = {});

  static constexpr double kPrintBridge = tagprint::kPrintBridge;

  // Lines of text as text (Qt's PDF engine embeds the font and the words can be read back),
  // in the painter's pen colour; measured with the font's own metrics and the line's ink.
  TextExtent MeasureText(const TextFont& font, std::string_view line) override;
  void Text(int32_t x, int32_t y, const TextFont& font, std::string_view line) override;
  // Asks the family's own face first, then lays the character out as it would be drawn, with
  // the faces Qt puts in for a character the family lacks. A face put in is said once on the
  // error stream, naming the character and the face.
  std::string UndrawableCharacter(const std::string& family, std::string_view line) override;
  // A registration mark filled in pure black, whatever the pen's colour, with no outline.
  void Mark(const RegistrationMark& mark) override;

  // The outline faint (a thin light grey line) or left off, the words in a colour of their own.
  void Look(const PrintedLook& look) override;
  // Reads the picture once (ReadPicture), kept for every cell that names it: a PDF then holds
  // it once however many tags show it.
  void TakePicture(const std::string& path) override;
  // The tag's outline grown by the bleed (a stroke of twice the bleed's width, round, united
  // with the outline), the punch hole's ellipse taken out, filled with the colour or the
  // picture clipped to it.
  void Fill(const std::vector<Contour>& outline, const TagFill& fill) override;

  // The grey of a faint outline, and its width against the sheet pen's.
  static QColor FaintColor() { return QColor(0xB4, 0xB4, 0xB4); }
  static int FaintWidth(int penWidth) { return std::max(1, penWidth / 2); }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override;
  // Strokes a cell's path, given relative to `origin` (the cell's own corner) on the attached
  // painter; the preview strokes it once more.
  virtual void StrokeCell(QPoint origin, const QPainterPath& path);
  const PrintedLook& look() const { return look_; }

 private:
  // The font last asked for, kept: a list measures thousands of lines in a few sizes.
  const QFont& FontFor(const TextFont& font);

  PrintedLook look_;
  std::map<std::string, QImage, std::less<>> pictures_;
  // The last fill's area, relative to its cell's corner: every cell of a sheet has the same.
  QPainterPath lastOutline_;
  QPainterPath lastFillArea_;
  int32_t lastBleed_ = -1;
  QRectF lastHole_;

  QPainter* painter_ = nullptr;
  std::optional<QRectF> area_;
  TextFont lastFont_;
  std::string checkedFamily_;
  std::optional<QFont> font_;
  std::optional<QFontMetricsF> metrics_;
};

}  // namespace tagprint
