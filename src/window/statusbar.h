// A status bar of panels in one font, each as wide as given from the left except the last,
// which reaches the size grip at the right end.
#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QSizeGrip;

namespace tagprint {

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  struct PanelEntry {
    int width;
    QString text;
  };

  StatusBar(const QList<PanelEntry>& panels, QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QLabel* Panel(int index) const { return panels_.at(index); }
  QSizeGrip* SizeGrip() const { return grip_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangePanels();

  QList<QLabel*> panels_;
  QList<int> widths_;
  QSizeGrip* grip_;
};

}  // namespace tagprint
