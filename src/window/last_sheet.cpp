#include "last_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <iostream>
#include <utility>

#include "output/file_names.h"
#include "sheet/kinds.h"

namespace tagprint {

namespace {

// The layout of the stored values. A later layout that this version cannot read whole is
// not read at all.
constexpr int kLayoutVersion = 1;
// Ours takes well under a few kilobytes, folders included; anything far larger is not ours,
// and is not read into memory.
constexpr qint64 kMostBytes = 64 * 1024;
constexpr int kMostCopies = 999;

const QString kFormat = QStringLiteral("format");
const QString kKind = QStringLiteral("kind");
const QString kWidth = QStringLiteral("width");
const QString kLength = QStringLiteral("length");
const QString kHole = QStringLiteral("hole");
const QString kColor = QStringLiteral("color");
const QString kPrinter = QStringLiteral("printer");
const QString kPaper = QStringLiteral("paper");
const QString kOrientation = QStringLiteral("orientation");
const QString kCopies = QStringLiteral("copies");
const QString kSheetFolder = QStringLiteral("sheetFolder");
const QString kSaveFolder = QStringLiteral("saveFolder");
// Registration marks: "3" or "4", and their lengths in micrometres; none are written without.
const QString kMarks = QStringLiteral("marks");
const QString kMarksInset = QStringLiteral("marksInset");
const QString kMarksLength = QStringLiteral("marksLength");
const QString kMarksThickness = QStringLiteral("marksThickness");

// What lies under the tags: "colour" or "picture" with its colour (#RRGGBB) or file, "fit" for
// a picture inside the tag, the bleed in micrometres; "faint" or "none" for the outline; the
// words' own colour. None are written for a plain sheet.
const QString kFill = QStringLiteral("fill");
const QString kFillColor = QStringLiteral("fillColor");
const QString kFillPicture = QStringLiteral("fillPicture");
const QString kPictureFit = QStringLiteral("pictureFit");
const QString kBleed = QStringLiteral("bleed");
const QString kOutline = QStringLiteral("outline");
const QString kWordsColor = QStringLiteral("wordsColor");

// A store that cannot be written is said once: the window goes on saving at every change.
bool saidUnsaved = false;

void Report(const QString& line) {
  std::cerr << "tagprint: " << line.toLocal8Bit().constData() << std::endl;
}

// A value stored as text; anything else (QSettings reads "@Rect(...)" or "a, b" as other
// types) is not one of ours.
std::optional<QString> Text(const QVariantMap& values, const QString& key) {
  const auto it = values.find(key);
  if (it == values.end() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

std::optional<int> Number(const QVariantMap& values, const QString& key, int least, int most) {
  const std::optional<QString> text = Text(values, key);
  if (!text) return std::nullopt;
  // Digits only: toInt would take " 32", "+32" and "0x20" too.
  static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
  if (!digits.match(*text).hasMatch()) return std::nullopt;
  const int n = text->toInt();
  if (n < least || n > most) return std::nullopt;
  return n;
}

// A name or folder: printable, of a sensible length, one line.
std::optional<QString> Name(const QVariantMap& values, const QString& key, int most) {
  const std::optional<QString> text = Text(values, key);
  if (!text || text->isEmpty() || text->size() > most) return std::nullopt;
  for (const QChar c : *text)
    if (c.category() == QChar::Other_Control) return std::nullopt;
  return text;
}

std::optional<QString> Folder(const QVariantMap& values, const QString& key) {
  std::optional<QString> folder = Name(values, key, 4096);
  if (folder && !QDir::isAbsolutePath(*folder)) return std::nullopt;
  return folder;
}

}  // namespace

QString SettingsFileMemory::DefaultPath() {
  return SettingsFile(QStringLiteral("tagprint.ini"));
}

SheetMemory::Stored SettingsFileMemory::Load() {
  const QFileInfo info(path_);
  if (!info.exists() && !info.isSymLink()) return {};
  const auto unusable = [&](const QString& what) {
    return Stored{Stored::State::Unusable, {}, QStringLiteral("%1 %2").arg(path_, what)};
  };
  // Never opened where opening could hang (a pipe) or read without end (a device).
  if (info.isDir()) return unusable(QStringLiteral("is a folder"));
  if (!info.isFile()) return unusable(QStringLiteral("is not a file"));
  if (info.size() > kMostBytes) return unusable(QStringLiteral("is too large to be ours"));
  // The file by its name: the constructor by organisation and program would also read the
  // system's and the organisation's files, which would then stand in for a first start.
  QSettings file(path_, QSettings::IniFormat);
  Stored stored{Stored::State::Read, {}, {}};
  for (const QString& key : file.allKeys()) stored.values.insert(key, file.value(key));
  switch (file.status()) {
    case QSettings::NoError:
      return stored;
    case QSettings::AccessError:
      return unusable(QStringLiteral("cannot be read"));
    case QSettings::FormatError:
      break;
  }
  return unusable(QStringLiteral("is damaged"));
}

QString SettingsFileMemory::Save(const QVariantMap& values) {
  const QFileInfo info(path_);
  if (info.isDir() && !info.isSymLink())
    return QStringLiteral("%1 is a folder, so the sheet cannot be remembered").arg(path_);
  // What QSettings would read before it writes, or write through, is put aside first: a link
  // (replaced, never followed), anything not a plain file, a file too large or unreadable.
  if (info.isSymLink() ||
      (info.exists() && (!info.isFile() || info.size() > kMostBytes || !info.isReadable())))
    QFile::remove(path_);
  {
    QSettings file(path_, QSettings::IniFormat);
    // Whole: what another version or a damaged file left does not survive beside ours.
    file.clear();
    for (auto it = values.begin(); it != values.end(); ++it) file.setValue(it.key(), it.value());
    // Written to a file beside it under a lock file, then renamed into place.
    file.sync();
    if (file.status() == QSettings::NoError) return {};
  }
  return QStringLiteral("%1 cannot be written, so the sheet cannot be remembered").arg(path_);
}

QString SettingsFileMemory::Forget() {
  const QFileInfo info(path_);
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir() && !info.isSymLink())
    return QStringLiteral("%1 is a folder, not the program's settings: it was left as it is.")
        .arg(QDir::toNativeSeparators(path_));
  QFile file(path_);
  if (!file.remove())
    return QStringLiteral("%1 cannot be removed: %2.")
        .arg(QDir::toNativeSeparators(path_), file.errorString());
  return {};
}

QVariantMap LastSheetValues(const LastSheet& sheet) {
  QVariantMap values;
  values.insert(kFormat, QString::number(kLayoutVersion));
  const TagKindInfo* kind = FindKind(sheet.kind);
  values.insert(kKind, QString::fromLatin1(kind != nullptr ? kind->name : TagKinds()[0].name));
  values.insert(kWidth, QString::number(sheet.width));
  values.insert(kLength, QString::number(sheet.length));
  values.insert(kHole, sheet.hole ? QStringLiteral("true") : QStringLiteral("false"));
  values.insert(kColor, sheet.color.name(QColor::HexRgb));
  if (sheet.marks.On()) {
    values.insert(kMarks, sheet.marks.layout == MarksLayout::Three ? QStringLiteral("3")
                                                                    : QStringLiteral("4"));
    values.insert(kMarksInset, QString::number(sheet.marks.inset));
    values.insert(kMarksLength, QString::number(sheet.marks.length));
    values.insert(kMarksThickness, QString::number(sheet.marks.thickness));
  }
  const FillSettings& fill = sheet.fill;
  const auto rgbText = [](uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb)).name(QColor::HexRgb);
  };
  if (fill.kind == FillKind::Colour) {
    values.insert(kFill, QStringLiteral("colour"));
    values.insert(kFillColor, rgbText(fill.rgb));
  } else if (fill.kind == FillKind::Picture) {
    values.insert(kFill, QStringLiteral("picture"));
    values.insert(kFillPicture, QString::fromStdString(fill.picture));
    if (fill.fit == PictureFit::Fit) values.insert(kPictureFit, QStringLiteral("fit"));
  }
  if (fill.On()) values.insert(kBleed, QString::number(fill.bleed));
  if (fill.outline != OutlineStyle::Printed)
    values.insert(kOutline, fill.outline == OutlineStyle::Faint ? QStringLiteral("faint")
                                                                : QStringLiteral("none"));
  if (fill.wordsRgb) values.insert(kWordsColor, rgbText(*fill.wordsRgb));

