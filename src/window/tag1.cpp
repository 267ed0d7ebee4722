#include "tag1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <exception>
#include <utility>

#include "application.h"
#include "device/printsheet.h"
#include "fonts.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "updown.h"

// The window's pictures live in this library; a program linking it statically must register
// them before the first use.
static void InitWindowResources() {
  Q_INIT_RESOURCE(resources);
}

namespace tagprint {

namespace {

const QString kSite = QString::fromLatin1(MakerSiteAddress);

QStringList InformationText() {
  return {
      // Terms of use.
      "This software is free for your personal use only.",
      "It may not be sold, or put on any disc, CD or web site, without the written",
      "permission of Bramblewick, Inc.  You are welcome to link to our web site.",
      "Copies of the printed tag outlines may not be sold or given away.",
      "Anything you make with the printed tags may be sold or given away,",
      "once the tags have been decorated.",
      "Bramblewick, Inc. - " + kSite,
      "",
      "To use this software:",
      "1. Printer Setup -- select the printer, paper size, # of copies and orientation.",
      "2. Tag Size -- use the up/down arrows at the end ot the Width and Length to set ",
      "the size you want the tags to print.  The number of tags that will fit on the sheet "
      "will ",
      "be shown just below.",
      "3. Select the \"Kind of Tag\".",
      "4. Select Print Color - default is Black.  ",
      "5. Print -- click print when ready to print the sheet of tags.  ",
      "",
      "",
      // Closing words.
      "Thank you for using this software.",
      "Visit us at " + kSite + " to see all of our products.",
      "If you use these tags for a class or a demonstration, please give each student",
      "or person shown the name Bramblewick, Inc. and " + kSite + ".",
  };
}

struct Promotion {
  QColor color;
  QStringList lines;
};

Promotion PromotionMessage(int k) {
  const QStringList closing = {
      "Bramblewick Freeware development is paid for by your",
      "orders of Bramblewick products, Thank you.",
      "",
      "Wait for Printing to complete, before pressing Continue.",
      "",
  };
  switch (k) {
    case 0:
      return {QColor(255, 0, 0),
              QStringList{"Visit " + kSite + "/snugform/snugform.htm",
                          "to learn about \"Snugform - Volume 1 Template Printing\" cdrom",
                          "and about the 30 box templates all of which are sizeable",
                          "as easily as this sheet of tags.", ""} +
                  closing};
    case 1:
      return {QColor(0, 0, 0), QStringList{"Visit " + kSite + "/sheets/sheets.htm",
                                           "to learn about Bramblewick sheets of rubber",
                                           "over 70 sheets of high quality images.", ""} +
                                   closing};
    case 2:
      return {QColor(0, 128, 0),
              QStringList{"Visit " + kSite + "/snugform/snugform.htm",
                          "to learn about \"Snugform - Frames Template Printing\" cdrom",
                          "and about the 41 frame templates all of which are sizeable",
                          "as easily as this sheet of tags.", ""} +
                  closing};
    default:
      return {QColor(0, 0, 255),
              QStringList{"Visit " + kSite + "/resources/tindledolls.htm", "",
                          "Bramblewick presents the Tindle Doll Kit",
                          "Jointed Dolls, Animals and Fantasy Figures", "Thousands of combinations",
                          "Perfect for both beginners and experienced stampers",
                          "Adults and children can both enjoy the possibilities", "", ""} +
                  closing};
  }
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(const QString& name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A text box that shows when it has the keyboard focus: a read-only one shows no caret, and
// the style's frame of a text box does not change with the focus.
class FocusFramedTextEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTextEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  }
  void focusInEvent(QFocusEvent* event) override {
    QTextEdit::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QTextEdit::focusOutEvent(event);
    viewport()->update();
  }
};

QLineEdit* MakeReadOnlyEdit(const QString& name, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

QString LowerAsciiLetters(const QString& text) {
  QString lower = text;
  for (QChar& ch : lower) {
    if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ch = QChar(ch.unicode() + ('a' - 'A'));
  }
  return lower;
}

bool IsBannedRunLocation(const QString& lowerPath) {
  // Either separator counts; a Windows folder inside a Wine prefix is the Windows folder.
  QString path = lowerPath;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return path.contains(QLatin1String("c:\\windows")) ||
         path.contains(QLatin1String("\\drive_c\\windows")) ||
         path.contains(QLatin1String("temporary internet file"));
}

QString NoPrinterNotice(const QString& folder) {
  return "No printer is set up on this computer, so each sheet will be saved as a PDF file "
         "(tagprint-sheet.pdf, tagprint-sheet-2.pdf, ...) in this folder:\n" +
         QDir::toNativeSeparators(folder) +
         "\n\nTo print on paper, set up a printer and choose it in Printer Setup.";
}

QString RunLocationWarning(const QString& lowerPath) {
  const QStringList lines = {
      "***********WARNING****************",
      "You have downloaded the program to:",
      "\"" + lowerPath + "\"",
      " ",
      "This program will not run if saved to",
      "any directory/folder in \"c:\\windows\\...\" or if",
      "\"temporary internet file\" is in the path name",
      " ",
      "This program must be downloaded and saved",
      "to your harddrive to run correctly.",
      " ",
      "The program will exit when you click \"OK\".",
      " ",
      "Then select to download the program again,",
      "and this time when your browser asks you",
      "if you want to run or save the program,",
      "select that you want to save.",
      " ",
      "Remember the complete path and filename",
      "where you saved the program.",
      "A good way to do that is to make a directory",
      "\"c:/Bramblewick\" and save the program there.",
      " ",
      "Thank you for using Bramblewick, Inc. products.",
  };
  QString text;
  for (const QString& line : lines) text += line + "\r\n";
  return text;
}

TForm1::TForm1(TForm1Seams seams, QWidget* parent) : QWidget(parent), seams_(std::move(seams)) {
  InitWindowResources();
  setObjectName("Form1");
  CreateControls();
  SetTabOrder();
  // An error skips the later steps of FormCreate; the window opens all the same.
  TagApplication::Handle([this] { FormCreate(); });
  // With no printer set up, every sheet goes into a PDF file: say so, and where, before the
  // window opens.
  TagApplication::Handle([this] {
    const QString folder = seams_.noPrinterFolder ? seams_.noPrinterFolder() : QString();
    if (!folder.isEmpty())
      seams_.messageBox(nullptr, NoPrinterNotice(folder), TForm1Seams::BoxKind::Information);
  });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  setWindowTitle(TagApplication::BoxTitle());
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  resize(592, 413);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(QPixmap(":/logo.png"));
  Image1->setGeometry(16, 8, 130, 130);

  ExitButton = MakeButton("ExitButton", "Exit", this);
  ExitButton->setGeometry(16, 336, 75, 25);

  PrintButton = MakeButton("PrintButton", "5.  Print                         ", this);
  PrintButton->setGeometry(16, 312, 129, 17);
  // Created right after the Print button, so the printing screen's panel covers it as it
  // covers the button.
  CreatePrintMenu();

  StatusBar1 = new StatusBar({{350, "\u00a9 2001-2002 Bramblewick, Inc.  " + kSite},
                              {130, "Version 1.0k"},
                              {50, "12-05-2002"}},
                             this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setGeometry(0, 394, 592, 19);

  StaticText1 = MakeLabel("StaticText1", "2.  Tag Size in inches:", this);
  StaticText1->setGeometry(16, 176, 109, 17);
  StaticText2 = MakeLabel("StaticText2", "Width", this);
  StaticText2->setGeometry(32, 196, 32, 17);

  WEdit = MakeReadOnlyEdit("WEdit", "2.000", this);
  WEdit->setGeometry(72, 192, 57, 21);
  WUpDown = new UpDown(this);
  WUpDown->setObjectName("WUpDown");
  WUpDown->SetRange(kWidthMin, kWidthMax, kWidthStart);
  WUpDown->setGeometry(129, 192, 16, 21);

  StaticText3 = MakeLabel("StaticText3", "Length", this);
  StaticText3->setGeometry(32, 220, 37, 17);

  HEdit = MakeReadOnlyEdit("HEdit", "4.000", this);
  HEdit->setGeometry(72, 216, 57, 21);
  HUpDown = new UpDown(this);
  HUpDown->setObjectName("HUpDown");
  HUpDown->SetRange(kLengthMin, kLengthMax, kLengthStart);
  HUpDown->setGeometry(129, 216, 16, 21);

  PrinterSetupButton = MakeButton("PrinterSetupButton", "1.  Printer Setup         ", this);
  PrinterSetupButton->setGeometry(16, 144, 129, 25);

  TagsAcrossEdit = MakeReadOnlyEdit("TagsAcrossEdit", "TagsAcrossEdit", this);
  TagsAcrossEdit->setGeometry(16, 240, 129, 21);
  TagsDownEdit = MakeReadOnlyEdit("TagsDownEdit", "TagsDownEdit", this);
  TagsDownEdit->setGeometry(16, 264, 129, 21);

  AdRE = new FocusFramedTextEdit(this);
  AdRE->setObjectName("AdRE");
  AdRE->setAcceptRichText(false);
  AdRE->setTabChangesFocus(true);  // Tab moves on, as in every other control
  AdRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdRE->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdRE->setLineWrapMode(QTextEdit::WidgetWidth);
  // A one-pixel inset inside the frame, as the design's rich-text boxes have: the longest
  // message line needs nearly the whole width.
  AdRE->document()->setDocumentMargin(1);
  {
    QTextOption option = AdRE->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    AdRE->document()->setDefaultTextOption(option);
    QPalette palette = AdRE->palette();
    palette.setColor(QPalette::Base, QColor(173, 233, 252));
    AdRE->setPalette(palette);
  }
  AdRE->setGeometry(120, 344, 57, 49);
  AdRE->hide();

  ContinueButton = MakeButton("ContinueButton", "Continue", this);
  ContinueButton->setGeometry(16, 368, 137, 25);
  ContinueButton->hide();

  QStringList kindNames;
  for (const auto& kind : TagKinds()) kindNames << QString::fromLatin1(kind.name);
  // Columns as wide as their names need, not equal shares.
  TypeRadioGroup = new RadioGroup("3. Kind of Tag", kindNames, {126, 93, 107, 80}, this);
  TypeRadioGroup->setObjectName("TypeRadioGroup");
  TypeRadioGroup->setGeometry(168, 328, 417, 65);
  TypeRadioGroup->SetItemIndex(0);

  InfoRichEdit = new FocusFramedTextEdit(this);
  InfoRichEdit->setObjectName("InfoRichEdit");
  InfoRichEdit->setReadOnly(true);
  InfoRichEdit->setAcceptRichText(false);
  InfoRichEdit->setTabChangesFocus(true);
  InfoRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  InfoRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  InfoRichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
  InfoRichEdit->document()->setDocumentMargin(1);
  InfoRichEdit->setPlainText(InformationText().join('\n'));
  InfoRichEdit->setGeometry(168, 0, 417, 305);

  HoleCB1 = new QCheckBox("Print Punch Hole", this);
  HoleCB1->setObjectName("HoleCB1");
  HoleCB1->setChecked(true);
  HoleCB1->setGeometry(168, 312, 113, 17);

  SelectPrintColorButton = MakeButton("SelectPrintColorButton", "4. Select Print Color     ", this);
  SelectPrintColorButton->setGeometry(16, 288, 129, 17);

  CloseTimer = new QTimer(this);
  CloseTimer->setObjectName("CloseTimer");
  CloseTimer->setInterval(1000);
  CloseTimer->setSingleShot(true);
  CloseTimer->setTimerType(Qt::PreciseTimer);

  // Every handler runs through the application's error handler: nothing it throws unwinds
  // through Qt's event delivery.
  auto handled = [this](void (TForm1::*handler)()) {
    return [this, handler] { TagApplication::Handle([this, handler] { (this->*handler)(); }); };
  };
  connect(ExitButton, &QPushButton::clicked, this, handled(&TForm1::ExitButtonClick));
  connect(PrintButton, &QPushButton::clicked, this, handled(&TForm1::PrintButtonClick));
  connect(WUpDown, &UpDown::Click, this, handled(&TForm1::WUpDownClick));
  connect(HUpDown, &UpDown::Click, this, handled(&TForm1::HUpDownClick));
  connect(PrinterSetupButton, &QPushButton::clicked, this,
          handled(&TForm1::PrinterSetupButtonClick));
  connect(ContinueButton, &QPushButton::clicked, this, handled(&TForm1::ContinueButtonClick));
  connect(SelectPrintColorButton, &QPushButton::clicked, this,
          handled(&TForm1::SelectPrintColorButtonClick));
  connect(CloseTimer, &QTimer::timeout, this, handled(&TForm1::CloseTimerTimer));

  // Enter presses the focused push button, as Space does; the size boxes take the size keys.
  for (QWidget* w :
       std::initializer_list<QWidget*>{ExitButton, PrintButton, PrinterSetupButton, ContinueButton,
                                       SelectPrintColorButton, WEdit, HEdit})
    w->installEventFilter(this);
  NameForAccessibility();
}

void TForm1::NameForAccessibility() {
  // A screen reader reads the captions without their padding blanks, and for the boxes that
  // show a value, what the value is.
  for (QPushButton* button :
       {ExitButton, PrintButton, PrinterSetupButton, ContinueButton, SelectPrintColorButton})
    button->setAccessibleName(button->text().simplified());
  Image1->setAccessibleName("Bramblewick, Inc. logo");
  PrintMenuButton->setAccessibleName("More ways to print the sheet");
  WEdit->setAccessibleName("Tag width in inches");
  HEdit->setAccessibleName("Tag length in inches");
  for (QLineEdit* edit : {WEdit, HEdit})
    edit->setAccessibleDescription(
        "Up and Down arrow keys change it by a sixteenth of an inch, Page Up and Page Down by "
        "an inch");
  WUpDown->setAccessibleName("Tag width arrows");
  WUpDown->UpArrow()->setAccessibleName("Wider");
  WUpDown->DownArrow()->setAccessibleName("Narrower");
  HUpDown->setAccessibleName("Tag length arrows");
  HUpDown->UpArrow()->setAccessibleName("Longer");
  HUpDown->DownArrow()->setAccessibleName("Shorter");
  TagsAcrossEdit->setAccessibleName("Tags across the sheet");
  TagsDownEdit->setAccessibleName("Tags down the sheet");
  AdRE->setAccessibleName("Message while printing");
  InfoRichEdit->setAccessibleName("Terms of use and how to use this software");
  StatusBar1->setAccessibleName("Status bar");
  StatusBar1->SizeGrip()->setAccessibleName("Resize the window");
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (watched == WEdit || watched == HEdit) {
    if (modifiers != Qt::NoModifier) return false;
    UpDown* arrows = watched == WEdit ? WUpDown : HUpDown;
    // A sixteenth of an inch per arrow key, an inch per page key; the arrows' own limits hold
    // and a step that moves raises the arrows' click, with its texts and counts.
    switch (key->key()) {
      case Qt::Key_Up:
        arrows->Step(UpDown::Arrow::Up, 1);
        return true;
      case Qt::Key_Down:
        arrows->Step(UpDown::Arrow::Down, 1);
        return true;
      case Qt::Key_PageUp:
        arrows->Step(UpDown::Arrow::Up, 16);
        return true;
      case Qt::Key_PageDown:
        arrows->Step(UpDown::Arrow::Down, 16);
        return true;
      default:
        return false;
    }
  }
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button != nullptr && modifiers == Qt::NoModifier && !key->isAutoRepeat() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    button->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::SetTabOrder() {
  // The picture, the labels, the arrows and the status bar take no focus; the rest follow
  // in this order, the panel and the Continue button only while they are shown.
  for (QWidget* w : std::initializer_list<QWidget*>{Image1, StaticText1, StaticText2, StaticText3})
    w->setFocusPolicy(Qt::NoFocus);
  const std::array<QWidget*, 13> order = {ExitButton,
                                          PrintButton,
                                          WEdit,
                                          HEdit,
                                          PrinterSetupButton,
                                          TagsAcrossEdit,
                                          TagsDownEdit,
                                          AdRE,
                                          ContinueButton,
                                          TypeRadioGroup,
                                          InfoRichEdit,
                                          HoleCB1,
                                          SelectPrintColorButton};
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // With no control named to start with, the focus starts on the first in the order.
  ExitButton->setFocus();
}

template <typename F>
auto TForm1::RunModal(F&& show) {
  ++modalDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{modalDepth_};
  return show();
}

void TForm1::FormCreate() {
  if (seams_.seedRandom) seams_.seedRandom();
  KindNames = DefaultKindNames();
  RefreshPrinterMetrics(*seams_.printer, Metrics);
  UpdateTagCounts();
  ShowPromotion();
}

void TForm1::UpdateTagCounts() {
  const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
  const TagCounts counts = CountTags(tag, Metrics);
  TagsAcrossEdit->setText(QString::fromStdString(TagsAcrossText(counts.Across)));
  TagsDownEdit->setText(QString::fromStdString(TagsDownText(counts.Down)));
}

void TForm1::ExitButtonClick() {
  close();
}

void TForm1::PrintButtonClick() {
  switch (TypeRadioGroup->ItemIndex()) {
    case 0:
      PrintStandard();
      break;
    case 1:
      PrintRoundedCorners();
      break;
    case 2:
      PrintCurvedEnds();
      break;
    case 3:
      PrintBowTie();
      break;
    case 4:
      PrintRectangle();
      break;
    case 5:
      PrintOvalCircle();
      break;
    case 6:
      PrintScalloped();
      break;
    case 7:
      PrintTriangle();
      break;
    case 8:
      PrintSouthwestern();
      break;
    case 9:
      PrintTapered();
      break;
    default:
      break;  // no kind selected: no printing screen, no sheet
  }
}

void TForm1::PrintStandard() {
  PrintKind(0);
}
void TForm1::PrintRoundedCorners() {
  PrintKind(1);
}
void TForm1::PrintCurvedEnds() {
  PrintKind(2);
}
void TForm1::PrintBowTie() {
  PrintKind(3);
}
void TForm1::PrintRectangle() {
  PrintKind(4);
}
void TForm1::PrintOvalCircle() {
  PrintKind(5);
}
void TForm1::PrintScalloped() {
  PrintKind(6);
}
void TForm1::PrintTriangle() {
  PrintKind(7);
}
void TForm1::PrintSouthwestern() {
  PrintKind(8);
}
void TForm1::PrintTapered() {
  PrintKind(9);
}

void TForm1::CreatePrintMenu() {
  PrintMenuButton = new QToolButton(this);
  PrintMenuButton->setObjectName("PrintMenuButton");
  PrintMenuButton->setArrowType(Qt::DownArrow);
  PrintMenuButton->setToolTip("More ways to print the sheet");
  PrintMenuButton->setPopupMode(QToolButton::InstantPopup);
  // The arrow alone says "menu"; the style's own indicator would sit on top of it.
  PrintMenuButton->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
  // In the gap right of the Print button, as tall as it; no other control moves.
  PrintMenuButton->setGeometry(146, 312, 17, 17);
  PrintMenuButton->setFocusPolicy(Qt::NoFocus);  // the window's tab order stays as it is

  auto* menu = new QMenu(PrintMenuButton);
  menu->setObjectName("PrintMenu");
  const auto add = [&](const char* name, const QString& text, const QKeySequence& keys,
                       void (TForm1::*slot)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // Through the application's error handler, as every handler of the window.
    connect(action, &QAction::triggered, this,
            [this, slot] { TagApplication::Handle([this, slot] { (this->*slot)(); }); });
    menu->addAction(action);
    addAction(action);  // the shortcut works without the menu open
    return action;
  };
  // The keys are spelt out: the platform's standard Save As key is empty on every desktop but
  // a few, and the four must work everywhere.
  PrintAction =
      add("PrintAction", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::PrintButtonClick);
  PreviewAction = add("PreviewAction", "Pre&view...",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TForm1::PreviewSheet);
  menu->addSeparator();
  SavePdfAction = add("SavePdfAction", "Save as P&DF...", QKeySequence(Qt::CTRL | Qt::Key_S),
                      &TForm1::SaveSheetAsPdf);
  SaveCutFileAction =
      add("SaveCutFileAction", "Save for a &cutting machine...",
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::SaveSheetForCutting);
  PrintMenuButton->setMenu(menu);
}

SheetSettings TForm1::CurrentSettings(int kindIndex) {
  SheetSettings settings;
  settings.kindIndex = kindIndex;
  settings.widthPosition = WUpDown->Position();
  settings.lengthPosition = HUpDown->Position();
  settings.widthText = WEdit->text().toStdString();
  settings.lengthText = HEdit->text().toStdString();
  settings.acrossText = TagsAcrossEdit->text().toStdString();
  settings.downText = TagsDownEdit->text().toStdString();
  // Read for every cell: while the document is open the window takes clicks.
  settings.holeTicked = [this] { return HoleCB1->isChecked(); };
  return settings;
}

void TForm1::PrintKind(int kindIndex) {
  EnterPrintingScreen();
  const SheetSettings settings = CurrentSettings(kindIndex);

  // Errors go on to the application's handler; the window stays on the printing screen.
  PrintSheet(*seams_.printer, Metrics, KindNames, settings, Hole);

  // A sheet that went into a file leaves nothing to look at on paper: say where it is.
  const QString file = seams_.sheetFile ? seams_.sheetFile() : QString();
  if (!file.isEmpty()) {
    RunModal([&] {
      seams_.messageBox(this, "The sheet has been saved as a PDF file:\n" + file,
                        TForm1Seams::BoxKind::Information);
    });
  }
}

void TForm1::PreviewSheet() {
  // The same kind that Print would take; with none selected there is no sheet to show.
  if (FindKind(TypeRadioGroup->ItemIndex()) == nullptr || !seams_.previewSheet) return;
  const SheetSettings settings = CurrentSettings(TypeRadioGroup->ItemIndex());
  RunModal([&] {
    seams_.previewSheet(this, [&](PrinterDevice& device) {
      // The job's own copies: a preview changes nothing the next sheet reads.
      PrinterMetrics metrics = Metrics;
      HoleBox hole;
      RunSheetJob(device, metrics, KindNames, settings, hole);
    });
  });
}

void TForm1::SaveSheetAsPdf() {
  SaveSheet(TForm1Seams::SaveAs::Pdf);
}

void TForm1::SaveSheetForCutting() {
  SaveSheet(TForm1Seams::SaveAs::CutFile);
}

void TForm1::SaveSheet(TForm1Seams::SaveAs what) {
  if (FindKind(TypeRadioGroup->ItemIndex()) == nullptr || !seams_.saveSheet) return;
  const SheetSettings settings = CurrentSettings(TypeRadioGroup->ItemIndex());
  RunModal([&] {
    seams_.saveSheet(this, what, [&](PrinterDevice& device) {
      PrinterMetrics metrics = Metrics;
      HoleBox hole;
      RunSheetJob(device, metrics, KindNames, settings, hole);
    });
  });
}

void TForm1::WUpDownClick() {
  WEdit->setText(QString::fromStdString(SizeText(WUpDown->Position())));
  UpdateTagCounts();
}

void TForm1::HUpDownClick() {
  HEdit->setText(QString::fromStdString(SizeText(HUpDown->Position())));
  UpdateTagCounts();
}

void TForm1::PrinterSetupButtonClick() {
  RunModal([&] { seams_.printerSetupDialog(this); });
  // Confirmed or cancelled, the printer's values are read again.
  RefreshPrinterMetrics(*seams_.printer, Metrics);
  UpdateTagCounts();
}

void TForm1::SelectPrintColorButtonClick() {
  const std::optional<QColor> chosen =
      RunModal([&] { return seams_.colorDialog(this, colorDialogColor_); });
  if (!chosen) return;
  colorDialogColor_ = *chosen;
  seams_.setPenColor(*chosen);
}

void TForm1::ShowPromotion() {
  AdRE->clear();
  AdRE->setGeometry(0, 0, width(), ContinueButton->y());
  const QFont font = PanelFont();
  AdRE->setFont(font);

  const Promotion message = PromotionMessage(seams_.drawMessage());
  QTextCharFormat format;
  format.setFont(font);
  format.setForeground(message.color);
  QTextCursor cursor(AdRE->document());
  cursor.setBlockCharFormat(format);
  cursor.setCharFormat(format);
  for (qsizetype i = 0; i < message.lines.size(); ++i) {
    if (i > 0) cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(message.lines.at(i), format);
  }
  // Whatever the user types into the panel goes on in the message's colour.
  AdRE->setCurrentCharFormat(format);
}

void TForm1::EnterPrintingScreen() {
  ContinueButton->show();
  TypeRadioGroup->hide();
  InfoRichEdit->hide();
  SelectPrintColorButton->hide();
  HoleCB1->hide();
  ShowPromotion();
  AdRE->show();
  // The sheet is printed inside this same click: paint the message now, not after it.
  AdRE->repaint();
}

void TForm1::ContinueButtonClick() {
  AdRE->hide();
  InfoRichEdit->show();
  ContinueButton->hide();
  TypeRadioGroup->show();
  HoleCB1->show();
  SelectPrintColorButton->show();
  // The button that hid itself had the focus: it goes where the next sheet starts.
  PrintButton->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormActivate() {
  const QString path = LowerAsciiLetters(seams_.executablePath());
  if (!IsBannedRunLocation(path)) return;
  // The window closes a second after the latest warning is closed, never under an open one.
  CloseTimer->stop();
  RunModal(
      [&] { seams_.messageBox(this, RunLocationWarning(path), TForm1Seams::BoxKind::Warning); });
  CloseTimer->start();
}

void TForm1::CloseTimerTimer() {
  close();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (!isActiveWindow()) {
    // Losing the activation to a box or dialog of this program is not leaving it: coming
    // back from there is no new activation.
    leftForOwnWindow_ = modalDepth_ > 0 || QApplication::activeModalWidget() != nullptr ||
                        QApplication::activeWindow() != nullptr;
    return;
  }
  if (std::exchange(leftForOwnWindow_, false)) return;
  TagApplication::Handle([this] { FormActivate(); });
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus shows on every control from the start, not only after the first Tab: showing
  // the window resets that.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the status bar follows the window's edges; every other control keeps its place.
  StatusBar1->setGeometry(0, height() - 19, width(), 19);
}

}  // namespace tagprint
