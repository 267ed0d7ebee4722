// "Marks for a cutting machine...": registration marks for a machine that finds the printed
// sheet with its optical eye and cuts the tags out, their layout and three lengths, with what a
// sheet then holds. The form is marks_dialog.ui; the behaviour is here.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "sheet/layout.h"
#include "ui_marks_dialog.h"

namespace tagprint {

class MarksDialog : public QDialog, public Ui::MarksDialog {
  Q_OBJECT

 public:
  // `describe` says what a sheet with the marks given holds, or why it cannot be printed.
  MarksDialog(const MarkSettings& marks, std::function<QString(const MarkSettings&)> describe,
              QWidget* parent = nullptr);

  // The marks as the dialog stands; nothing, with why in `why` and the length's box in `at`,
  // where a length is not one or is out of its range.
  std::optional<MarkSettings> Marks(QString* why = nullptr, QLineEdit** at = nullptr) const;

 public slots:
  // OK: closes with the marks, or says why not and stays open on the length to mend.
  void accept() override;

 private:
  // The lengths are asked for only with marks; the sheet's line follows every change.
  void Update();

  std::function<QString(const MarkSettings&)> describe_;
};

}  // namespace tagprint
