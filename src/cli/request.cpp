/*
 * Turns the command line into a SheetRequest, or throws UsageError with the text to show the user.
 * One option table serves the parser, the help text and the check on repeated options, so the
 * three cannot drift apart. ParseRequest first settles the actions that need no sheet, then reads
 * the plain values, and then lets the readers for words, marks and fill add to the same request,
 * where later readers look at what earlier ones set. Paths are made absolute on the way, and the
 * last step compares the output with the inputs and the log. A words list is read whole here, so a
 * bad list is refused before any device exists.
 */
#include "cli/request.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "output/atomic_file.h"
#include "output/log_file.h"
#include "output/papers.h"
#include "output/words_file.h"
#include "sheet/printer_metrics.h"

namespace tagprint {

namespace {

// Both ends are allowed: with 2 to 9600, "2" and "9600" pass and "1" is refused. Text that is
// empty, has a fraction or overflows an int clears `ok` and gets the same message.
int ParseRange(const QString& value, const QString& what, int least, int greatest) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < least || n > greatest) {
    // The user's text goes in last: a "%1" inside it would otherwise be filled by a later arg().
    throw UsageError{QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\".")
                         .arg(what)
                         .arg(least)
                         .arg(greatest)
                         .arg(value)};
  }
  return n;
}

