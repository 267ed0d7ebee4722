// The one table of the file formats a sheet can be written in. The command line takes its
// options (--pdf, --svg, --dxf, --png) and their help from it, the Save dialogs their filters and
// the names they propose, and every caller its writer.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QString>
#include <array>
#include <memory>

#include "output/sheet_file.h"

namespace tagprint {

enum class SheetFileKind { Pdf, Svg, Dxf, Png };

struct SheetFormat {
  SheetFileKind kind;
  const char* extension;     // without the dot; also the command line's option (--pdf)
  const char* optionHelp;    // the option's line in --help
  const char* dialogFilter;  // the Save dialog's filter
  bool cutFile;              // offered by Save for a cutting machine, else by Save as PDF
  bool picture;              // a picture of the sheet, offered by Save as PNG instead
  // The device that writes a sheet into `target` in this format, on `layout` at `dpi`.
  std::unique_ptr<SheetFileDevice> (*makeWriter)(const QString& target, const QPageLayout& layout,
                                                 int dpi, const QColor& pen);
};

const std::array<SheetFormat, 4>& SheetFormats();
// What a save of a sheet with words into a cut file says, in one line: the file holds the
// outlines alone.
QString NoWordsInCutFileText(const SheetFormat& format);
const SheetFormat& FormatOf(SheetFileKind kind);
// The format a name asks for by its ending (.pdf, .svg, .dxf, .png, any case); nullptr for another.
const SheetFormat* FormatOfFileName(const QString& fileName);

}  // namespace tagprint
