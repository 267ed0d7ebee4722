#include "commandline.h"

#include <QColor>
#include <QCommandLineParser>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextStream>
#include <cstring>
#include <exception>
#include <optional>

#include "device/printsheet.h"
#include "device/qtprinter.h"

namespace tagprint {

namespace {

struct UsageError {
  QString text;
};

int ParseRange(const QString& value, const QString& what, int least, int greatest) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < least || n > greatest) {
    throw UsageError{QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\".")
                         .arg(what)
                         .arg(least)
                         .arg(greatest)
                         .arg(value)};
  }
  return n;
}

const TagKindInfo& ParseKind(const QString& value) {
  bool isNumber = false;
  const int index = value.toInt(&isNumber);
  const TagKindInfo* kind = isNumber ? FindKind(index) : FindKindByName(value.toStdString());
  if (kind == nullptr) {
    QStringList names;
    for (const auto& k : TagKinds()) names << QString::fromLatin1(k.name);
    throw UsageError{QStringLiteral("Unknown kind \"%1\": give 0 to 9 or one of %2.")
                         .arg(value, names.join(QStringLiteral(", ")))};
  }
  return *kind;
}

QPageSize ParsePaper(const QString& value) {
  static const QPageSize::PageSizeId known[] = {
      QPageSize::Letter, QPageSize::Legal,   QPageSize::A4,     QPageSize::A5,
      QPageSize::A3,     QPageSize::Tabloid, QPageSize::Ledger, QPageSize::Executive,
  };
  QStringList names;
  for (auto id : known) {
    const QPageSize size(id);
    if (size.key().compare(value, Qt::CaseInsensitive) == 0 ||
        size.name().compare(value, Qt::CaseInsensitive) == 0)
      return size;
    names << size.key();
  }
  throw UsageError{QStringLiteral("Unknown paper \"%1\": give one of %2.")
                       .arg(value, names.join(QStringLiteral(", ")))};
}

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--print") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--version") == 0)
      return true;
  }
  return false;
}

