/*
 * Reads the program's arguments and prints one sheet from them without opening the window. A first
 * group of functions works on the raw argv and the environment alone: they tell whether the
 * arguments ask for the command line, whether they can be used, and whether a window would find a
 * display. RunCommandLine then parses the options, checks their values, sets up one device,
 * measures its page, counts the tags and hands everything to PrintSheet. Its result is the exit
 * code: 0 when done, 2 for a refused argument, 1 for any other failure caught.
 */
#include "commandline.h"

#include <QColor>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextStream>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "device/filedevices.h"
#include "device/printsheet.h"
#include "device/qtprinter.h"

namespace tagprint {

namespace {

// Not derived from std::exception, so that the handlers at the end of RunCommandLine can tell a
// refused argument (exit code 2) from a sheet that failed (1).
struct UsageError {
  QString text;
};

// Both limits are allowed. toInt must read the whole text, so an empty value, "32x" and a number
// too big for an int are refused just like one out of range: with 2 to 9600, "9600" passes and
// "9601" throws.
int ParseRange(const QString& value, const QString& what, int least, int greatest) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < least || n > greatest) {
    // The user's value is filled in last, so that a "%2" typed in it is not taken for a place to
    // fill.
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
  // Text that reads as a whole number is looked up by index only, anything else by name only;
  // either search gives null when it finds nothing.
  const TagKindInfo* kind = isNumber ? FindKind(index) : FindKindByName(value.toStdString());
  if (kind == nullptr) {
    QStringList names;
    for (const auto& k : TagKinds()) names << QString::fromLatin1(k.name);
    throw UsageError{QStringLiteral("Unknown kind \"%1\": give 0 to 9 or one of %2.")
                         .arg(value, names.join(QStringLiteral(", ")))};
  }
  return *kind;
}

// The papers by the names people use; Qt's own keys ("Executive.7.5x10in") are taken too.
struct Paper {
  const char* name;
  QPageSize::PageSizeId id;
};
constexpr Paper kPapers[] = {
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
    {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"A3", QPageSize::A3},         {"Tabloid", QPageSize::Tabloid},
    {"Ledger", QPageSize::Ledger}, {"Executive", QPageSize::Executive},
};

// Case does not matter: "a4" finds A4. The names are gathered during the search, so the list is
// complete exactly when it is needed, after every paper has failed to match.
QPageSize ParsePaper(const QString& value) {
  QStringList names;
  for (const Paper& paper : kPapers) {
    const QPageSize size(paper.id);
    if (value.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0 ||
        value.compare(size.key(), Qt::CaseInsensitive) == 0)
      return size;
    names << QString::fromLatin1(paper.name);
  }
  throw UsageError{QStringLiteral("Unknown paper \"%1\": give one of %2.")
                       .arg(value, names.join(QStringLiteral(", ")))};
}

// The program's options: name, help, value name, default. The window takes none of them.
struct ProgramOption {
  // A null valueName makes the option a plain flag, and a null defaultValue leaves its value empty
  // when it is not given.
  const char* name;
  const char* help;
  const char* valueName;
  const char* defaultValue;
};
constexpr ProgramOption kOptions[] = {
    {"print", "Print one sheet and exit.", nullptr, nullptr},
    {"version", "Print the program's version and exit.", nullptr, nullptr},
    {"kind", "Kind of tag, by name or 0-9 (Standard).", "NAME|INDEX", "Standard"},
    {"width", "Tag width in sixteenths of an inch, 8-80 (32).", "N", "32"},
    {"length", "Tag length in sixteenths of an inch, 12-128 (64).", "N", "64"},
    {"no-hole", "Leave out the punch hole.", nullptr, nullptr},
    {"color", "Pen colour (#000000).", "#RRGGBB", "#000000"},
    {"printer", "Print queue (the default printer).", "NAME", nullptr},
    {"pdf", "Write the sheet into a PDF file.", "FILE", nullptr},
    {"svg", "Write the sheet into an SVG cut file.", "FILE", nullptr},
    {"dxf", "Write the sheet into a DXF cut file.", "FILE", nullptr},
    {"dpi", "Resolution of the file (600).", "N", "600"},
    {"paper", "Paper: Letter, A4, Legal, ... (Letter for a file).", "NAME", nullptr},
    {"margin", "Margin of the file's page in inches (0.25).", "INCHES", "0.25"},
};

// Qt's options that take the next argument as their value (one dash or two).
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "session",
                                               "display",
                                               "geometry",
                                               "title",
                                               "icon",
                                               "name",
                                               "style",
                                               "stylesheet"};

