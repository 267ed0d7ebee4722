/*
 * Keeps one constant table of sheet formats and answers lookups in it by kind or by file name
 * ending. Callers get references or pointers into that table, valid as long as the program runs. A
 * row's makeWriter then builds the device.
 */
#include "output/formats.h"

#include "output/dxf_file.h"
#include "output/pdf_file.h"
#include "output/png_file.h"
#include "output/svg_file.h"

namespace tagprint {

namespace {

// Turns a device's constructor into a plain function, so that the table can hold it as a pointer.
template <class Device>
std::unique_ptr<SheetFileDevice> Make(const QString& target, const QPageLayout& layout, int dpi,
                                      const QColor& pen) {
  return std::make_unique<Device>(target, layout, dpi, pen);
}

const std::array<SheetFormat, 4> kFormats{{
    {SheetFileKind::Pdf, "pdf", "Write the sheet into a PDF file.", "PDF document (*.pdf)", false,
     false, Make<PdfFileDevice>},
    {SheetFileKind::Svg, "svg", "Write the sheet into an SVG cut file.", "SVG drawing (*.svg)",
     true, false, Make<SvgFileDevice>},
    {SheetFileKind::Dxf, "dxf", "Write the sheet into a DXF cut file.", "DXF drawing (*.dxf)", true,
     false, Make<DxfFileDevice>},
    {SheetFileKind::Png, "png", "Write the sheet into a PNG picture, clear around the tags.",
     "PNG picture (*.png)", false, true, Make<PngFileDevice>},
}};

}  // namespace

QString NoWordsInCutFileText(const SheetFormat& format) {
  return QStringLiteral(
             "%1 files carry no words (a cutting machine would cut the letters out): "
             "the outlines alone are written.")
      .arg(QString::fromLatin1(format.extension).toUpper());
}

const std::array<SheetFormat, 4>& SheetFormats() {
  return kFormats;
}

const SheetFormat& FormatOf(SheetFileKind kind) {
  for (const SheetFormat& format : kFormats)
    if (format.kind == kind) return format;
  // A kind without a row gets the first one, PDF, so the order of the rows matters here.
  return kFormats.front();
}

const SheetFormat* FormatOfFileName(const QString& fileName) {
  // The dot is part of the match: "a.PDF" finds the pdf row, "apdf" finds none.
  for (const SheetFormat& format : kFormats)
    if (fileName.endsWith(QLatin1Char('.') + QLatin1String(format.extension), Qt::CaseInsensitive))
      return &format;
  return nullptr;
}

}  // namespace tagprint
