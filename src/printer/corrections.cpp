#include "printer/corrections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/file_names.h"
#include "output/sheet_file.h"

namespace tagprint {

namespace {

// A correction takes about 150 bytes: a megabyte holds thousands of printers and papers, and
// anything larger is not ours and is not read into memory.
constexpr qint64 kMostBytes = 1024 * 1024;

// One group per key. Queue names may hold a slash (an instance) and paper keys dots, which
// QSettings would read as groups or mangle: each part is percent-encoded.
QString GroupOf(const CorrectionKey& key) {
  const auto part = [](const QString& s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
  };
  return part(key.queue) + '@' + part(key.paper) + '@' + part(key.source);
}

constexpr const char* kFields[] = {"offset-x-um", "offset-y-um", "scale-x-ppm", "scale-y-ppm"};
// What the last calibration sheet was printed through.
constexpr const char* kSheetFields[] = {"sheet-offset-x-um", "sheet-offset-y-um",
                                        "sheet-scale-x-ppm", "sheet-scale-y-ppm"};

void Write(QSettings& file, const CorrectionKey& key, const char* const* fields,
           const Correction& c) {
  file.beginGroup(GroupOf(key));
  const int32_t values[4] = {c.OffsetX, c.OffsetY, c.ScaleX, c.ScaleY};
  for (int i = 0; i < 4; ++i) file.setValue(QLatin1String(fields[i]), values[i]);
  file.endGroup();
}

}  // namespace

SettingsCorrectionStore::SettingsCorrectionStore() {
  try {
    path_ = DefaultPath();
  } catch (const std::runtime_error& e) {
    // No home folder to keep them in: none are found, and saving one says why.
    homeless_ = QString::fromLocal8Bit(e.what());
  }
}

QString SettingsCorrectionStore::DefaultPath() {
  return SettingsFile(QStringLiteral("corrections.ini"));
}

// QSettings reads a private copy of the file, and changes that: it keeps what it once read of
// a path for the rest of the process (and says that a file is damaged only the first time), so
// the file itself would be neither read afresh nor judged afresh. The copy's name is new every
// time. Empty when the file can be read, else why not; `settings` is then on the copy.
QString SettingsCorrectionStore::OpenCopy(QTemporaryDir& scratch,
                                          std::unique_ptr<QSettings>& settings) {
  if (!homeless_.isEmpty()) return homeless_;
  const auto problem = [&](const QString& what) {
    return QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(path_), what);
  };
  if (!scratch.isValid())
    return problem(QStringLiteral("cannot be read: ") + scratch.errorString());
  const QString copy = scratch.filePath(QStringLiteral("corrections.ini"));
  const QFileInfo info(path_);
  // Nothing there (or a link to nothing) is a store with no corrections yet.
  if (info.exists()) {
    // Looked at before it is opened: a pipe would hold the program up, a device never end.
    if (info.isDir()) return problem(QStringLiteral("is a folder, not a file of corrections"));
    if (!info.isFile()) return problem(QStringLiteral("is not a regular file"));
    if (info.size() > kMostBytes)
      return problem(QStringLiteral("is too large to be a file of corrections"));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return problem(QStringLiteral("cannot be read"));
    // No more than the limit, should it have grown since it was looked at.
    const QByteArray bytes = file.read(kMostBytes + 1);
    if (bytes.size() > kMostBytes)
      return problem(QStringLiteral("is too large to be a file of corrections"));
    QFile written(copy);
    if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size() ||
        !written.flush())
      return problem(QStringLiteral("cannot be read: ") + written.errorString());
  }
  settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
  settings->childGroups();  // the status is known once the file has been read
  switch (settings->status()) {
    case QSettings::NoError:
      return {};
    case QSettings::AccessError:
      return problem(QStringLiteral("cannot be read"));
    case QSettings::FormatError:
      break;
  }
  return problem(QStringLiteral("is damaged: it is not in the form the program writes"));
}

QString SettingsCorrectionStore::Problem() {
  QTemporaryDir scratch;
  std::unique_ptr<QSettings> settings;
  return OpenCopy(scratch, settings);
}

std::optional<Correction> SettingsCorrectionStore::Read(const CorrectionKey& key,
                                                        const char* const* fields) {
  // No file yet (or a link to nothing), as before the first check: no correction, and no
  // scratch copy to make, which the window's start would otherwise make for its status line.
  if (!homeless_.isEmpty() || !QFileInfo::exists(path_)) return std::nullopt;
  QTemporaryDir scratch;
  std::unique_ptr<QSettings> file;
  if (!OpenCopy(scratch, file).isEmpty()) return std::nullopt;
  file->beginGroup(GroupOf(key));
  int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const QVariant value = file->value(QLatin1String(fields[i]));
    bool ok = false;
    const qlonglong n = value.toString().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    values[i] = static_cast<int32_t>(n);
  }
  const Correction c{values[0], values[1], values[2], values[3]};
  if (!CorrectionProblem(c).empty()) return std::nullopt;
  return c;
}

