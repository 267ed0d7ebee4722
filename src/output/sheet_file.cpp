/*
 * Carries a sheet from layout to finished file: BeginDoc checks the printable area and the target
 * before the format's Open starts the drawing, and EndDoc takes the contents from Close and puts
 * them in place. Page sizes are worked out from the layout and resolution at each call. The
 * functions at the end sort and clip a cell's contours for cut files.
 */
#include "output/sheet_file.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/qt_canvas.h"

namespace tagprint {

[[noreturn]] void Fail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}

// ---- the page ----

SheetFileDevice::SheetFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                                 const QColor& pen)
    : target_(target), layout_(layout), dpi_(dpi), pen_(pen) {}

SheetFileDevice::~SheetFileDevice() = default;

QRect SheetFileDevice::PaperDots() const {
  return layout_.fullRectPixels(dpi_);
}

QRect SheetFileDevice::AreaDots() const {
  return layout_.paintRectPixels(dpi_);
}

int32_t SheetFileDevice::PageWidth() {
  return std::max(0, AreaDots().width());
}

int32_t SheetFileDevice::PageHeight() {
  return std::max(0, AreaDots().height());
}

PagePlacement SheetFileDevice::Placement() {
  const QRect paper = PaperDots();
  const QRect area = AreaDots();
  return {paper.width(), paper.height(), area.left() - paper.left(), area.top() - paper.top()};
}

std::string SheetFileDevice::SheetDoneText() {
  return QStringLiteral("The sheet itself has been written to \"%1\"; only its log is missing.")
      .arg(QDir::toNativeSeparators(target_))
      .toStdString();
}

// The first name stands in as the target, giving BeginDoc a path to check, until EndDoc stores the
// name really used.
void SheetFileDevice::WriteFreshFileIn(const QString& folder, std::function<QString(int)> name) {
  freshFolder_ = folder;
  freshName_ = std::move(name);
  target_ = QDir(folder).filePath(freshName_(1));
}

void SheetFileDevice::BeginDoc() {
  if (open_) Fail(QStringLiteral("Printing in progress"));
  if (PageWidth() < 1 || PageHeight() < 1)
    Fail(QStringLiteral("The paper has no printable area inside its margins (%1 by %2 dots).")
             .arg(PageWidth())
             .arg(PageHeight()));
  // A folder that cannot take the file is said before anything is drawn.
  CheckReplaceable(target_);
  // Reset before Open, which may read it, so that the last sheet's width does not carry over.
  penWidth_ = 1;
  Open();
  // Set last: if Open throws, BeginDoc can be called again.
  open_ = true;
}

void SheetFileDevice::SetPenWidth(int32_t dots) {
  penWidth_ = dots;
}

void SheetFileDevice::EndDoc() {
  if (!open_) Fail(QStringLiteral("No document is open."));
  // Cleared before Close, so that a failed write does not block the next sheet.
  open_ = false;
  // Nothing has touched the target yet: it is replaced whole, or left as it was.
  if (freshName_)
    target_ = CreateFreshFile(freshFolder_, freshName_, Close());
  else
    ReplaceFile(target_, Close());
}

// ---- what cut files hold ----

BoxF AreaBox(const QRectF& area) {
  return {area.left(), area.top(), area.right(), area.bottom()};
}

// A contour is a hole when its bounding box lies strictly inside another's on all four sides: 10
// to 20 both ways within 0 to 100 is one, but equal boxes or a shared edge are not. Only boxes are
// compared, never the shapes themselves.
std::vector<bool> PunchHoleContours(const std::vector<Contour>& cell) {
  std::vector<BoxF> boxes;
  for (const Contour& c : cell) boxes.push_back(Bounds(c));
  std::vector<bool> holes(cell.size(), false);
  for (size_t i = 0; i < cell.size(); ++i)
    for (size_t j = 0; j < cell.size(); ++j) {
      const BoxF& a = boxes[i];
      const BoxF& b = boxes[j];
      if (j != i && a.left > b.left && a.right < b.right && a.top > b.top && a.bottom < b.bottom)
        holes[i] = true;
    }
  return holes;
}

std::vector<Contour> CutFileContours(const std::vector<Contour>& cell, const QRectF& area) {
  if (!Reaches(cell, AreaBox(area))) return {};
  return ClipContours(cell, AreaBox(area));
}

}  // namespace tagprint
