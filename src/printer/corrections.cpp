#include "printer/corrections.h"

#include <QDir>
#include <QSettings>
#include <QUrl>
#include <memory>

#include "output/sheet_file.h"

namespace tagprint {

namespace {

// One group per key. Queue names may hold a slash (an instance) and paper keys dots, which
// QSettings would read as groups or mangle: each part is percent-encoded.
QString GroupOf(const CorrectionKey& key) {
  const auto part = [](const QString& s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
  };
  return part(key.queue) + '@' + part(key.paper) + '@' + part(key.source);
}

std::unique_ptr<QSettings> File() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("tagprint"), QStringLiteral("corrections"));
}

void Sync(QSettings& settings) {
  settings.sync();
  if (settings.status() != QSettings::NoError)
    Fail(QStringLiteral("The printer's correction could not be saved in \"%1\".")
             .arg(QDir::toNativeSeparators(settings.fileName())));
}

constexpr const char* kFields[] = {"offset-x-um", "offset-y-um", "scale-x-ppm", "scale-y-ppm"};

}  // namespace

std::optional<Correction> SettingsCorrectionStore::Find(const CorrectionKey& key) {
  const auto settings = File();
  settings->beginGroup(GroupOf(key));
  int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const QVariant value = settings->value(QLatin1String(kFields[i]));
    bool ok = false;
    const qlonglong n = value.toString().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    values[i] = static_cast<int32_t>(n);
  }
  const Correction c{values[0], values[1], values[2], values[3]};
  if (!CorrectionProblem(c).empty()) return std::nullopt;
  return c;
}

void SettingsCorrectionStore::Save(const CorrectionKey& key, const Correction& c) {
  const std::string problem = CorrectionProblem(c);
  if (!problem.empty()) Fail(QString::fromStdString(problem));
  const auto settings = File();
  settings->beginGroup(GroupOf(key));
  const int32_t values[4] = {c.OffsetX, c.OffsetY, c.ScaleX, c.ScaleY};
  for (int i = 0; i < 4; ++i) settings->setValue(QLatin1String(kFields[i]), values[i]);
  settings->endGroup();
  Sync(*settings);
}

void SettingsCorrectionStore::Remove(const CorrectionKey& key) {
  const auto settings = File();
  settings->remove(GroupOf(key));
  Sync(*settings);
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

QString CorrectedText(const Correction& c) {
  const auto both = [](const std::string& x, const std::string& y) {
    return QString::fromStdString(x == y ? x : x + " / " + y);
  };
  return QStringLiteral("corrected: %1, %2")
      .arg(both(OffsetText(c.OffsetX), OffsetText(c.OffsetY)),
           both(ScaleText(c.ScaleX), ScaleText(c.ScaleY)));
}

}  // namespace tagprint