// ParseRequest keeps the address of the result, so this must return the looked-up entry itself and
// never a local copy.
const TagKindInfo& ParseKind(const QString& value) {
  bool isNumber = false;
  const int index = value.toInt(&isNumber);
  // Text that reads as a number is looked up by index alone: a number without a kind is refused,
  // not tried as a name.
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
QPageSize ParsePaper(const QString& value) {
  // Gathered while searching, so the list is complete exactly when the loop ends without a match
  // and the refusal needs it.
  QStringList names;
  for (const Paper& paper : Papers()) {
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
  QString name;
  QString help;
  // Empty for a plain switch. This decides whether the option takes a value at all, and the check
  // on repeated options passes over those without one.
  QString valueName;
  // What parser.value() gives for an option that was not given. isSet() stays false then, which is
  // how the readers tell a default from a choice.
  QString defaultValue;
  bool repeatable = false;  // given again, adds a value rather than repeating one
};

// Registration marks for a cutting machine, on a printed sheet or in a file.
std::vector<ProgramOption> MarkOptions() {
  // The default of "marks" is read through the parser, but those of the three lengths are not:
  // ReadMarks skips a length that was not given and leaves the initial value in MarkSettings. A
  // new default has to be set there, and the help text changed with it.
  return {
      {"marks", "Registration marks for a cutting machine: none, 3 or 4 (none).", "none|3|4",
       "none"},
      {"marks-inset", "Marks' distance from the paper's edges, 5-30 mm (10mm).", "LENGTH", "10mm"},
      {"marks-length", "Length of the marks' arms, 5-40 mm (20mm).", "LENGTH", "20mm"},
      {"marks-thickness", "Thickness of the marks' lines, 0.1-2 mm (0.5mm).", "LENGTH", "0.5mm"},
  };
}

// The marks the options ask for. Their lengths without marks would be dropped without a word,
// and the calibration sheet takes none: both are refused.
void ReadMarks(const QCommandLineParser& parser, SheetRequest& request) {
  const QString layout = parser.value(QStringLiteral("marks")).trimmed().toLower();
  if (layout == QLatin1String("3"))
    request.marks.layout = MarksLayout::Three;
  else if (layout == QLatin1String("4"))
    request.marks.layout = MarksLayout::Four;
  else if (layout != QLatin1String("none"))
    throw UsageError{QStringLiteral("--marks must be none, 3 or 4, not \"%1\".")
                         .arg(parser.value(QStringLiteral("marks")))};
  // Pairs each option with the field it fills, so that one loop gives the three the same checks. A
  // further length needs a row here and one in MarkOptions.
  const std::pair<const char*, int32_t MarkSettings::*> lengths[] = {
      {"marks-inset", &MarkSettings::inset},
      {"marks-length", &MarkSettings::length},
      {"marks-thickness", &MarkSettings::thickness}};
  for (const auto& [name, field] : lengths) {
    const QString option = QString::fromLatin1(name);
    if (!parser.isSet(option)) continue;
    if (!request.marks.On())
      throw UsageError{QStringLiteral("--%1 goes with --marks 3 or --marks 4.").arg(option)};
    // With its unit: a bare "10" in a script could be meant as inches.
    const std::optional<int32_t> micrometres =
        ParseLength(parser.value(option).toStdString(), false);
    if (!micrometres)
      throw UsageError{QStringLiteral("--%1 must be a length such as 10mm or 0.625in, not \"%2\".")
                           .arg(option, parser.value(option))};
    request.marks.*field = *micrometres;
  }
  // The settings are checked together once they are all in, since the loop above tests only that
  // each length can be read. An empty text means they are accepted.
  if (const std::string why = CheckMarkSettings(request.marks); !why.empty())
    throw UsageError{QString::fromStdString(why)};
  // Relies on ParseRequest having set request.calibration before it calls this function.
  if (request.marks.On() && request.calibration)
    throw UsageError{
        QStringLiteral("--marks does not go with --calibration, which prints no tags.")};
}

// What lies under the tags and how their outlines and words are printed.
std::vector<ProgramOption> FillOptions() {
  // As with the marks, the defaults of "picture-fit" and "bleed" are not read when the option is
  // absent: FillSettings' initial values stand. The default of "outline" is read.
  return {
      {"fill", "Fill every tag with a colour, past its outline by the bleed.", "#RRGGBB", {}},
      {"picture", "Fill every tag with a PNG, JPEG or SVG picture.", "FILE", {}},
      {"picture-fit",
       "How the picture takes the tag: cover (cropped, centred) or fit (whole, centred) "
       "(cover).",
       "cover|fit", "cover"},
      {"bleed", "How far a fill reaches past the outline, 0-1/8 in (1/16 in).", "LENGTH",
       "0.0625in"},
      {"outline", "The printed outline: printed, faint or none (printed).", "printed|faint|none",
       "printed"},
      {"words-color", "Colour of the words (the pen colour).", "#RRGGBB", {}},
  };
}

// A colour as #RRGGBB, exactly six hex digits: QColor would also read "#AARRGGBB", and a
// transparent colour.
std::optional<QColor> ParseRgb(const QString& text) {
  static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  const QColor color = QColor::fromString(text);
  // The pattern also turns away what QColor would accept in other forms, such as "red" or the
  // short "#F00".
  if (!rgb.match(text).hasMatch() || !color.isValid()) return std::nullopt;
  return color;
}

// Needs request.words filled in beforehand, because --words-color is refused where there are no
// words. Within the function the kind of fill is settled first, as --picture-fit and --bleed are
// judged by it.
void ReadFill(const QCommandLineParser& parser, SheetRequest& request) {
  const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
  const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
  FillSettings& fill = request.fill;
  if (isSet("fill") && isSet("picture"))
    throw UsageError{QStringLiteral("Give --fill (a colour) or --picture (a picture), not both.")};
  if (isSet("fill")) {
    const std::optional<QColor> color = ParseRgb(value("fill"));
    if (!color)
      throw UsageError{QStringLiteral("--fill must be #RRGGBB, not \"%1\".").arg(value("fill"))};
    fill.kind = FillKind::Colour;
    // rgb() carries an opaque alpha in its top byte, which the mask drops: "#3366CC" gives
    // 0xFF3366CC and is kept as 0x3366CC.
    fill.rgb = color->rgb() & 0xFFFFFF;
  }
  if (isSet("picture")) {
    const QString file = value("picture");
    if (file.isEmpty()) throw UsageError{QStringLiteral("a file name is needed after --picture")};
    fill.kind = FillKind::Picture;
    // Made absolute against the working folder of this moment. The text is stored as UTF-8, and
    // RefuseOutputsOverInputs turns it back the same way to compare it with the output.
    fill.picture = QFileInfo(file).absoluteFilePath().toStdString();
  }
  if (isSet("picture-fit")) {
    // Also refuses the option beside --fill, since a plain colour has nothing to crop or centre.
    if (fill.kind != FillKind::Picture)
      throw UsageError{QStringLiteral("--picture-fit goes with --picture.")};
    // "cover" assigns nothing, so it means whatever FillSettings starts with; changing that
    // initial value would change what "cover" does.
    const QString fit = value("picture-fit").trimmed().toLower();
    if (fit == QLatin1String("fit"))
      fill.fit = PictureFit::Fit;
    else if (fit != QLatin1String("cover"))
      throw UsageError{QStringLiteral("--picture-fit must be cover or fit, not \"%1\".")
                           .arg(value("picture-fit"))};
  }
  if (isSet("bleed")) {
    if (!fill.On()) throw UsageError{QStringLiteral("--bleed goes with --fill or --picture.")};
    // With its unit: a bare "2" in a script could be meant as either.
    const std::optional<int32_t> micrometres = ParseLength(value("bleed").toStdString(), false);
    if (!micrometres)
      throw UsageError{QStringLiteral("--bleed must be a length such as 1.6mm or 0.0625in, not "
                                      "\"%1\".")
                           .arg(value("bleed"))};
    fill.bleed = *micrometres;
  }
  // Read without isSet(), as the table's default "printed" passes through the same tests.
  // "printed" assigns nothing and leaves the initial style in place.
  const QString outline = value("outline").trimmed().toLower();
  if (outline == QLatin1String("faint"))
    fill.outline = OutlineStyle::Faint;
  else if (outline == QLatin1String("none"))
    fill.outline = OutlineStyle::None;
  else if (outline != QLatin1String("printed"))
    throw UsageError{QStringLiteral("--outline must be printed, faint or none, not \"%1\".")
                         .arg(value("outline"))};
  if (isSet("words-color")) {
    if (!request.words.Any())
      throw UsageError{QStringLiteral("--words-color goes with --words or --words-from.")};
    const std::optional<QColor> color = ParseRgb(value("words-color"));
    if (!color)
      throw UsageError{
          QStringLiteral("--words-color must be #RRGGBB, not \"%1\".").arg(value("words-color"))};
    fill.wordsRgb = color->rgb() & 0xFFFFFF;
  }
  // Runs even when no fill option was given, so the initial settings must pass it too.
  if (const std::string why = CheckFillSettings(fill); !why.empty())
    throw UsageError{QString::fromStdString(why)};
}

// The table: the sheet's options, then one for each file format, then the page of a file.
const std::vector<ProgramOption>& Options() {
  // Built on the first call and kept for the whole run, so the reference handed out stays valid.
  static const std::vector<ProgramOption> options = [] {
    // The ranges and defaults named in the help texts are written by hand, while the limits for
    // width, length and words size come from constants passed to ParseRange. Changing a limit
    // means changing its text here as well.
    std::vector<ProgramOption> table = {
        {"print", "Print one sheet and exit.", {}, {}},
        {"version", "Print the program's version and exit.", {}, {}},
        {"reset", "Forget the sheet the window remembers, and exit.", {}, {}},
        {"kind", "Kind of tag, by name or 0-9 (Standard).", "NAME|INDEX", "Standard"},
        {"width", "Tag width in sixteenths of an inch, 8-80 (32).", "N", "32"},
        {"length", "Tag length in sixteenths of an inch, 12-128 (64).", "N", "64"},
        {"no-hole", "Leave out the punch hole.", {}, {}},
        {"color", "Pen colour (#000000).", "#RRGGBB", "#000000"},
        {"printer", "Print queue (the default printer).", "NAME", {}},
        {"calibration", "Print the calibration sheet for the printer's scale, not tags.", {}, {}},
        {"no-correction", "Print without the printer's stored scale correction.", {}, {}},
        {"words",
         "A line of words on every tag; again for each further line, up to 4.",
         "TEXT",
         {},
         true},
        {"words-from",
         "One tag per line of a UTF-8 list, '|' between a tag's lines; or one per row of a "
         "spreadsheet saved as CSV (a .csv file).",
         "FILE",
         {}},
        {"words-columns",
         "The columns of a CSV list whose cells become a tag's lines, by the names in its first "
         "row (the first column).",
         "NAMES",
         {}},
        {"picture-column",
         "The column of a CSV list whose cells name each tag's own picture, by the name in its "
         "first row.",
         "NAME",
         {}},
        {"font", "Font family of the words (DejaVu Sans).", "FAMILY", kDefaultFontFamily},
        {"words-size", "Largest size of the words in points, 6-144 (14).", "PT", "14"},
    };
    // Each format's extension doubles as its option's name, and ParseRequest finds the chosen
    // format by asking for that same name. A format added to SheetFormats() gets its option
    // without a change here.
    for (const SheetFormat& format : SheetFormats())
      table.push_back({QString::fromLatin1(format.extension),
                       QString::fromLatin1(format.optionHelp),
                       "FILE",
                       {}});
    for (const ProgramOption& option : MarkOptions()) table.push_back(option);
    for (const ProgramOption& option : FillOptions()) table.push_back(option);
    // Unlike the lengths of the marks, the defaults of "dpi" and "margin" are used: for a file,
    // ParseRequest reads both through value() whether or not they were given.
    table.push_back({"dpi", "Resolution of the file (600).", "N", "600"});
    table.push_back({"paper", "Paper: Letter, A4, Legal, ... (Letter for a file).", "NAME", {}});
    table.push_back({"margin", "Margin of the file's page in inches (0.25).", "INCHES", "0.25"});
    return table;
  }();
  return options;
}

void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Prints one sheet of tag outlines, as the Print button does, and writes its log file.\n"
      "Without --print the program opens its window."));
  // Registers --help and --help-all, which are not in the table; ParseRequest asks for both by
  // name.
  parser.addHelpOption();
  for (const ProgramOption& entry : Options()) {
    QCommandLineOption option(entry.name, entry.help);
    // The value name is what makes the parser take the next argument as the option's value.
    // Without it, the file name in `--pdf a.pdf` would count as a stray argument.
    if (!entry.valueName.isEmpty()) option.setValueName(entry.valueName);
    if (!entry.defaultValue.isEmpty()) option.setDefaultValue(entry.defaultValue);
    parser.addOption(option);
  }
}

