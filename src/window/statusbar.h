// A status bar whose panels are the labels the form puts inside it, in their order. Each
// keeps the left edge and width the form gives it, except the last, which reaches the size
// grip at the right end; all of them take the bar's height.
#pragma once
#include <QList>
#include <QWidget>

class QLabel;
class QSizeGrip;

namespace tagprint {

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(Panels().size()); }
  QLabel* Panel(int index) const { return Panels().at(index); }
  QSizeGrip* SizeGrip() const { return grip_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QLabel*> Panels() const;
  void ArrangePanels();

  QSizeGrip* grip_;
};

}  // namespace tagprint
