// The dialog that turns what the user measured on a calibration sheet into the correction of
// a printer and paper: the four crosshair distances and the square's sides, in inches,
// centimetres or millimetres. Printing the sheet is a step of its own, taken by its button:
// opening the dialog prints nothing. Outside the limits, or with readings that contradict
// each other, it says why and saves nothing.
#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "printer/corrections.h"
#include "ui_correction_dialog.h"

namespace tagprint {

class CorrectionDialog : public QDialog, public Ui::CorrectionDialog {
  Q_OBJECT

 public:
  // For the correction kept under `key` in `store`, measured on paper `paperWidth` by
  // `paperHeight` micrometres upright; `printer` names the printer for the user.
  CorrectionDialog(CorrectionStore& store, CorrectionKey key, int32_t paperWidth,
                   int32_t paperHeight, const QString& printer, QWidget* parent = nullptr);

  // What prints the calibration sheet, with the dialog as the owner of whatever it asks;
  // false when the user declined. Throws as a sheet does. Unset, the dialog has no such step.
  void SetPrintSheet(std::function<bool(QWidget* owner)> printSheet);
  // The printer's margins on this paper upright, so that a correction that moves ink off a
  // paper printed to its edges is said. Unset, nothing is said.
  void SetMargins(const PaperMargins& margins) { margins_ = margins; }

 public slots:
  // "Print the check sheet": prints it and says so, or says why not.
  void PrintSheet();
  // OK: reads the six lengths, saves the correction they give (the one the sheet was printed
  // through, refined by them) and closes; or says why not, saves nothing and stays open.
  void SaveCorrection();
  // "Back to none": asks, then removes the correction and closes.
  void RemoveCorrection();

 private:
  // Says `text` under the lengths, the dialog grown to show it whole.
  void Refuse(const QString& text);

  CorrectionStore& store_;
  CorrectionKey key_;
  int32_t paperWidth_, paperHeight_;
  QString printer_;
  std::function<bool(QWidget*)> printSheet_;
  std::optional<PaperMargins> margins_;
};

}  // namespace tagprint