// The words the options ask for; none without --words or --words-from. A list file that
// cannot be read or parsed is refused like any other argument: nothing is printed.
void ReadWords(const QCommandLineParser& parser, SheetRequest& request) {
  // One entry for each --words, in the order given, which becomes the order of the lines on the
  // tag.
  const QStringList lines = parser.values(QStringLiteral("words"));
  const bool fromList = parser.isSet(QStringLiteral("words-from"));
  if ((!fromList || !IsCsvList(parser.value(QStringLiteral("words-from")))) &&
      parser.isSet(QStringLiteral("picture-column")))
    throw UsageError{QStringLiteral("--picture-column goes with --words-from and a CSV list.")};
  if (!fromList && parser.isSet(QStringLiteral("words-columns")))
    throw UsageError{QStringLiteral("--words-columns goes with --words-from and a CSV list.")};
  // The font options are refused before the early return, which would otherwise drop them. Past
  // this point there is either at least one line or a list.
  if (lines.isEmpty() && !fromList) {
    if (parser.isSet(QStringLiteral("font")) || parser.isSet(QStringLiteral("words-size")))
      throw UsageError{QStringLiteral("--font and --words-size go with --words or --words-from.")};
    return;
  }
  if (!lines.isEmpty() && fromList)
    throw UsageError{QStringLiteral(
        "Give --words (the same words on every tag) or --words-from (a tag per line), not both.")};
  if (lines.size() > kMaxWordLines)
    throw UsageError{QStringLiteral("--words is given %1 times: a tag takes %2 lines at most.")
                         .arg(lines.size())
                         .arg(kMaxWordLines)};
  SheetWords& words = request.words;
  if (fromList) {
    const QString file = parser.value(QStringLiteral("words-from"));
    if (file.isEmpty())
      throw UsageError{QStringLiteral("a file name is needed after --words-from")};
    const QString columns = parser.value(QStringLiteral("words-columns"));
    if (parser.isSet(QStringLiteral("words-columns")) && !IsCsvList(file))
      throw UsageError{QStringLiteral("--words-columns goes with a list saved as CSV (a .csv "
                                      "file), whose first row names its columns.")};
    if (parser.isSet(QStringLiteral("words-columns")) && columns.trimmed().isEmpty())
      throw UsageError{QStringLiteral("--words-columns needs the names of columns: "
                                      "--words-columns \"Name,Table\".")};
    try {
      // The readers' runtime_error is turned into UsageError because ReadCommandLine catches that
      // and bad_alloc alone. Running out of memory on a large list is not a runtime_error, so it
      // passes through and ends with exit code 1 instead of 2.
      words.tags =
          IsCsvList(file)
              ? ReadCsvWordsFile(file, columns, parser.value(QStringLiteral("picture-column")))
              : ReadWordsFile(file);
    } catch (const std::runtime_error& e) {
      throw UsageError{QString::fromUtf8(e.what())};
    }
    // Set for a list only. RefuseOutputsOverInputs takes an empty wordsFile to mean that there is
    // no list to protect.
    request.wordsFile = QFileInfo(file).absoluteFilePath();
  } else {
    // Each line is checked as a list's lines are: what the list refuses, --words refuses too.
    TagWords tag;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const std::string where =
          lines.size() == 1 ? "--words" : "--words line " + std::to_string(i + 1);
      try {
        tag.lines.push_back(CheckedWordsLine(lines[i].toStdString(), where));
      } catch (const std::runtime_error& e) {
        throw UsageError{QString::fromUtf8(e.what())};
      }
    }
    // One tag's words stand for the whole sheet here, which everyTag records; a list instead gives
    // one entry per tag and leaves the flag as it was.
    words.tags = {tag};
    words.everyTag = true;
  }
  // Read for a list and for --words alike. The default family makes the check below fail only for
  // a name given as blank.
  words.family = parser.value(QStringLiteral("font")).trimmed().toStdString();
  if (words.family.empty()) throw UsageError{QStringLiteral("--font needs a font family's name.")};
  words.sizePt = ParseRange(parser.value(QStringLiteral("words-size")),
                            QStringLiteral("--words-size"), kLeastWordsSize, kGreatestWordsSize);
}

