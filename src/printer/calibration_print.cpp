#include "printer/calibration_print.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <stdexcept>

namespace tagprint {

CalibrationPage CalibrationPageOf(const QPageLayout& layout, const QRect& area, int dpi) {
  const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
  const int paperWidth = qRound(paper.width() * dpi / 72.0);
  const int paperHeight = qRound(paper.height() * dpi / 72.0);
  CalibrationPage page;
  page.DpiX = page.DpiY = dpi;
  page.PageWidth = area.width();
  page.PageHeight = area.height();
  page.Left = area.x();
  page.Top = area.y();
  page.Right = paperWidth - area.x() - area.width();
  page.Bottom = paperHeight - area.y() - area.height();
  return page;
}

void PrintCalibrationSheet(SheetPrinter& printer, CorrectionStore* record) {
  // The sheet is measured upright; the orientation chosen comes back afterwards, whatever
  // happens.
  const QPageLayout::Orientation chosen = printer.PageLayout().orientation();
  struct Restore {
    SheetPrinter& printer;
    QPageLayout::Orientation orientation;
    ~Restore() {
      try {
        if (printer.PageLayout().orientation() != orientation) printer.SetOrientation(orientation);
      } catch (...) {
        // The printer that failed the sheet says so itself.
      }
    }
  } restore{printer, chosen};
  if (chosen != QPageLayout::Portrait) printer.SetOrientation(QPageLayout::Portrait);

  const int dpi = printer.DeviceCaps(Cap::LOGPIXELSX);
  const CalibrationPage page =
      CalibrationPageOf(printer.PageLayout(), printer.PrintableArea(), dpi);
  CheckCalibrationPage(page);
  // What the queue draws this sheet through, read as the device reads it for the sheet, is
  // kept first: a sheet whose measurements could not be taken back to it is not printed.
  if (record != nullptr)
    if (const std::optional<CorrectionKey> key = printer.CorrectionKeyInUse())
      record->RecordCheckSheet(*key, printer.ActiveCorrection().value_or(Correction{}));
  printer.BeginDoc();
  try {
    printer.SetPenWidth(2);
    const std::vector<CalibrationLabel> labels = DrawCalibrationSheet(printer.GetCanvas(), page);
    if (QPainter* painter = printer.Painter()) {
      painter->save();
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setStyleHint(QFont::SansSerif);
      font.setPixelSize(std::max(1, dpi * 10 / 72));  // 10 points
      painter->setFont(font);
      for (const CalibrationLabel& label : labels)
        painter->drawText(QPoint(label.X, label.Y), QString::fromStdString(label.Text));
      painter->restore();
    }
  } catch (...) {
    try {
      printer.EndDoc();
    } catch (...) {
    }
    throw;
  }
  printer.EndDoc();
}

}  // namespace tagprint
