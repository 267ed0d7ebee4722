// A framed, captioned group of radio buttons laid out in columns of given widths, filled
// column by column.
#pragma once
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace tagprint {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // The first column starts 8 pixels in from the frame; each column is as wide as given.
  RadioGroup(const QString& caption, const QStringList& items, const QList<int>& columnWidths,
             QWidget* parent = nullptr);

  // The index of the selected item, or -1 when none is selected.
  int ItemIndex() const;
  // Selects the item at `index`; any index outside the items clears the selection.
  void SetItemIndex(int index);

  int Count() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.at(index); }
  int Columns() const { return static_cast<int>(columnWidths_.size()); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ArrangeItems();

  QList<QRadioButton*> items_;
  QButtonGroup* group_;
  QList<int> columnWidths_;
};

}  // namespace tagprint