// An output that is one of the run's inputs, or the log every sheet writes, would be destroyed
// by it (a guest list replaced by a PDF, a PDF by the log written after it): refused before
// anything is written.
void RefuseOutputsOverInputs(const SheetRequest& request) {
  // Stays empty when the log's path cannot be found, and both comparisons with the log are then
  // skipped.
  QString log;
  try {
    log = MapProgramPath(request.kind->logFile, false);
  } catch (const std::runtime_error&) {
    // No home to find it in: said when the log is written.
  }
  const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
  // Standard output is left out because its target is the device name /dev/stdout, not a file of
  // the user's that the sheet would replace.
  if (request.format != nullptr && !request.targetIsStdout) {
    if (!request.wordsFile.isEmpty() && SameFile(request.target, request.wordsFile, true))
      throw UsageError{QStringLiteral("\"%1\" is the list the words are read from: the sheet "
                                      "would replace it. Choose another file for the sheet.")
                           .arg(shown(request.target))};
    if (request.fill.kind == FillKind::Picture &&
        SameFile(request.target, QString::fromStdString(request.fill.picture), true))
      throw UsageError{QStringLiteral("\"%1\" is the picture the tags are filled with: the sheet "
                                      "would replace it. Choose another file for the sheet.")
                           .arg(shown(request.target))};
    if (!log.isEmpty() && SameFile(request.target, log, false))
      throw UsageError{QStringLiteral("\"%1\" is the log file every sheet writes: the log would "
                                      "replace the sheet. Choose another file for the sheet.")
                           .arg(shown(request.target))};
  }
  // Outside the block above on purpose: a sheet sent to a printer writes its log too, and could
  // replace the list just the same.
  if (!log.isEmpty() && !request.wordsFile.isEmpty() && SameFile(log, request.wordsFile, true))
    throw UsageError{QStringLiteral("\"%1\" is the log file every sheet writes: the log would "
                                    "replace the list. Keep the list in another file.")
                         .arg(shown(request.wordsFile))};
}

}  // namespace

