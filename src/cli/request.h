// What `tagprint --print [options]` asks for, read from the one table of the program's
// options, which also gives --help (and through it the manual page's check).
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "output/formats.h"
#include "sheet/fill.h"
#include "sheet/kinds.h"
#include "sheet/layout.h"
#include "sheet/words.h"

namespace tagprint {

// An argument the program cannot take: exit code 2 with this text.
struct UsageError {
  QString text;
};

struct SheetRequest {
  // Reset: forget the window's remembered sheet, which the window's part does.
  enum class Action { Print, Help, HelpAll, Version, Reset };
  Action action = Action::Print;

  const TagKindInfo* kind = nullptr;
  int16_t width = 0;
  int16_t length = 0;
  bool hole = true;
  QColor pen;
  QString printer;            // --printer; empty for the system's printer
  bool calibration = false;   // --calibration: the calibration sheet instead of tags
  bool noCorrection = false;  // --no-correction: the queue's stored correction left unused
  std::optional<QPageSize> paper;
  // --words (the same lines on every tag) or --words-from (a list), --font and --words-size.
  SheetWords words;
  QString wordsFile;  // --words-from, absolute; empty without it
  // --marks and their lengths: registration marks for a cutting machine; none by default.
  MarkSettings marks;
  // --fill or --picture (absolute), --picture-fit, --bleed, --outline and --words-color.
  FillSettings fill;

  // A sheet written into a file: its format, target and page; nullptr for a printer.
  const SheetFormat* format = nullptr;
  QString target;               // absolute; /dev/stdout for "-" and /dev/stdout
  bool targetIsStdout = false;  // the messages then go to the error stream
  int dpi = 0;
  QPageLayout fileLayout;
};

// Reads the arguments (the program's name first). Throws UsageError for what it cannot take.
SheetRequest ParseRequest(const QStringList& arguments);

// The text of --help: every option of the table with its help and default.
QString HelpText();

// Prints the help with Qt's own options too and ends the process, as Qt's parser does, for
// `arguments` that ask for it. Needs the application object whose options it lists.
[[noreturn]] void ShowHelpWithQtOptions(const QStringList& arguments);

// What follows a refused argument: how the program is called.
QString UsageLine();

}  // namespace tagprint