void SettingsCorrectionStore::Change(const std::function<void(QSettings&)>& change) {
  const auto fail = [&](const QString& why) {
    Fail(QStringLiteral("The printer's correction could not be saved: %1").arg(why));
  };
  QTemporaryDir scratch;
  QByteArray bytes;
  {
    std::unique_ptr<QSettings> file;
    const QString problem = OpenCopy(scratch, file);
    if (!problem.isEmpty())
      fail(problem + QStringLiteral(". It is left as it is; move it away to keep corrections "
                                    "again."));
    change(*file);
    file->sync();
    if (file->status() != QSettings::NoError) fail(QStringLiteral("it could not be written."));
    QFile written(file->fileName());
    if (!written.open(QIODevice::ReadOnly)) fail(written.errorString() + '.');
    bytes = written.readAll();
  }
  // Replaced whole, as every file the program writes is: a link there is replaced itself.
  try {
    CreateFolders(QFileInfo(path_).path(), 0700);
    ReplaceFile(path_, bytes);
  } catch (const std::runtime_error& e) {
    fail(QString::fromLocal8Bit(e.what()));
  }
}

std::optional<Correction> SettingsCorrectionStore::Find(const CorrectionKey& key) {
  return Read(key, kFields);
}

void SettingsCorrectionStore::Save(const CorrectionKey& key, const Correction& c) {
  const std::string problem = CorrectionProblem(c);
  if (!problem.empty()) Fail(QString::fromStdString(problem));
  Change([&](QSettings& file) { Write(file, key, kFields, c); });
}

void SettingsCorrectionStore::Remove(const CorrectionKey& key) {
  Change([&](QSettings& file) {
    file.beginGroup(GroupOf(key));
    for (const char* field : kFields) file.remove(QLatin1String(field));
    file.endGroup();
  });
}

std::optional<Correction> SettingsCorrectionStore::CheckSheet(const CorrectionKey& key) {
  return Read(key, kSheetFields);
}

void SettingsCorrectionStore::RecordCheckSheet(const CorrectionKey& key,
                                               const Correction& printedWith) {
  Change([&](QSettings& file) { Write(file, key, kSheetFields, printedWith); });
}

std::optional<Correction> MemoryCorrectionStore::Find(const CorrectionKey& key) {
  const auto found = kept_.find(key);
  if (found == kept_.end()) return std::nullopt;
  return found->second;
}

void MemoryCorrectionStore::Save(const CorrectionKey& key, const Correction& c) {
  const std::string problem = CorrectionProblem(c);
  if (!problem.empty()) Fail(QString::fromStdString(problem));
  kept_[key] = c;
}

void MemoryCorrectionStore::Remove(const CorrectionKey& key) {
  kept_.erase(key);
}

std::optional<Correction> MemoryCorrectionStore::CheckSheet(const CorrectionKey& key) {
  const auto found = sheets_.find(key);
  if (found == sheets_.end()) return std::nullopt;
  return found->second;
}

void MemoryCorrectionStore::RecordCheckSheet(const CorrectionKey& key,
                                             const Correction& printedWith) {
  sheets_[key] = printedWith;
}

namespace {

// "0.5 mm", "99 %", "100.6 %": to a tenth, without a tenth of nothing.
QString Tenths(int64_t tenths, const char* unit) {
  const QString whole = QString::number(std::abs(tenths) / 10);
  const int64_t tenth = std::abs(tenths) % 10;
  return (tenth == 0 ? whole : whole + '.' + QString::number(tenth)) + ' ' + QLatin1String(unit);
}

int64_t RoundedTenths(int64_t value, int64_t per) {
  return value >= 0 ? (value + per / 2) / per : -((-value + per / 2) / per);
}

}  // namespace

QString CorrectedText(const Correction& c) {
  if (c == Correction{}) return {};
  QStringList moves;
  // A correction moves what is drawn at the paper's corner by its offset: right and down are
  // positive, as on the page.
  const auto move = [&](int32_t micrometres, const char* less, const char* more) {
    const int64_t tenths = RoundedTenths(micrometres, 100);
    if (tenths == 0) return;
    // Millimetres keep their tenth ("1.0 mm"), as a ruler's are read.
    const QString mm = QString::number(std::abs(tenths) / 10) + '.' +
                       QString::number(std::abs(tenths) % 10) + QStringLiteral(" mm");
    moves << mm + ' ' + QLatin1String(tenths < 0 ? less : more);
  };
  move(c.OffsetX, "left", "right");
  move(c.OffsetY, "up", "down");
  QStringList parts;
  if (!moves.isEmpty()) parts << QStringLiteral("sheets moved ") + moves.join(QStringLiteral(", "));
  const int64_t x = RoundedTenths(c.ScaleX, 1000), y = RoundedTenths(c.ScaleY, 1000);
  const QString scaled =
      parts.isEmpty() ? QStringLiteral("sheets scaled ") : QStringLiteral("scaled ");
  if (x == y && x != 1000)
    parts << scaled + Tenths(x, "%");
  else if (x != y)
    parts << scaled + Tenths(x, "%") + QStringLiteral(" across, ") + Tenths(y, "%") +
                 QStringLiteral(" down");
  if (parts.isEmpty()) return QStringLiteral("Printer corrected by less than 0.1 mm and 0.1 %");
  return QStringLiteral("Printer corrected: ") + parts.join(QStringLiteral(", "));
}

}  // namespace tagprint