QString UsageLine() {
  return QStringLiteral("Usage: tagprint [--print [options]]; tagprint --help lists the options.");
}

// Parses the arguments afresh and leaves the answer to process(), which adds Qt's own options to
// the list. Those come from the application object, so one must exist by now. ParseRequest only
// marks this action for its caller.
void ShowHelpWithQtOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  AddOptions(parser);
  parser.process(arguments);
  std::exit(0);  // process() ends the process on --help-all; this is never reached
}

// Nothing is parsed here: the text comes from the registered options. An application object must
// exist, because the usage line takes the program's name from it.
QString HelpText() {
  QCommandLineParser parser;
  AddOptions(parser);
  return parser.helpText();
}

// The first argument must be the program's name, which the parser passes over. The request is
// built in a local, so a refusal leaves the caller's own request as it was. The order of the steps
// matters: the readers further down depend on fields set before them.
SheetRequest ParseRequest(const QStringList& arguments) {
  QCommandLineParser parser;
  AddOptions(parser);
  SheetRequest request;
  // parse() only reports an unknown option or a missing value, where process() would print and end
  // the process itself. This comes first, so an unknown option is refused even beside --help.
  if (!parser.parse(arguments)) throw UsageError{parser.errorText() + '\n' + UsageLine()};
  // The parser's own handling lists Qt's options too.
  if (parser.isSet(QStringLiteral("help-all"))) {
    request.action = SheetRequest::Action::HelpAll;
    return request;
  }
  // These answers come before the values are checked: `--help --width 999` shows the help and does
  // not complain about the width.
  if (parser.isSet(QStringLiteral("help"))) {
    request.action = SheetRequest::Action::Help;
    return request;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    request.action = SheetRequest::Action::Version;
    return request;
  }
  const QString reset = QStringLiteral("reset");
  // optionNames() lists an option once for every time it was given, so `--reset --reset` counts
  // two and is refused as well.
  if (parser.isSet(reset)) {
    // Nothing else: a script that resets and prints in one call would print one sheet with
    // whatever the window has, which --print never reads anyway.
    if (parser.optionNames().size() > 1 || !parser.positionalArguments().isEmpty())
      throw UsageError{QStringLiteral("--reset goes alone: tagprint --reset") + '\n' + UsageLine()};
    request.action = SheetRequest::Action::Reset;
    return request;
  }
  if (!parser.positionalArguments().isEmpty())
    throw UsageError{QStringLiteral("Unexpected argument: ") +
                     parser.positionalArguments().first() + '\n' + UsageLine()};
  const QString print = QStringLiteral("print");
  if (!parser.isSet(print)) {
    // Without --print the window would open and drop every option without a word.
    QString given;
    // Takes the first option in the order given. The message holds %1 twice, and the one arg()
    // fills both places.
    for (const QString& name : parser.optionNames())
      if (name != print) {
        given = name;
        break;
      }
    throw UsageError{QStringLiteral("--%1 goes with --print: tagprint --print --%1 ... prints a "
                                    "sheet; without --print the program opens its window.")
                         .arg(given)};
  }

  // An option given twice must say the same both times: of `--pdf a.pdf --pdf b.pdf` neither
  // can be taken for the one the script meant.
  for (const ProgramOption& entry : Options()) {
    // A switch given twice asks for nothing different, and a repeatable option adds a value each
    // time, so neither can contradict itself.
    if (entry.valueName.isEmpty() || entry.repeatable) continue;
    QStringList values = parser.values(entry.name);
    // `--dpi 600 --dpi 600` shrinks to one value and passes, while `--dpi 600 --dpi 300` keeps two
    // and is refused. The texts are compared as written, so "32" and "032" count as different. An
    // option not given yields at most its default and passes.
    values.removeDuplicates();
    if (values.size() > 1)
      throw UsageError{QStringLiteral("--%1 is given more than once with different values: %2.")
                           .arg(entry.name, values.join(QStringLiteral(", ")))};
  }
  const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
  const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
  // Counts the places the sheet is to go. None is allowed: the format stays null and the printer's
  // name empty, which RunQueueJob answers with the system's printer.
  int targets = int(isSet("printer"));
  for (const SheetFormat& format : SheetFormats()) {
    if (!isSet(format.extension)) continue;
    ++targets;
    if (value(format.extension).isEmpty())
      throw UsageError{QStringLiteral("a file name is needed after --%1").arg(format.extension)};
    // Keeps the address of the table's entry, so the loop must go on by reference. With several
    // formats given the last one is left here, but the count below then refuses the run.
    request.format = &format;
  }
  request.kind = &ParseKind(value("kind"));
  // The range is checked as an int, before the cast: 65544 cut to 16 bits would become 8 and pass
  // for a proper width.
  request.width = static_cast<int16_t>(
      ParseRange(value("width"), QStringLiteral("--width"), kWidthMin, kWidthMax));
  request.length = static_cast<int16_t>(
      ParseRange(value("length"), QStringLiteral("--length"), kLengthMin, kLengthMax));
  const std::optional<QColor> pen = ParseRgb(value("color"));
  if (!pen)
    throw UsageError{QStringLiteral("--color must be #RRGGBB, not \"%1\".").arg(value("color"))};
  request.pen = *pen;
  if (targets > 1) {
    QStringList names{QStringLiteral("--printer")};
    for (const SheetFormat& format : SheetFormats())
      names << QStringLiteral("--") + QLatin1String(format.extension);
    // Taken off the list so that the message can set "and" before the last name.
    const QString last = names.takeLast();
    throw UsageError{QStringLiteral("Give one of %1 and %2.").arg(names.join(", "), last)};
  }
  // Asks isSet() and not value(), which would give the defaults on every run.
  if (!request.format && (isSet("dpi") || isSet("margin")))
    throw UsageError{QStringLiteral("--dpi and --margin go with --pdf, --svg, --dxf or --png.")};
  // Set before ReadMarks is called, which refuses marks on a calibration sheet.
  request.calibration = isSet("calibration");
  request.noCorrection = isSet("no-correction");
  if (request.format && (request.calibration || request.noCorrection))
    throw UsageError{
        QStringLiteral("--%1 goes with a printer, not with --pdf, --svg, --dxf or --png.")
            .arg(request.calibration ? "calibration" : "no-correction")};
  // The calibration sheet has no tags: a tag's option would be dropped without a word.
  if (request.calibration)
    for (const char* tagOption : {"kind", "width", "length", "no-hole", "words", "words-from",
                                  "words-columns", "font", "words-size", "picture-column", "fill",
                                  "picture", "picture-fit", "bleed", "outline", "words-color"})
      if (isSet(tagOption))
        throw UsageError{QStringLiteral("--%1 does not go with --calibration, which prints no "
                                        "tags.")
                             .arg(QLatin1String(tagOption))};
  // Left unset otherwise: a printer then keeps its own paper, and a file falls back to the default
  // page below.
  if (isSet("paper")) request.paper = ParsePaper(value("paper"));
  request.hole = !isSet("no-hole");
  // The words come before the fill, since ReadFill asks whether there are any.
  ReadWords(parser, request);
  ReadMarks(parser, request);
  ReadFill(parser, request);
  request.printer = value("printer");
  // A queue, or a queue and one of its instances: "q1", "q1/card".
  if (isSet("printer") && (request.printer.isEmpty() || request.printer.count('/') > 1 ||
                           request.printer.startsWith('/') || request.printer.endsWith('/')))
    throw UsageError{QStringLiteral("--printer needs a printer's name (QUEUE or QUEUE/INSTANCE), "
                                    "not \"%1\".")
                         .arg(request.printer)};

  if (request.format) {
    // "-" and /dev/stdout are the standard output itself; the messages then go to the error
    // stream, so that only the file's bytes are on the output.
    const QString target = value(request.format->extension);
    request.targetIsStdout =
        target == QStringLiteral("-") || target == QStringLiteral("/dev/stdout");
    request.target = request.targetIsStdout ? QStringLiteral("/dev/stdout")
                                            : QFileInfo(target).absoluteFilePath();
    // Read only for a file; without a format, a given --dpi has been refused above.
    request.dpi = ParseRange(value("dpi"), QStringLiteral("--dpi"), 2, 9600);
    bool ok = false;
    const double inches = value("margin").toDouble(&ok);
    // Written as a negated "within" because each comparison with NaN is false: "nan" fails the
    // inner test and is refused, where `inches < 0 || inches > 2` would let it through.
    if (!ok || !(inches >= 0 && inches <= 2))  // "nan" reads as a number
      throw UsageError{
          QStringLiteral("--margin must be inches from 0 to 2, not \"%1\".").arg(value("margin"))};
    // QPageLayout takes margins in points, 72 to the inch, unless told otherwise: the default 0.25
    // inches becomes 18 points on all four sides.
    const qreal points = inches * 72.0;
    request.fileLayout =
        QPageLayout(request.paper.value_or(DefaultPage().pageSize()), QPageLayout::Portrait,
                    QMarginsF(points, points, points, points));
  }
  // Comes last because it needs the kind (for its log), the target, the list and the picture, all
  // with their final paths.
  RefuseOutputsOverInputs(request);
  return request;
}

}  // namespace tagprint