int RunCommandLine(const QStringList& arguments) {
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints one sheet of tag outlines, as the Print button does, and writes its log file.\n"
      "Without --print the program opens its window."));
  parser.addHelpOption();
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Print the program's version and exit."));
  const QCommandLineOption print(QStringLiteral("print"),
                                 QStringLiteral("Print one sheet and exit."));
  const QCommandLineOption kind(QStringLiteral("kind"),
                                QStringLiteral("Kind of tag, by name or 0-9 (Standard)."),
                                QStringLiteral("NAME|INDEX"), QStringLiteral("Standard"));
  const QCommandLineOption width(QStringLiteral("width"),
                                 QStringLiteral("Tag width in sixteenths of an inch, 8-80 (32)."),
                                 QStringLiteral("N"), QStringLiteral("32"));
  const QCommandLineOption length(
      QStringLiteral("length"), QStringLiteral("Tag length in sixteenths of an inch, 12-128 (64)."),
      QStringLiteral("N"), QStringLiteral("64"));
  const QCommandLineOption noHole(QStringLiteral("no-hole"),
                                  QStringLiteral("Leave out the punch hole."));
  const QCommandLineOption color(QStringLiteral("color"), QStringLiteral("Pen colour (#000000)."),
                                 QStringLiteral("#RRGGBB"), QStringLiteral("#000000"));
  const QCommandLineOption printer(QStringLiteral("printer"),
                                   QStringLiteral("Print queue (the default printer)."),
                                   QStringLiteral("NAME"));
  const QCommandLineOption pdf(QStringLiteral("pdf"),
                               QStringLiteral("Write the sheet into a PDF file."),
                               QStringLiteral("FILE"));
  const QCommandLineOption dpi(QStringLiteral("dpi"),
                               QStringLiteral("Resolution of the PDF (600)."), QStringLiteral("N"),
                               QStringLiteral("600"));
  const QCommandLineOption paper(
      QStringLiteral("paper"), QStringLiteral("Paper: Letter, A4, Legal, ... (Letter for a PDF)."),
      QStringLiteral("NAME"));
  const QCommandLineOption margin(QStringLiteral("margin"),
                                  QStringLiteral("Margin of the PDF page in inches (0.25)."),
                                  QStringLiteral("INCHES"), QStringLiteral("0.25"));
  parser.addOptions(
      {print, version, kind, width, length, noHole, color, printer, pdf, dpi, paper, margin});

  if (!parser.parse(arguments)) {
    err << parser.errorText() << Qt::endl;
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    out << parser.helpText();
    return 0;
  }
  if (parser.isSet(version)) {
    out << "tagprint " TAGPRINT_VERSION << Qt::endl;
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    err << "Unexpected argument: " << parser.positionalArguments().first() << Qt::endl;
    return 2;
  }

  try {
    const TagKindInfo& chosen = ParseKind(parser.value(kind));
    const auto w = static_cast<int16_t>(
        ParseRange(parser.value(width), QStringLiteral("--width"), kWidthMin, kWidthMax));
    const auto l = static_cast<int16_t>(
        ParseRange(parser.value(length), QStringLiteral("--length"), kLengthMin, kLengthMax));
    const QColor pen = QColor::fromString(parser.value(color));
    if (!pen.isValid() || !parser.value(color).startsWith('#'))
      throw UsageError{
          QStringLiteral("--color must be #RRGGBB, not \"%1\".").arg(parser.value(color))};
    if (parser.isSet(printer) && parser.isSet(pdf))
      throw UsageError{QStringLiteral("Give --printer or --pdf, not both.")};
    if (!parser.isSet(pdf) && (parser.isSet(dpi) || parser.isSet(margin)))
      throw UsageError{QStringLiteral("--dpi and --margin go with --pdf.")};
    const std::optional<QPageSize> pageSize =
        parser.isSet(paper) ? std::optional(ParsePaper(parser.value(paper))) : std::nullopt;

    QtPrinterDevice device;
    if (parser.isSet(pdf)) {
      const int resolution = ParseRange(parser.value(dpi), QStringLiteral("--dpi"), 2, 9600);
      bool ok = false;
      const double inches = parser.value(margin).toDouble(&ok);
      if (!ok || inches < 0 || inches > 2)
        throw UsageError{QStringLiteral("--margin must be inches from 0 to 2, not \"%1\".")
                             .arg(parser.value(margin))};
      device.UsePdfFile(QFileInfo(parser.value(pdf)).absoluteFilePath(), resolution);
      const qreal points = inches * 72.0;
      device.Printer().setPageLayout(QPageLayout(pageSize.value_or(QPageSize(QPageSize::Letter)),
                                                 QPageLayout::Portrait,
                                                 QMarginsF(points, points, points, points)));
    } else {
      if (parser.isSet(printer)) device.UseQueue(parser.value(printer));
      if (pageSize) device.Printer().setPageSize(*pageSize);
    }
    device.SetPenColor(pen);

    // The window's state when Print is clicked: size texts and the counts it shows.
    PrinterMetrics metrics;
    RefreshPrinterMetrics(device, metrics);
    const TagCounts counts = CountTags(ConvertTagSize(w, l, metrics), metrics);
    SheetSettings settings;
    settings.kindIndex = chosen.index;
    settings.widthPosition = w;
    settings.lengthPosition = l;
    settings.widthText = SizeText(w);
    settings.lengthText = SizeText(l);
    settings.acrossText = TagsAcrossText(counts.Across);
    settings.downText = TagsDownText(counts.Down);
    const bool hole = !parser.isSet(noHole);
    settings.holeTicked = [hole] { return hole; };

    HoleBox holeBox;
    const QString log = PrintSheet(device, metrics, DefaultKindNames(), settings, holeBox);
    if (device.IsPdfOutput())
      out << "Sheet written to " << QDir::toNativeSeparators(device.PdfPath()) << Qt::endl;
    else
      out << "Sheet sent to " << QString::fromStdString(metrics.PrinterName) << Qt::endl;
    out << "Log written to " << QDir::toNativeSeparators(log) << Qt::endl;
    return 0;
  } catch (const UsageError& e) {
    err << e.text << Qt::endl;
    return 2;
  } catch (const std::exception& e) {
    err << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
}

}  // namespace tagprint