// Takes off one dash or two and compares all that is left, so "-platform" and "--platform" match
// but "-platform=xcb" does not. Callers skip the next argument on true, which would be wrong for a
// value joined by an equals sign.
bool IsQtOptionWithValue(const char* argument) {
  if (argument[0] != '-') return false;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  for (const char* option : kQtOptionsWithValue)
    if (std::strcmp(name, option) == 0) return true;
  return false;
}

// Qt's options for the window that take no value.
constexpr const char* kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount",
                                    "testability"};

bool IsQtFlag(const char* argument) {
  if (argument[0] != '-') return false;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  // This one carries its value in the same argument, so only the 14 characters up to and including
  // the equals sign are compared.
  if (std::strncmp(name, "qmljsdebugger=", 14) == 0) return true;
  for (const char* option : kQtFlags)
    if (std::strcmp(name, option) == 0) return true;
  return false;
}

// "\xFF.pdf": the bytes of an argument as a person can read them in a message.
QString Escaped(const QByteArray& bytes) {
  QString text;
  for (const char c : bytes) {
    // A plain char may be signed, and 0xFF would then be -1, less than 0x20 and wrong as a number.
    // As unsigned it is 255 and prints as "\xFF"; 0x0A is padded to "\x0A".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
      text += QLatin1Char(c);
    else
      text += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, '0');
  }
  return text;
}

// Whether the bytes come back the same through the text the program works with: file names
// are opened by that text, and bytes that are not valid UTF-8 would become another name.
bool SurvivesAsText(const QByteArray& bytes) {
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// Why no sheet is printed when not one tag fits: the length runs across the page and the
// width down it, as the counts have them.
QString NoTagFits(int16_t width, int16_t length, const PrinterMetrics& metrics,
                  const TagCounts& counts) {
  // 4800 dots at 600 dpi read "8.000"; a resolution of 0 reads "0.000" instead of dividing by it.
  const auto inches = [](int32_t dots, int32_t dpi) {
    return QString::number(dpi > 0 ? double(dots) / dpi : 0.0, 'f', 3);
  };
  // One reason or both. The caller comes here only when at least one count is 0, so the list is
  // not empty.
  QStringList reasons;
  if (counts.Across == 0)
    reasons << QStringLiteral("the length (%1 in) is more than the printable area's width (%2 in)")
                   .arg(QString::fromStdString(SizeText(length)),
                        inches(metrics.PageWidth, metrics.DpiX));
  if (counts.Down == 0)
    reasons << QStringLiteral("the width (%1 in) is more than the printable area's height (%2 in)")
                   .arg(QString::fromStdString(SizeText(width)),
                        inches(metrics.PageHeight, metrics.DpiY));
  return QStringLiteral("No tag fits on %1: %2. Nothing was printed.")
      .arg(QString::fromStdString(metrics.PrinterName), reasons.join(QStringLiteral(" and ")));
}

}  // namespace

// With no arguments, or only Qt's own, the answer is false and the window can open: "-style
// fusion" gives false, "-style fusion --print" gives true. An unknown word also gives true, which
// leaves it to RunCommandLine to refuse it with a message.
bool WantsCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsQtOptionWithValue(argv[i]))
      ++i;  // its value, whatever it looks like
    else if (!IsQtFlag(argv[i]))
      return true;
  }
  return false;
}

// Gives the message to show, or an empty string when nothing is wrong. The program's own name,
// argv[0], is not looked at.
QString UnusableArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (!SurvivesAsText(argument))
      return QStringLiteral("The argument \"%1\" is not valid UTF-8: tagprint takes names in "
                            "UTF-8 only, so that it never writes a file by another name.")
          .arg(Escaped(argument));
  }
  // An unset variable reads as no bytes at all, which come back the same and pass.
  const QByteArray driveC = qgetenv("TAGPRINT_DRIVE_C");
  if (!SurvivesAsText(driveC))
    return QStringLiteral("TAGPRINT_DRIVE_C (\"%1\") is not valid UTF-8: tagprint takes names "
                          "in UTF-8 only, so that it never writes a file by another name.")
        .arg(Escaped(driveC));
  return QString();
}