  const PrinterChoice& p = sheet.printer;
  // Only what was chosen: an empty field is the start's.
  const auto text = [&](const QString& key, const QString& value) {
    if (!value.isEmpty()) values.insert(key, value);
  };
  text(kPrinter, p.printer);
  text(kPaper, p.paper);
  if (p.orientation)
    values.insert(kOrientation, *p.orientation == QPageLayout::Landscape
                                    ? QStringLiteral("landscape")
                                    : QStringLiteral("portrait"));
  if (p.copies > 0) values.insert(kCopies, QString::number(p.copies));
  text(kSheetFolder, p.sheetFolder);
  text(kSaveFolder, p.saveFolder);
  return values;
}

std::optional<LastSheet> ReadLastSheet(const QVariantMap& values) {
  // No version at all is not ours; a newer one is not read.
  const std::optional<int> version = Number(values, kFormat, 1, 1 << 30);
  if (!version || *version > kLayoutVersion) return std::nullopt;
  LastSheet sheet;
  if (const std::optional<QString> name = Text(values, kKind))
    if (const TagKindInfo* kind = FindKindByName(name->toStdString())) sheet.kind = kind->index;
  if (const auto width = Number(values, kWidth, kWidthMin, kWidthMax))
    sheet.width = static_cast<int16_t>(*width);
  if (const auto length = Number(values, kLength, kLengthMin, kLengthMax))
    sheet.length = static_cast<int16_t>(*length);
  if (const std::optional<QString> hole = Text(values, kHole)) {
    if (*hole == QLatin1String("false")) sheet.hole = false;
  }
  // Exactly six hex digits: QColor would also take names and a transparent "#AARRGGBB".
  static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (const std::optional<QString> color = Text(values, kColor))
    if (rgb.match(*color).hasMatch()) sheet.color = QColor::fromString(*color);

  // Marks with every length in its range, or none.
  if (const std::optional<QString> layout = Text(values, kMarks)) {
    MarkSettings marks;
    marks.layout = *layout == QLatin1String("3")   ? MarksLayout::Three
                   : *layout == QLatin1String("4") ? MarksLayout::Four
                                                   : MarksLayout::None;
    const auto inset = Number(values, kMarksInset, kMarkInsetRange.least, kMarkInsetRange.most);
    const auto length = Number(values, kMarksLength, kMarkLengthRange.least, kMarkLengthRange.most);
    const auto thickness =
        Number(values, kMarksThickness, kMarkThicknessRange.least, kMarkThicknessRange.most);
    if (marks.On() && inset && length && thickness) {
      marks.inset = *inset;
      marks.length = *length;
      marks.thickness = *thickness;
      sheet.marks = marks;
    }
  }

  // A fill whose every value can be taken, or none; the outline and the words' colour alone.
  FillSettings& fill = sheet.fill;
  const auto rgbOf = [&](const QString& key) -> std::optional<uint32_t> {
    const std::optional<QString> text = Text(values, key);
    if (!text || !rgb.match(*text).hasMatch()) return std::nullopt;
    return QColor::fromString(*text).rgb() & 0xFFFFFF;
  };
  if (const std::optional<QString> kind = Text(values, kFill)) {
    FillSettings filled;
    const auto bleed = Number(values, kBleed, kBleedRange.least, kBleedRange.most);
    if (bleed) filled.bleed = *bleed;
    if (*kind == QLatin1String("colour")) {
      if (const auto colour = rgbOf(kFillColor); colour && bleed) {
        filled.kind = FillKind::Colour;
        filled.rgb = *colour;
      }
    } else if (*kind == QLatin1String("picture")) {
      if (const auto picture = Folder(values, kFillPicture); picture && bleed) {
        filled.kind = FillKind::Picture;
        filled.picture = picture->toStdString();
        if (Text(values, kPictureFit) == QStringLiteral("fit")) filled.fit = PictureFit::Fit;
      }
    }
    if (filled.On()) fill = filled;
  }
  if (const std::optional<QString> outline = Text(values, kOutline)) {
    if (*outline == QLatin1String("faint")) fill.outline = OutlineStyle::Faint;
    if (*outline == QLatin1String("none")) fill.outline = OutlineStyle::None;
  }
  fill.wordsRgb = rgbOf(kWordsColor);

  PrinterChoice& p = sheet.printer;
  // A queue's name as the spooler takes it: QUEUE or QUEUE/INSTANCE.
  if (const auto printer = Name(values, kPrinter, 255))
    if (printer->count('/') <= 1 && !printer->startsWith('/') && !printer->endsWith('/'))
      p.printer = *printer;
  // Whether the printer has this paper is for the printer to say, when it is taken.
  if (const auto paper = Name(values, kPaper, 128)) p.paper = *paper;
  if (const std::optional<QString> orientation = Text(values, kOrientation)) {
    if (*orientation == QLatin1String("portrait")) p.orientation = QPageLayout::Portrait;
    if (*orientation == QLatin1String("landscape")) p.orientation = QPageLayout::Landscape;
  }
  if (const auto copies = Number(values, kCopies, 1, kMostCopies)) p.copies = *copies;
  if (const auto folder = Folder(values, kSheetFolder)) p.sheetFolder = *folder;
  if (const auto folder = Folder(values, kSaveFolder)) p.saveFolder = *folder;
  return sheet;
}

