// The corrections measured on calibration sheets, one per printer and paper, kept between runs.
#pragma once
#include <QString>
#include <map>
#include <optional>
#include <tuple>

#include "sheet/calibration.h"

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
  // Throws when the removal cannot be kept.
  virtual void Remove(const CorrectionKey& key) = 0;
};

// The user's own file of corrections, apart from every other setting of the program's
// (tagprint/corrections.ini in the platform's settings folder). A value that does not read
// as a whole number, or a correction outside the limits, counts as none.
class SettingsCorrectionStore : public CorrectionStore {
 public:
  std::optional<Correction> Find(const CorrectionKey& key) override;
  void Save(const CorrectionKey& key, const Correction& correction) override;
  void Remove(const CorrectionKey& key) override;
};

// Corrections held in memory, for the program's tests and for a run that keeps none.
class MemoryCorrectionStore : public CorrectionStore {
 public:
  std::optional<Correction> Find(const CorrectionKey& key) override;
  void Save(const CorrectionKey& key, const Correction& correction) override;
  void Remove(const CorrectionKey& key) override;

 private:
  std::map<CorrectionKey, Correction> kept_;
};

// "corrected: +0.4 mm, 100.6 %": the offset and scale as the status bar says them; x and y
// each where they differ ("corrected: +1.3 mm / -0.8 mm, 100.8 % / 99.5 %").
QString CorrectedText(const Correction& correction);

}  // namespace tagprint