// Judges by the arguments and environment variables alone; no connection to a display is tried. A
// -platform argument replaces QT_QPA_PLATFORM, and the last one given wins.
bool WindowHasNoDisplay(int argc, char** argv) {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  bool displayArgument = false;
  // Stops one short of the end, since both options are read together with the argument after them.
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray name = QByteArray(argv[i]).replace("--", "-");
    if (name == "-platform") platform = argv[i + 1];
    if (name == "-display") displayArgument = true;
  }
  // A -display argument counts as an X server even when DISPLAY is unset.
  const bool x11 = displayArgument || !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.isEmpty()) return !x11 && !wayland;
  // A list ("wayland;xcb") is tried in turn; a platform of its own (offscreen, vnc, a frame
  // buffer) needs no display server.
  for (const QByteArray& choice : platform.split(';')) {
    // What follows a colon is the platform's own parameters, so only the part before it is
    // compared.
    const QByteArray name = choice.split(':').first();
    // One usable choice is enough. For "wayland;xcb" with only DISPLAY set, wayland fails, xcb
    // passes and the answer is false; with neither variable set nor a -display argument, both fail
    // and the loop runs out.
    if (name.startsWith("xcb") ? x11 : name.startsWith("wayland") ? wayland : true) return false;
  }
  return true;
}

// Gives the message for an option that ends the arguments without its value, or an empty string.
QString MissingOptionValue(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!IsQtOptionWithValue(argv[i])) continue;
    if (i + 1 == argc)
      return QStringLiteral("%1 needs a value.").arg(QString::fromLocal8Bit(argv[i]));
    // Steps over the value, so that it is not read as an option itself: in "-title -style" the
    // second word is the title.
    ++i;
  }
  return QString();
}

// Leaves out the platform option and its value: "tagprint -platform xcb --print" becomes "tagprint
// --print". The pointers are still those of argv, so its strings must outlive the vector.
std::vector<char*> WithoutPlatformChoice(int argc, char** argv) {
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 &&
        (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)) {
      ++i;
      continue;
    }
    kept.push_back(argv[i]);
  }
  // Ends the list as argv itself ends, with a null pointer, so the argument count is size() - 1.
  kept.push_back(nullptr);
  return kept;
}

