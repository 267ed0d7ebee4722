// The dialog that turns what the user measured on a calibration sheet into the correction of
// a printer and paper: the four crosshair distances and the square's sides, in inches or
// millimetres. Outside the limits it says why and saves nothing.
#pragma once
#include <QDialog>
#include <cstdint>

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

 public slots:
  // OK: reads the six lengths, saves the correction they give and closes; or says why not,
  // saves nothing and stays open.
  void SaveCorrection();
  // "Back to none": removes the correction and closes.
  void RemoveCorrection();

 private:
  void Refuse(const QString& text);

  CorrectionStore& store_;
  CorrectionKey key_;
  int32_t paperWidth_, paperHeight_;
};

}  // namespace tagprint
