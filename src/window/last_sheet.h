// The sheet the window showed last, kept between runs so that the window opens on it: the
// kind, size, hole and colour, the printer's choices and the folders files went to. Every
// value read back is checked; whatever cannot be used falls back to the window's start.
#pragma once
#include <QColor>
#include <QPageLayout>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "sheet/fill.h"
#include "sheet/layout.h"
#include "sheet/printer_metrics.h"

namespace tagprint {

// What Printer Setup, the sheets' folder and the Save dialogs leave behind. Empty fields are
// the start: the system's printer on its own paper, the user's documents folder.
struct PrinterChoice {
  QString printer;  // a queue; empty for the system's printer
  QString paper;    // a page size's key ("A4", "Letter"); empty for the printer's own
  std::optional<QPageLayout::Orientation> orientation;
  int copies = 0;       // 0 for the printer's own
  QString sheetFolder;  // with no printer set up, the folder the user chose for the sheets
  QString saveFolder;   // where the Save dialogs open: the folder of the last file saved
  bool operator==(const PrinterChoice&) const = default;
};

struct LastSheet {
  int kind = 0;
  int16_t width = kWidthStart;
  int16_t length = kLengthStart;
  bool hole = true;
  QColor color = Qt::black;
  MarkSettings marks;  // registration marks for a cutting machine
  FillSettings fill;   // what lies under the tags, and how outlines and words are printed
  PrinterChoice printer;
  bool operator==(const LastSheet&) const = default;
};

// Where the window keeps its last sheet. The program's own is a settings file
// (SettingsFileMemory); tests keep it in memory.
class SheetMemory {
 public:
  virtual ~SheetMemory() = default;

  struct Stored {
    enum class State { Nothing, Read, Unusable };
    State state = State::Nothing;
    QVariantMap values;  // each as the text it was stored as
    QString why;         // for Unusable: what is wrong, naming the place
  };
  // What is stored, or why it cannot be read.
  virtual Stored Load() = 0;
  // Replaces whatever is stored by `values`, whole. Empty, or why it could not.
  virtual QString Save(const QVariantMap& values) = 0;
  // Forgets whatever is stored. Empty, or why it could not.
  virtual QString Forget() = 0;
  // Where it is kept, as messages name it.
  virtual QString Where() const = 0;

  // Set by RecallLastSheet when what is stored was written by a newer version: it is kept as
  // it is, and StoreLastSheet writes nothing over it for the rest of the run.
  bool keepAsItIs = false;
};

// The user's settings file of the program (QSettings' INI format), replaced whole on every
// save through a file written beside it under a lock, so that two windows saving at once
// leave one whole file. It is only ever read by this program's window: the command line
// prints the same sheet whatever the window did last.
class SettingsFileMemory : public SheetMemory {
 public:
  explicit SettingsFileMemory(QString path) : path_(std::move(path)) {}
  // The platform's usual place: tagprint.ini in the program's folder of settings
  // (SettingsFile), found without reading it. Throws when there is no home folder.
  static QString DefaultPath();

  Stored Load() override;
  QString Save(const QVariantMap& values) override;
  QString Forget() override;
  QString Where() const override { return path_; }

 private:
  QString path_;
};

// The values that store `sheet`, with the version of their layout.
QVariantMap LastSheetValues(const LastSheet& sheet);

// The sheet the stored values describe. Each value that is missing, of the wrong form, out of
// its range or unknown (a kind no longer made) is the start's. Values written by a newer
// version are not read at all: nothing, so that the caller starts afresh.
std::optional<LastSheet> ReadLastSheet(const QVariantMap& values);

// Reads the last sheet from `memory`. A first start, or a store that is damaged or cannot be
// read gives the start, and the store is then rewritten whole with it; a damaged or
// unreadable one is reported in one line on the error stream, never in a box. A store that
// cannot be written is reported the same way, once. A newer version's values give the start
// too, but are kept as they are (so that going back to an older version loses nothing): said
// once on the error stream, and never written over in this run (keepAsItIs).
LastSheet RecallLastSheet(SheetMemory& memory);

// Stores `sheet`; a failure is reported on the error stream once per process, as the window
// carries on with what it shows.
void StoreLastSheet(SheetMemory& memory, const LastSheet& sheet);

}  // namespace tagprint
