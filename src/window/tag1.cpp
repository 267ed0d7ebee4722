#include "tag1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSizeGrip>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>
#include <utility>

#include "application.h"
#include "fill_dialog.h"
#include "fonts.h"
#include "marks_dialog.h"
#include "output/picture_file.h"
#include "output/print_sheet.h"
#include "sheet/kinds.h"
#include "texts.h"
#include "words_dialog.h"

// The window's pictures live in this library; a program linking it statically must register
// them before the first use.
static void InitWindowResources() {
  Q_INIT_RESOURCE(resources);
}

namespace tagprint {

namespace {

// Swallows every key press and shortcut meant for `window` (its controls, its actions, the
// boxes it owns) until its clock reaches a moment; afterwards it lets everything through.
class KeyPause : public QObject {
 public:
  KeyPause(QWidget* window, std::function<qint64()> now)
      : QObject(window), window_(window), now_(std::move(now)) {}

  void PauseUntil(qint64 until) {
    until_ = until;
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Shortcut) return false;
    if (now_() >= until_) {
      qApp->removeEventFilter(this);  // safe from inside the filter
      return false;
    }
    for (QObject* o = watched; o != nullptr; o = o->parent())
      if (o == window_) return true;
    return false;
  }

 private:
  QWidget* window_;
  std::function<qint64()> now_;
  qint64 until_ = 0;
};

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

TForm1::TForm1(TForm1Seams seams, QWidget* parent) : QWidget(parent), seams_(std::move(seams)) {
  InitWindowResources();
  setupUi(this);
  // The controls keep their places whatever the window's size: smaller would cover them, and
  // larger would only add empty space. The window keeps its designed size.
  setFixedSize(size());
  // The form names the design's face; the program loads it, or the face that stands in for
  // it on a scaled screen, from its own font files at run time.
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setWindowTitle(WindowTexts::WindowTitle());
  StatusBar1->Panel(0)->setText(WindowTexts::OwnershipNotice());
  InfoRichEdit->setPlainText(WindowTexts::InformationText());
  // The arrows and the grip are made by their own widgets, so the form cannot name them.
  WUpDown->UpArrow()->setAccessibleName(WindowTexts::tr("Wider"));
  WUpDown->DownArrow()->setAccessibleName(WindowTexts::tr("Narrower"));
  HUpDown->UpArrow()->setAccessibleName(WindowTexts::tr("Longer"));
  HUpDown->DownArrow()->setAccessibleName(WindowTexts::tr("Shorter"));
  StatusBar1->SizeGrip()->setAccessibleName(WindowTexts::tr("Resize the window"));

  CloseTimer = new QTimer(this);
  CloseTimer->setObjectName("CloseTimer");
  CloseTimer->setInterval(1000);
  CloseTimer->setSingleShot(true);
  CloseTimer->setTimerType(Qt::PreciseTimer);
  storeTimer_ = new QTimer(this);
  storeTimer_->setInterval(300);
  storeTimer_->setSingleShot(true);

  CreatePrintMenu();
  ConnectHandlers();
  // With no control named to start with, the focus starts on the first in the tab order.
  ExitButton->setFocus();

  // The last sheet is in the controls and the printer before FormCreate reads them.
  TagApplication::Handle([this] { RecallSheet(); });
  // An error skips the later steps of FormCreate; the window opens all the same.
  TagApplication::Handle([this] { FormCreate(); });
  TagApplication::Handle([this] { ShowStatusLine(); });
  // A remembered printer that has gone is said before any sheet, with the one in its place.
  TagApplication::Handle([this] {
    if (gonePrinter_.isEmpty()) return;
    const auto inUse = seams_.printerInUse ? seams_.printerInUse() : std::nullopt;
    seams_.messageBox(
        nullptr,
        WindowTexts::RememberedPrinterGone(gonePrinter_, inUse ? inUse->printer : QString()),
        TForm1Seams::BoxKind::Warning);
  });
  // With no printer set up, every sheet goes into a PDF file: say so, and where, before the
  // window opens.
  TagApplication::Handle([this] {
    const QString folder = seams_.noPrinterFolder ? seams_.noPrinterFolder() : QString();
    if (!folder.isEmpty())
      seams_.messageBox(nullptr, WindowTexts::NoPrinterNotice(folder),
                        TForm1Seams::BoxKind::Information);
  });
}

TForm1::~TForm1() {
  if (storeTimer_->isActive()) StoreSheetNow();
}

void TForm1::ConnectHandlers() {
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
  connect(PrintAction, &QAction::triggered, this, handled(&TForm1::PrintButtonClick));
  connect(PreviewAction, &QAction::triggered, this, handled(&TForm1::PreviewSheet));
  connect(SavePdfAction, &QAction::triggered, this, handled(&TForm1::SaveSheetAsPdf));
  connect(SaveCutFileAction, &QAction::triggered, this, handled(&TForm1::SaveSheetForCutting));
  connect(CheckScaleAction, &QAction::triggered, this, handled(&TForm1::CheckPrinterScale));
  connect(StartAfreshAction, &QAction::triggered, this, handled(&TForm1::StartAfresh));

  // Every choice the window remembers is stored once it is made.
  connect(storeTimer_, &QTimer::timeout, this, handled(&TForm1::StoreSheetNow));
  connect(WUpDown, &UpDown::Click, this, handled(&TForm1::Remember));
  connect(HUpDown, &UpDown::Click, this, handled(&TForm1::Remember));
  connect(HoleCB1, &QCheckBox::toggled, this, handled(&TForm1::Remember));
  for (int i = 0; i < TypeRadioGroup->Count(); ++i)
    connect(TypeRadioGroup->Item(i), &QRadioButton::toggled, this, [this](bool selected) {
      if (!selected) return;
      TagApplication::Handle([this] { Remember(); });
      // The tags inside the marks depend on the kind.
      TagApplication::Handle([this] { ShowStatusLine(); });
    });
  connect(wordsAction_, &QAction::triggered, this, handled(&TForm1::EditWords));
  connect(marksAction_, &QAction::triggered, this, handled(&TForm1::EditMarks));
  connect(fillAction_, &QAction::triggered, this, handled(&TForm1::EditFill));
  connect(savePngAction_, &QAction::triggered, this, handled(&TForm1::SaveSheetAsPng));

  // Enter presses the focused push button, as Space does; the size boxes take the size keys.
  for (QWidget* w :
       std::initializer_list<QWidget*>{ExitButton, PrintButton, PrinterSetupButton, ContinueButton,
                                       SelectPrintColorButton, WEdit, HEdit})
    w->installEventFilter(this);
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
  // The arrow beside Print takes no focus: its menu opens from Print by the keys that open a
  // button's menu or a context menu on every desktop.
  if (watched == PrintButton && ((key->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
                                 (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
                                 (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier))) {
    // Opened from the keyboard, the menu starts on its first entry, as a menu bar's does. It
    // runs its own loop until it closes; a key pressed meanwhile goes to it.
    QMenu* menu = PrintMenuButton->menu();
    QTimer::singleShot(0, menu, [menu] {
      if (menu->isVisible() && menu->activeAction() == nullptr)
        menu->setActiveAction(menu->actions().value(0));
    });
    PrintMenuButton->showMenu();
    return true;
  }
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button != nullptr && modifiers == Qt::NoModifier && !key->isAutoRepeat() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    button->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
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
  RefreshPrinterMetrics(*seams_.printer, Metrics);
  UpdateTagCounts();
  ShowPromotion();
}

void TForm1::UpdateTagCounts() {
  const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
  TagCounts counts = CountTags(tag, Metrics);
  // With marks, the grid inside them; marks the printer cannot print leave no grid, which
  // Print then refuses with why.
  if (marks_.On() || fill_.BleedDots(Metrics.DpiX) > 0) {
    counts = {0, 0};
    try {
      const SheetLayout layout = MarkedLayout(marks_);
      counts = {layout.Across(), layout.Down()};
    } catch (const std::runtime_error&) {
    }
  }
  TagsAcrossEdit->setText(QString::fromStdString(TagsAcrossText(counts.Across)));
  TagsDownEdit->setText(QString::fromStdString(TagsDownText(counts.Down)));
  ShowStatusLine();
}

SheetLayout TForm1::MarkedLayout(const MarkSettings& marks,
                                 const std::optional<FillSettings>& fill) const {
  const TagKindInfo* kind = FindKind(TypeRadioGroup->ItemIndex());
  SheetSettings settings = MakeSheetSettings(kind ? kind->index : 0, WUpDown->Position(),
                                             HUpDown->Position(), Metrics, [] { return true; });
  settings.marks = marks;
  settings.fill = fill.value_or(fill_);
  return LayOutSheet(kind ? *kind : TagKinds().front(), settings, Metrics,
                     seams_.printer->Placement());
}

void TForm1::ExitButtonClick() {
  close();
}

void TForm1::PrintButtonClick() {
  const int kind = TypeRadioGroup->ItemIndex();
  // No kind selected: no printing screen, no sheet.
  if (FindKind(kind) == nullptr) return;
  PrintKind(kind);
}

void TForm1::CreatePrintMenu() {
  auto* menu = new QMenu(PrintMenuButton);
  menu->setObjectName("PrintMenu");
  menu->addActions({PrintAction, PreviewAction});
  menu->addSeparator();
  menu->addActions({SavePdfAction, SaveCutFileAction});
  savePngAction_ = menu->addAction(WindowTexts::SavePngEntry());
  savePngAction_->setObjectName("SavePngAction");
  savePngAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  menu->addSeparator();
  wordsAction_ = menu->addAction(WindowTexts::WordsMenuEntry());
  wordsAction_->setObjectName("WordsAction");
  wordsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  marksAction_ = menu->addAction(WindowTexts::MarksMenuEntry());
  marksAction_->setObjectName("MarksAction");
  marksAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  fillAction_ = menu->addAction(WindowTexts::FillMenuEntry());
  fillAction_->setObjectName("FillAction");
  fillAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  menu->addSeparator();
  menu->addAction(CheckScaleAction);
  StartAfreshAction = menu->addAction(WindowTexts::StartAfresh());
  StartAfreshAction->setObjectName("StartAfreshAction");
  StartAfreshAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  PrintMenuButton->setMenu(menu);
  // The arrow takes no focus, so every entry has a key that works anywhere in the window
  // without the menu open; the menu shows it beside the entry.
  addActions({PrintAction, PreviewAction, SavePdfAction, SaveCutFileAction, savePngAction_,
              wordsAction_, marksAction_, fillAction_, CheckScaleAction, StartAfreshAction});
}

SheetSettings TForm1::CurrentSettings(int kindIndex) {
  // Read for every cell: while the document is open the window takes clicks.
  SheetSettings settings = MakeSheetSettings(kindIndex, WUpDown->Position(), HUpDown->Position(),
                                             Metrics, [this] { return HoleCB1->isChecked(); });
  // The log copies the texts as the window shows them.
  settings.widthText = WEdit->text().toStdString();
  settings.lengthText = HEdit->text().toStdString();
  settings.acrossText = TagsAcrossEdit->text().toStdString();
  settings.downText = TagsDownEdit->text().toStdString();
  settings.words = words_;
  settings.marks = marks_;
  settings.fill = fill_;
  return settings;
}

void TForm1::RefuseWhereNoTagFits(const QString& nothingDone) const {
  // The counts the window shows: the sheet the user sees is the one refused.
  std::string noFit = NoTagFits(WUpDown->Position(), HUpDown->Position(), Metrics);
  if (noFit.empty() && (marks_.On() || fill_.BleedDots(Metrics.DpiX) > 0)) {
    // Marks the printer cannot print, or no cell clear inside them.
    try {
      const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
      const SheetLayout layout = MarkedLayout(marks_);
      noFit = NoTagFitsInsideMarks(layout, WUpDown->Position(), HUpDown->Position(), tag, Metrics);
      if (noFit.empty())
        noFit = NoTagFitsWithBleed(layout, WUpDown->Position(), HUpDown->Position(), tag, fill_,
                                   Metrics);
    } catch (const std::runtime_error& e) {
      noFit = e.what();
    }
  }
  if (!noFit.empty())
    throw std::runtime_error((QString::fromStdString(noFit) + ' ' + nothingDone).toStdString());
}

void TForm1::PrintKind(int kindIndex) {
  // A sheet without one tag would be blank card reported as printed: refuse it before the
  // printing screen, the printer and the log.
  RefuseWhereNoTagFits(WindowTexts::NothingPrinted());
  // So is one whose words do not fit: the printing screen would wait for a sheet that never
  // comes.
  if (words_.Any()) {
    WordsSheet sheet;
    sheet.kind = &SelectedKind(kindIndex);
    sheet.width = WUpDown->Position();
    sheet.length = HUpDown->Position();
    sheet.metrics = Metrics;
    sheet.hole = HoleCB1->isChecked();
    if (const QString why = WordsThatDoNotFit(sheet, words_); !why.isEmpty())
      throw std::runtime_error((why + ' ' + WindowTexts::NothingPrinted()).toStdString());
  }
  if (!ConfirmListAgain(kindIndex)) return;
  // A sheet the user would rather not send to a paused printer: nothing changes.
  if (seams_.confirmSheet && !RunModal([&] { return seams_.confirmSheet(this); })) return;
  EnterPrintingScreen();
  const SheetSettings settings = CurrentSettings(kindIndex);

  // Errors go on to the application's handler; the window stays on the printing screen.
  SheetOutcome outcome;
  while ((outcome = PrintSheetOrChooseFolder(settings)) == SheetOutcome::Again) {
  }
  if (outcome == SheetOutcome::NotMade) return;
  printedList_ = words_;

  // A sheet that went into a file leaves nothing to look at on paper: say where it is.
  const QString file = seams_.sheetFile ? seams_.sheetFile() : QString();
  if (!file.isEmpty()) {
    RunModal([&] {
      seams_.messageBox(this, WindowTexts::SheetSavedNotice(file),
                        TForm1Seams::BoxKind::Information);
    });
  }
}

bool TForm1::ConfirmListAgain(int kindIndex) {
  if (!printedList_ || *printedList_ != words_ || words_.everyTag || !seams_.askYesNo) return true;
  int sheets = 1;
  try {
    const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
    const TagKindInfo& kind = SelectedKind(kindIndex);
    SheetSettings settings = MakeSheetSettings(kind.index, WUpDown->Position(), HUpDown->Position(),
                                               Metrics, [] { return true; });
    settings.marks = marks_;
    const SheetLayout layout = LayOutSheet(kind, settings, Metrics, seams_.printer->Placement());
    sheets = PagesFor(words_, layout.Tags(tag.Wd, tag.Ld));
  } catch (const std::runtime_error&) {
    return true;  // the sheet's own refusal says what is wrong
  }
  // One sheet of names again costs one sheet of card; a whole list is worth a question.
  if (sheets < 2) return true;
  return RunModal([&] {
    return seams_.askYesNo(
        this, WindowTexts::PrintListAgain(static_cast<int>(words_.tags.size()), sheets));
  });
}

TForm1::SheetOutcome TForm1::PrintSheetOrChooseFolder(const SheetSettings& settings) {
  try {
    PrintSheet(*seams_.printer, Metrics, settings, Hole);
    return SheetOutcome::Made;
  } catch (const std::exception& e) {
    // With no printer set up the sheet is a file in the sheets' folder. When that file could
    // not be made (a folder that takes no files), another folder is offered and the sheet
    // goes there; anything else, and a sheet made but not logged, is an ordinary error.
    const QString folder = seams_.noPrinterFolder ? seams_.noPrinterFolder() : QString();
    const QString file = seams_.sheetFile ? seams_.sheetFile() : QString();
    if (folder.isEmpty() || !seams_.chooseSheetFolder || file.isEmpty() || QFileInfo::exists(file))
      throw;
    const QString why = QString::fromLocal8Bit(e.what());
    // Declined: the question has said what went wrong, and the sheet is not made.
    if (!RunModal([&] { return seams_.chooseSheetFolder(this, why); }))
      return SheetOutcome::NotMade;
    RememberPrinter();
    return SheetOutcome::Again;
  }
}

std::function<void(PrinterDevice&)> TForm1::SelectedSheetJob(bool withWords) {
  // The same kind that Print would take; with none selected there is no sheet.
  if (FindKind(TypeRadioGroup->ItemIndex()) == nullptr) return {};
  SheetSettings settings = CurrentSettings(TypeRadioGroup->ItemIndex());
  if (!withWords) settings.words = SheetWords();
  return [this, settings = std::move(settings)](PrinterDevice& device) {
    // The job's own copies: a preview or a file changes nothing the next sheet reads.
    PrinterMetrics metrics = Metrics;
    HoleBox hole;
    RunSheetJob(device, metrics, settings, hole);
  };
}

void TForm1::PreviewSheet() {
  const auto job = SelectedSheetJob();
  if (!job || !seams_.previewSheet) return;
  RefuseWhereNoTagFits(WindowTexts::NothingPreviewed());
  // Print in the preview is the window's Print, once the preview has closed.
  if (RunModal([&] { return seams_.previewSheet(this, job); })) PrintButtonClick();
}

void TForm1::SaveSheetAsPdf() {
  SaveSheet(TForm1Seams::SaveAs::Pdf);
}

void TForm1::SaveSheetForCutting() {
  SaveSheet(TForm1Seams::SaveAs::CutFile);
}

void TForm1::SaveSheetAsPng() {
  SaveSheet(TForm1Seams::SaveAs::Png);
}

void TForm1::SaveSheet(TForm1Seams::SaveAs what) {
  // A cut file takes the outlines alone: a cutting machine would cut the letters out.
  const bool wordsLeftOut = what == TForm1Seams::SaveAs::CutFile && words_.Any();
  const auto job = SelectedSheetJob(!wordsLeftOut);
  if (!job || !seams_.saveSheet) return;
  RefuseWhereNoTagFits(WindowTexts::NothingSaved());
  const QString file = RunModal([&] { return seams_.saveSheet(this, what, job); });
  if (file.isEmpty()) return;  // cancelled
  remembered_.printer.saveFolder = QFileInfo(file).absolutePath();
  Remember();
  // Where the file went, as Print says where a sheet in a file went.
  RunModal([&] {
    seams_.messageBox(
        this,
        what == TForm1Seams::SaveAs::Pdf ? WindowTexts::SheetSavedNotice(file)
        : what == TForm1Seams::SaveAs::Png
            ? WindowTexts::PngSavedNotice(file)
            : WindowTexts::CutFileSavedNotice(file) +
                  (wordsLeftOut ? "\n" + WindowTexts::CutFileWithoutWords() : QString()),
        TForm1Seams::BoxKind::Information);
  });
}

void TForm1::CheckPrinterScale() {
  if (!seams_.printCalibrationSheet || !seams_.correctionDialog) return;
  // With no printer set up the sheet is a PDF file, and there is no printer to correct: the
  // file, printed at actual size, still shows what that way to paper does to the scale.
  if (seams_.noPrinterFolder && !seams_.noPrinterFolder().isEmpty()) {
    const QString file = seams_.printCalibrationSheet(this);
    RunModal([&] {
      seams_.messageBox(this, WindowTexts::CalibrationSavedNotice(file),
                        TForm1Seams::BoxKind::Information);
    });
    return;
  }
  // Printing the sheet and typing what was measured on it are steps of their own: opening the
  // dialog again to mend a typing mistake prints nothing. No printing screen either way.
  RunModal([&] {
    seams_.correctionDialog(this, [this](QWidget* owner) {
      // A sheet to measure is a sheet like any other for a paused printer: it would wait there.
      if (seams_.confirmSheet && !seams_.confirmSheet(owner)) return false;
      seams_.printCalibrationSheet(owner);
      return true;
    });
  });
  ShowStatusLine();
}

void TForm1::ShowStatusLine() {
  QStringList parts;
  const auto inUse = seams_.printerInUse ? seams_.printerInUse() : std::nullopt;
  if (inUse) {
    parts << WindowTexts::PrintsOn(inUse->printer, inUse->paper, inUse->landscape, inUse->copies) +
                 ", " + WindowTexts::PenColour(colorDialogColor_);
  }
  if (marks_.On()) {
    // Marks the printer cannot print hold no tag; Print says why.
    int tags = 0;
    try {
      const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
      tags = MarkedLayout(marks_).Tags(tag.Wd, tag.Ld);
    } catch (const std::runtime_error&) {
    }
    parts << WindowTexts::MarksHold(marks_.layout == MarksLayout::Four, tags);
  }
  const QString corrected = seams_.correctionInUse ? seams_.correctionInUse() : QString();
  // A remembered picture gone at the start, until the fill is chosen again.
  if (!fillNotice_.isEmpty()) parts << fillNotice_;
  if (!corrected.isEmpty()) parts << corrected;
  QLabel* panel = StatusBar1->Panel(0);
  const QString line =
      parts.isEmpty() ? WindowTexts::OwnershipNotice() : parts.join(WindowTexts::StatusSeparator());
  // The panel keeps its width: a line longer than it ends in an ellipsis, and the whole of it
  // is the panel's tip and what a screen reader reads.
  const int room = panel->contentsRect().width() - 2 * panel->margin() - 4;
  panel->setText(QFontMetrics(panel->font()).elidedText(line, Qt::ElideRight, room));
  panel->setToolTip(parts.size() > 0 ? parts.join('\n') : QString());
  panel->setAccessibleName(line);
}

WordsSheet TForm1::ShownSheet() const {
  WordsSheet sheet;
  sheet.kind = FindKind(TypeRadioGroup->ItemIndex());
  if (sheet.kind == nullptr) sheet.kind = &TagKinds().front();
  sheet.width = WUpDown->Position();
  sheet.length = HUpDown->Position();
  sheet.metrics = Metrics;
  sheet.pen = colorDialogColor_;
  sheet.hole = HoleCB1->isChecked();
  sheet.fill = fill_;
  return sheet;
}

void TForm1::EditWords() {
  const WordsSheet sheet = ShownSheet();
  WordsDialog dialog(
      words_, sheet,
      [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, WindowTexts::WordsDialogTitle(), QString(),
                                            WindowTexts::ListFilter());
      },
      this);
  if (RunModal([&] { return dialog.exec(); }) == QDialog::Accepted) words_ = dialog.Words();
}

void TForm1::EditMarks() {
  // What a sheet of the size shown holds with the marks as the dialog stands.
  const auto describe = [this](const MarkSettings& marks) {
    try {
      const SheetLayout layout = MarkedLayout(marks);
      const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
      const std::string noFit =
          NoTagFitsInsideMarks(layout, WUpDown->Position(), HUpDown->Position(), tag, Metrics);
      if (!noFit.empty()) return QString::fromStdString(noFit);
      return WindowTexts::SheetHolds(layout.Tags(tag.Wd, tag.Ld), layout.Across(), layout.Down(),
                                     marks.On());
    } catch (const std::runtime_error& e) {
      return QString::fromStdString(e.what());
    }
  };
  MarksDialog dialog(marks_, describe, this);
  if (RunModal([&] { return dialog.exec(); }) != QDialog::Accepted) return;
  if (const std::optional<MarkSettings> marks = dialog.Marks()) marks_ = *marks;
  UpdateTagCounts();
  Remember();
}

void TForm1::EditFill() {
  // What a sheet of the size shown holds with the fill as the dialog stands.
  const auto describe = [this](const FillSettings& fill) {
    try {
      const SheetLayout layout = MarkedLayout(marks_, fill);
      const TagDots tag = ConvertTagSize(WUpDown->Position(), HUpDown->Position(), Metrics);
      const int tags = layout.Tags(tag.Wd, tag.Ld);
      if (const std::string noFit = NoTagFitsWithBleed(layout, WUpDown->Position(),
                                                       HUpDown->Position(), tag, fill, Metrics);
          !noFit.empty())
        return QString::fromStdString(noFit);
      return WindowTexts::FilledSheetHolds(tags, layout.Across(), layout.Down(),
                                           fill.BleedDots(Metrics.DpiX) > 0);
    } catch (const std::runtime_error& e) {
      return QString::fromStdString(e.what());
    }
  };
  const WordsSheet sheet = ShownSheet();
  const auto drawTag = [this, sheet](const FillSettings& fill) {
    WordsSheet filled = sheet;
    filled.fill = fill;
    return DrawOneTag(filled, words_);
  };
  const auto openPicture = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(
        owner, WindowTexts::FillDialogTitle(), QString(),
        QStringLiteral("PNG, JPEG or SVG (*.png *.jpg *.jpeg *.svg)"));
  };
  FillDialog dialog(fill_, describe, drawTag, openPicture, this);
  if (RunModal([&] { return dialog.exec(); }) != QDialog::Accepted) return;
  if (const std::optional<FillSettings> fill = dialog.Fill()) fill_ = *fill;
  if (!fillNotice_.isEmpty()) {
    fillNotice_.clear();
    ShowStatusLine();
  }
  UpdateTagCounts();
  Remember();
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
  const auto noPrinterFolder = [&] {
    return seams_.noPrinterFolder ? seams_.noPrinterFolder() : QString();
  };
  const QString before = noPrinterFolder();
  RunModal([&] { seams_.printerSetupDialog(this); });
  // The last printer has gone since the start: the sheets go into PDF files from now on,
  // which the user hears as at the start.
  const QString folder = noPrinterFolder();
  if (!folder.isEmpty() && before.isEmpty())
    RunModal([&] {
      seams_.messageBox(this, WindowTexts::NoPrinterNotice(folder),
                        TForm1Seams::BoxKind::Information);
    });
  RememberPrinter();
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
  Remember();
  ShowStatusLine();
}

void TForm1::RecallSheet() {
  if (seams_.memory == nullptr) return;
  remembered_ = RecallLastSheet(*seams_.memory);
  ShowSheet(remembered_);
  if (seams_.restorePrinterChoice) gonePrinter_ = seams_.restorePrinterChoice(remembered_.printer);
}

void TForm1::ShowSheet(const LastSheet& sheet) {
  const QScopedValueRollback showing(showingSheet_, true);
  WUpDown->SetPosition(sheet.width);
  HUpDown->SetPosition(sheet.length);
  WEdit->setText(QString::fromStdString(SizeText(WUpDown->Position())));
  HEdit->setText(QString::fromStdString(SizeText(HUpDown->Position())));
  TypeRadioGroup->SetItemIndex(sheet.kind);
  HoleCB1->setChecked(sheet.hole);
  marks_ = sheet.marks;
  fill_ = sheet.fill;
  // A picture that has gone or cannot be read since it was chosen: no fill, said in the status
  // bar rather than in a box at the start.
  fillNotice_.clear();
  if (fill_.kind == FillKind::Picture) {
    try {
      ReadPicture(QString::fromStdString(fill_.picture));
    } catch (const std::exception& e) {
      fillNotice_ = WindowTexts::PictureGoneNotice(QString::fromUtf8(e.what()));
      fill_.kind = FillKind::None;
      fill_.picture.clear();
    }
  }
  // The pen is the printer's: it is told only of a colour other than the one it has.
  if (sheet.color != colorDialogColor_) {
    colorDialogColor_ = sheet.color;
    seams_.setPenColor(sheet.color);
  }
}

void TForm1::Remember() {
  if (seams_.memory == nullptr || showingSheet_) return;
  // No kind selected keeps the kind remembered last.
  if (FindKind(TypeRadioGroup->ItemIndex()) != nullptr)
    remembered_.kind = TypeRadioGroup->ItemIndex();
  remembered_.width = WUpDown->Position();
  remembered_.length = HUpDown->Position();
  remembered_.hole = HoleCB1->isChecked();
  remembered_.color = colorDialogColor_;
  remembered_.marks = marks_;
  remembered_.fill = fill_;
  storeTimer_->start();
}

void TForm1::RememberPrinter() {
  if (seams_.memory == nullptr) return;
  // While no printer could be taken (a spooler that does not answer), the printer
  // remembered stays, for the next start.
  const std::optional<PrinterChoice> choice =
      seams_.printerChoice ? seams_.printerChoice() : std::nullopt;
  if (choice) {
    const QString saveFolder = remembered_.printer.saveFolder;
    remembered_.printer = *choice;
    remembered_.printer.saveFolder = saveFolder;
  }
  Remember();
}

void TForm1::StoreSheetNow() {
  storeTimer_->stop();
  if (seams_.memory != nullptr) StoreLastSheet(*seams_.memory, remembered_);
}

void TForm1::StartAfresh() {
  storeTimer_->stop();
  const QString unforgotten = seams_.memory != nullptr ? seams_.memory->Forget() : QString();
  remembered_ = LastSheet{};
  ShowSheet(remembered_);
  // The words are the start's too: none.
  words_ = SheetWords();
  printedList_.reset();
  if (seams_.restorePrinterChoice) seams_.restorePrinterChoice(remembered_.printer);
  RefreshPrinterMetrics(*seams_.printer, Metrics);
  // The printer may have changed back to the system's: the status line says which, and
  // whether that one is corrected.
  UpdateTagCounts();
  if (!unforgotten.isEmpty()) throw std::runtime_error(unforgotten.toStdString());
}

void TForm1::ShowPromotion() {
  AdRE->clear();
  AdRE->setGeometry(0, 0, width(), ContinueButton->y());
  const QFont font = PanelFont();
  AdRE->setFont(font);

  const WindowTexts::Promotion message = WindowTexts::PromotionMessage(seams_.drawMessage());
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
  // A screen reader reads the message where the focus lands on the printing screen: on the
  // panel itself, or on Continue, which takes the focus when the screen shows.
  const QString spoken = message.lines.join(QLatin1Char(' ')).simplified();
  AdRE->setAccessibleDescription(spoken);
  ContinueButton->setAccessibleDescription(spoken);
}

QList<QWidget*> TForm1::CoveredControls() const {
  return {Image1,         ExitButton,  PrintButton, PrintMenuButton,
          StaticText1,    StaticText2, WEdit,       WUpDown,
          StaticText3,    HEdit,       HUpDown,     PrinterSetupButton,
          TagsAcrossEdit, TagsDownEdit};
}

void TForm1::SetSheetActionsEnabled(bool enabled) {
  // Every entry of the menu starts a sheet or changes the sheet the panel covers.
  for (QAction* action : PrintMenuButton->menu()->actions())
    if (!action->isSeparator()) action->setEnabled(enabled);
}

void TForm1::EnterPrintingScreen() {
  ContinueButton->show();
  TypeRadioGroup->hide();
  InfoRichEdit->hide();
  SelectPrintColorButton->hide();
  HoleCB1->hide();
  ShowPromotion();
  AdRE->show();
  // Continue takes the focus before the controls under the panel go, so that the focus
  // never passes through them: Enter now means Continue, never a second sheet or Exit.
  ContinueButton->setFocus(Qt::OtherFocusReason);
  // The controls under the panel cannot be seen, so they take no keys, no Tab and no
  // screen reader's attention; neither do the Print menu's keys, which would start another
  // sheet on top of this one or change the sheet under the panel.
  for (QWidget* covered : CoveredControls()) covered->hide();
  SetSheetActionsEnabled(false);
  // The sheet is printed inside this same click: paint the message now, not after it.
  AdRE->repaint();
}

void TForm1::ContinueButtonClick() {
  for (QWidget* covered : CoveredControls()) covered->show();
  SetSheetActionsEnabled(true);
  AdRE->hide();
  InfoRichEdit->show();
  ContinueButton->hide();
  TypeRadioGroup->show();
  HoleCB1->show();
  SelectPrintColorButton->show();
  // The button that hid itself had the focus: it goes where the next sheet starts.
  PrintButton->setFocus(Qt::OtherFocusReason);
  // A key pressed twice, fast, would print the whole sheet again from there.
  if (keyPause_ == nullptr) keyPause_ = new KeyPause(this, [this] { return NowMs(); });
  static_cast<KeyPause*>(keyPause_)->PauseUntil(NowMs() + 1000);
}

qint64 TForm1::NowMs() const {
  if (seams_.clockMs) return seams_.clockMs();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

void TForm1::FormActivate() {
  const QString path = LowerAsciiLetters(seams_.executablePath());
  if (!IsBannedRunLocation(path)) return;
  // The window closes a second after the latest warning is closed, never under an open one.
  CloseTimer->stop();
  RunModal([&] {
    seams_.messageBox(this, WindowTexts::RunLocationWarning(path), TForm1Seams::BoxKind::Warning);
  });
  CloseTimer->start();
}

void TForm1::CloseTimerTimer() {
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A change made just before closing is stored all the same.
  if (storeTimer_->isActive()) TagApplication::Handle([this] { StoreSheetNow(); });
  QWidget::closeEvent(event);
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
