// A framed, captioned group of radio buttons: its items are the radio buttons the form puts
// inside it, in their order. The form gives each item its column (left and width); the group
// places the rows under its caption, whatever the font.
#pragma once
#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace tagprint {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit RadioGroup(QWidget* parent = nullptr);

  // The index of the selected item, or -1 when none is selected.
  int ItemIndex() const;
  // Selects the item at `index`; any index outside the items clears the selection.
  void SetItemIndex(int index);

  int Count() const { return static_cast<int>(Items().size()); }
  QRadioButton* Item(int index) const { return Items().at(index); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QRadioButton*> Items() const;
  void ArrangeItems();
};

}  // namespace tagprint