int RunCommandLine(const QStringList& arguments) {
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints one sheet of tag outlines, as the Print button does, and writes its log file.\n"
      "Without --print the program opens its window."));
  parser.addHelpOption();
  for (const ProgramOption& entry : kOptions) {
    QCommandLineOption option(QString::fromLatin1(entry.name), QString::fromLatin1(entry.help));
    // The value name is what makes the parser expect a value after the option.
    if (entry.valueName != nullptr) option.setValueName(QString::fromLatin1(entry.valueName));
    if (entry.defaultValue != nullptr)
      option.setDefaultValue(QString::fromLatin1(entry.defaultValue));
    parser.addOption(option);
  }
  // These texts must match the names in kOptions. The parser knows an option by its text, so a
  // name changed in only one of the two places would read as never given.
  const QString print = QStringLiteral("print"), version = QStringLiteral("version"),
                kind = QStringLiteral("kind"), width = QStringLiteral("width"),
                length = QStringLiteral("length"), noHole = QStringLiteral("no-hole"),
                color = QStringLiteral("color"), printer = QStringLiteral("printer"),
                pdf = QStringLiteral("pdf"), svg = QStringLiteral("svg"),
                dxf = QStringLiteral("dxf"), dpi = QStringLiteral("dpi"),
                paper = QStringLiteral("paper"), margin = QStringLiteral("margin");

  // What follows a refused argument: how the program is called.
  const QString usage = QStringLiteral(
      "Usage: tagprint [--print [options]]; tagprint --help lists the options.");
  // parse only reports a failure, where process would end the program itself, so the exit code
  // stays with this function.
  if (!parser.parse(arguments)) {
    err << parser.errorText() << Qt::endl << usage << Qt::endl;
    return 2;
  }
  // The parser's own handling lists Qt's options too, then ends the process.
  if (parser.isSet(QStringLiteral("help-all"))) parser.process(arguments);
  // Help and version are answered before the remaining checks, so they work without --print and
  // beside a stray word.
  if (parser.isSet(QStringLiteral("help"))) {
    out << parser.helpText();
    return 0;
  }
  if (parser.isSet(version)) {
    out << "tagprint " TAGPRINT_VERSION << Qt::endl;
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    err << "Unexpected argument: " << parser.positionalArguments().first() << Qt::endl
        << usage << Qt::endl;
    return 2;
  }
  if (!parser.isSet(print)) {
    // Without --print the window would open and drop every option without a word.
    QString given;
    // optionNames holds only the options that were given, in their order, so the message names the
    // first: "--pdf a.pdf --dpi 300" is answered with --pdf.
    for (const QString& name : parser.optionNames())
      if (name != print) {
        given = name;
        break;
      }
    err << QStringLiteral(
               "--%1 goes with --print: tagprint --print --%1 ... prints a sheet; "
               "without --print the program opens its window.")
               .arg(given)
        << Qt::endl;
    return 2;
  }

  // "-" and /dev/stdout are the standard output itself; the messages then go to the error
  // stream, so that only the file's bytes are on the output.
  bool fileOnOutput = false;
  // Besides giving the path it may set fileOnOutput, so it is called only for the option in use,
  // and before the messages choose their stream. Other names are made absolute against the current
  // directory.
  const auto fileTarget = [&](const QString& option) {
    const QString value = parser.value(option);
    if (value == QStringLiteral("-") || value == QStringLiteral("/dev/stdout")) {
      fileOnOutput = true;
      return QStringLiteral("/dev/stdout");
    }
    return QFileInfo(value).absoluteFilePath();
  };

  try {
    for (const QString& option : {pdf, svg, dxf})
      if (parser.isSet(option) && parser.value(option).isEmpty())
        throw UsageError{QStringLiteral("a file name is needed after --%1").arg(option)};
    const TagKindInfo& chosen = ParseKind(parser.value(kind));
    // The range is checked on the int before it is narrowed, so a value such as 65568 is refused
    // instead of wrapping round to 32.
    const auto w = static_cast<int16_t>(
        ParseRange(parser.value(width), QStringLiteral("--width"), kWidthMin, kWidthMax));
    const auto l = static_cast<int16_t>(
        ParseRange(parser.value(length), QStringLiteral("--length"), kLengthMin, kLengthMax));
    // Exactly six hex digits: QColor would also read "#AARRGGBB", and a transparent pen.
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QColor pen = QColor::fromString(parser.value(color));
    // QColor also knows colours by name; "red" is valid to it but fails the pattern.
    if (!rgb.match(parser.value(color)).hasMatch() || !pen.isValid())
      throw UsageError{
          QStringLiteral("--color must be #RRGGBB, not \"%1\".").arg(parser.value(color))};
    // Each option counts as 0 or 1, so --pdf with --svg makes 2 and is refused. None at all means
    // the system's default printer.
    const int targets = int(parser.isSet(printer)) + int(parser.isSet(pdf)) +
                        int(parser.isSet(svg)) + int(parser.isSet(dxf));
    if (targets > 1)
      throw UsageError{QStringLiteral("Give one of --printer, --pdf, --svg and --dxf.")};
    const bool toFile = parser.isSet(pdf) || parser.isSet(svg) || parser.isSet(dxf);
    // isSet is false for an option that merely has a default, so the table's 600 and 0.25 do not
    // trip this check.
    if (!toFile && (parser.isSet(dpi) || parser.isSet(margin)))
      throw UsageError{QStringLiteral("--dpi and --margin go with --pdf, --svg or --dxf.")};
    // Kept empty when --paper is not given, because the two cases differ: a file falls back to
    // Letter, while a printer is left with the paper it has.
    const std::optional<QPageSize> pageSize =
        parser.isSet(paper) ? std::optional(ParsePaper(parser.value(paper))) : std::nullopt;

    int resolution = 0;
    QPageLayout fileLayout;
    if (toFile) {
      resolution = ParseRange(parser.value(dpi), QStringLiteral("--dpi"), 2, 9600);
      bool ok = false;
      const double inches = parser.value(margin).toDouble(&ok);
      // The test is written as a negation because both comparisons are false for nan; asking for
      // "less than 0 or more than 2" would let it through.
      if (!ok || !(inches >= 0 && inches <= 2))  // "nan" reads as a number
        throw UsageError{QStringLiteral("--margin must be inches from 0 to 2, not \"%1\".")
                             .arg(parser.value(margin))};
      // QPageLayout takes margins in points by default: 0.25 inches make 18.
      const qreal points = inches * 72.0;
      fileLayout = QPageLayout(pageSize.value_or(QPageSize(QPageSize::Letter)),
                               QPageLayout::Portrait, QMarginsF(points, points, points, points));
    }
    // A cut file is written by its own device; nothing asks the print spooler about it.
    std::unique_ptr<SheetFileDevice> cutFile;
    if (parser.isSet(svg) || parser.isSet(dxf)) {
      const bool isSvg = parser.isSet(svg);
      cutFile = MakeSheetFileDevice(isSvg ? SheetFileKind::Svg : SheetFileKind::Dxf,
                                    fileTarget(isSvg ? svg : dxf),
                                    fileLayout, resolution, pen);
    }
    std::optional<QtPrinterDevice> printerDevice;
    if (!cutFile) printerDevice.emplace();
    // Exactly one of cutFile and printerDevice holds a device at this point. Both are declared
    // outside the branches, so the reference stays good until the sheet is printed and the
    // messages are written.
    PrinterDevice& device = cutFile ? static_cast<PrinterDevice&>(*cutFile) : *printerDevice;
    if (printerDevice && parser.isSet(pdf)) {
      // A PDF never asks the spooler anything.
      printerDevice->UsePdfFile(fileTarget(pdf), resolution, fileLayout);
    } else if (printerDevice) {
      if (parser.isSet(printer))
        printerDevice->UseQueue(parser.value(printer));
      else
        printerDevice->UseSystemPrinter();
      if (pageSize) printerDevice->SetPaper(*pageSize);
    }
    // A cut file was given its pen when it was made.
    if (printerDevice) printerDevice->SetPenColor(pen);

    // The window's state when Print is clicked: size texts and the counts it shows.
    PrinterMetrics metrics;
    // Read only after the device is set up, since paper, margins and resolution decide the page on
    // which the tags are counted.
    RefreshPrinterMetrics(device, metrics);
    const TagDots tag = ConvertTagSize(w, l, metrics);
    const TagCounts counts = CountTags(tag, metrics);
    // A page or a tag of no dots at all is the sheet's own error, said by the job.
    const bool drawable =
        tag.Wd > 0 && tag.Ld > 0 && metrics.PageWidth > 0 && metrics.PageHeight > 0;
    // A count of 0 in either direction is enough for an empty sheet. This is a runtime_error and
    // not a UsageError: each argument was acceptable by itself, so the exit code is 1.
    if (drawable && (counts.Across == 0 || counts.Down == 0))
      throw std::runtime_error(NoTagFits(w, l, metrics, counts).toStdString());
    SheetSettings settings;
    settings.kindIndex = chosen.index;
    settings.widthPosition = w;
    settings.lengthPosition = l;
    settings.widthText = SizeText(w);
    settings.lengthText = SizeText(l);
    settings.acrossText = TagsAcrossText(counts.Across);
    settings.downText = TagsDownText(counts.Down);
    const bool hole = !parser.isSet(noHole);
    // The lambda holds its own copy of the flag, so it does not depend on this local variable.
    settings.holeTicked = [hole] { return hole; };

    HoleBox holeBox;
    const QString log = PrintSheet(device, metrics, DefaultKindNames(), settings, holeBox);
    // When the file goes to standard output, a message there would end up among its bytes. In the
    // chain below, printerDevice is asked only once cutFile is ruled out, when it is sure to hold
    // a device.
    QTextStream& status = fileOnOutput ? err : out;
    if (fileOnOutput)
      status << "Sheet written to standard output" << Qt::endl;
    else if (cutFile)
      status << "Sheet written to " << QDir::toNativeSeparators(cutFile->Target()) << Qt::endl;
    else if (printerDevice->IsPdfOutput())
      status << "Sheet written to " << QDir::toNativeSeparators(printerDevice->PdfPath())
             << Qt::endl;
    else
      status << "Sheet sent to " << QString::fromStdString(metrics.PrinterName) << Qt::endl;
    status << "Log written to " << QDir::toNativeSeparators(log) << Qt::endl;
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
