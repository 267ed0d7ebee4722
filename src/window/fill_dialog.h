// "Fill and outline...": what lies under every tag (nothing, a colour or a picture, and how far
// past the cut line it reaches), how the outline is printed and the words' colour, with one tag
// drawn as it will print. The form is fill_dialog.ui; the behaviour is here.
#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "sheet/fill.h"
#include "ui_fill_dialog.h"

namespace tagprint {

class FillDialog : public QDialog, public Ui::FillDialog {
  Q_OBJECT

 public:
  // `describe` says what a sheet with the fill given holds; `drawTag` draws one tag with it
  // (and throws what the sheet would refuse, a picture that cannot be used); `openPicture`
  // asks for a picture file, empty when cancelled.
  FillDialog(const FillSettings& fill, std::function<QString(const FillSettings&)> describe,
             std::function<QImage(const FillSettings&)> drawTag,
             std::function<QString(QWidget*)> openPicture, QWidget* parent = nullptr);

  // The fill as the dialog stands; nothing, with why in `why` and the box to mend in `at`,
  // where a colour or the bleed cannot be taken.
  std::optional<FillSettings> Fill(QString* why = nullptr, QWidget** at = nullptr) const;

 public slots:
  // OK: closes with the fill, or says why not (a picture that cannot be used among it) and
  // stays open on what to mend.
  void accept() override;

 private:
  void Update();

  std::function<QString(const FillSettings&)> describe_;
  std::function<QImage(const FillSettings&)> drawTag_;
  std::function<QString(QWidget*)> openPicture_;
};

}  // namespace tagprint