LastSheet RecallLastSheet(SheetMemory& memory) {
  SheetMemory::Stored stored = memory.Load();
  if (stored.state == SheetMemory::Stored::State::Read) {
    if (const std::optional<LastSheet> sheet = ReadLastSheet(stored.values)) {
      // Values that were not taken are not kept: the file says what the window shows.
      const QVariantMap values = LastSheetValues(*sheet);
      if (values != stored.values) StoreLastSheet(memory, *sheet);
      return *sheet;
    }
    // Ours always carry their version: without one the file is not what was written.
    const std::optional<int> version = Number(stored.values, kFormat, 1, 1 << 30);
    if (!version) {
      stored.state = SheetMemory::Stored::State::Unusable;
      stored.why = QStringLiteral("%1 carries no version").arg(memory.Where());
    } else if (*version > kLayoutVersion) {
      memory.keepAsItIs = true;
      Report(QStringLiteral("%1 was written by a newer version of tagprint: the window starts "
                            "afresh and leaves that file as it is.")
                 .arg(memory.Where()));
      return LastSheet{};
    }
  }
  // A first start or a damaged store: the start, stored whole.
  const bool unusable = stored.state == SheetMemory::Stored::State::Unusable;
  if (unusable)
    Report(QStringLiteral("the remembered sheet is not used: %1; the window starts afresh.")
               .arg(stored.why));
  const QString why = memory.Save(LastSheetValues(LastSheet{}));
  // The one line above has said what is wrong with the place already.
  if (!why.isEmpty() && !std::exchange(saidUnsaved, true) && !unusable) Report(why + '.');
  return LastSheet{};
}

void StoreLastSheet(SheetMemory& memory, const LastSheet& sheet) {
  if (memory.keepAsItIs) return;
  const QString why = memory.Save(LastSheetValues(sheet));
  if (why.isEmpty() || std::exchange(saidUnsaved, true)) return;
  Report(why + '.');
}

}  // namespace tagprint
