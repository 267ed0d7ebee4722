// The corrections measured on calibration sheets, one per printer and paper, kept between runs.
#pragma once
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "sheet/calibration.h"

class QSettings;
class QTemporaryDir;

namespace tagprint {

// What a correction belongs to: a queue (an instance "queue/card" is a queue of its own, with
// its own tray or media options), the paper's key ("Letter", "A4") and the tray or media source
// where the queue names one. A printer feeds card from one tray differently than plain paper
// from another, so each is measured on its own.
struct CorrectionKey {
  QString queue;
  QString paper;
  QString source;
  bool operator==(const CorrectionKey&) const = default;
  bool operator<(const CorrectionKey& o) const {
    return std::tie(queue, paper, source) < std::tie(o.queue, o.paper, o.source);
  }
};

// Where corrections are kept. The window and the command line read them; tests give their own.
class CorrectionStore {
 public:
  virtual ~CorrectionStore() = default;
  // The correction for `key`, if one is stored and within the limits.
  virtual std::optional<Correction> Find(const CorrectionKey& key) = 0;
  // Throws (a readable text) when it cannot be kept, or is outside the limits.
  virtual void Save(const CorrectionKey& key, const Correction& correction) = 0;
  // Throws when the removal cannot be kept. What the last check sheet went through stays.
  virtual void Remove(const CorrectionKey& key) = 0;
  // What the last calibration sheet for `key` was printed through (the identity when it was
  // printed with none), so that what is measured on it refines that; nothing when no sheet
  // was recorded. Throws as Save does.
  virtual std::optional<Correction> CheckSheet(const CorrectionKey& key) = 0;
  virtual void RecordCheckSheet(const CorrectionKey& key, const Correction& printedWith) = 0;
  // Empty, or why the store cannot be used at all (a damaged file), for a person.
  virtual QString Problem() { return {}; }
};

// The user's own file of corrections, apart from every other setting of the program's
// (corrections.ini beside tagprint.ini). A value that does not read as a whole number, or a
// correction outside the limits, counts as none. The file is looked at before anything reads
// it: one that is not a regular file (a pipe, a device) or larger than any store of ours is
// damaged, and is never opened. A damaged file is kept as it is: nothing is read from it and
// nothing written over it, and saving says why. Every change replaces the file whole (written
// beside it, then renamed over it; a symbolic link there is replaced, never written through).
class SettingsCorrectionStore : public CorrectionStore {
 public:
  // The program's own file (DefaultPath).
  SettingsCorrectionStore();
  explicit SettingsCorrectionStore(QString path) : path_(std::move(path)) {}
  // corrections.ini in the program's folder of settings (SettingsFile).
  static QString DefaultPath();

  std::optional<Correction> Find(const CorrectionKey& key) override;
  void Save(const CorrectionKey& key, const Correction& correction) override;
  void Remove(const CorrectionKey& key) override;
  std::optional<Correction> CheckSheet(const CorrectionKey& key) override;
  void RecordCheckSheet(const CorrectionKey& key, const Correction& printedWith) override;
  QString Problem() override;
  const QString& Path() const { return path_; }

 private:
  // The four values `fields` name in `key`'s group, when they make a correction.
  std::optional<Correction> Read(const CorrectionKey& key, const char* const* fields);
  // Changes the file through `change`, on a copy of what it holds, then replaces it whole.
  void Change(const std::function<void(QSettings&)>& change);
  // Empty, with `settings` on a copy of the file in `scratch`; else why it cannot be read.
  QString OpenCopy(QTemporaryDir& scratch, std::unique_ptr<QSettings>& settings);

  QString path_;
  QString homeless_;  // why there is no path
};

// Corrections held in memory, for the program's tests and for a run that keeps none.
class MemoryCorrectionStore : public CorrectionStore {
 public:
  std::optional<Correction> Find(const CorrectionKey& key) override;
  void Save(const CorrectionKey& key, const Correction& correction) override;
  void Remove(const CorrectionKey& key) override;
  std::optional<Correction> CheckSheet(const CorrectionKey& key) override;
  void RecordCheckSheet(const CorrectionKey& key, const Correction& printedWith) override;

 private:
  std::map<CorrectionKey, Correction> kept_, sheets_;
};

// "Printer corrected: sheets moved 0.5 mm left, 1.0 mm up, scaled 99 %": a correction in
// words as the status bar says it, each axis's scale where they differ ("scaled 100.8 %
// across, 99.5 % down"), leaving out what rounds to nothing. Empty for the identity, which
// corrects nothing.
QString CorrectedText(const Correction& correction);

}  // namespace tagprint
