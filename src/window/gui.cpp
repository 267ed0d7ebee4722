#include "gui.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

#include "application.h"
#include "message_dialog.h"
#include "output/file_names.h"
#include "output/formats.h"
#include "output/papers.h"
#include "printer/calibration_print.h"
#include "printer/corrections.h"
#include "printer/preview_device.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"
#include "texts.h"
#include "window/correction_dialog.h"

namespace tagprint {

namespace {

WindowTexts::QueueActivity Activity(QueueState::Printer printer) {
  switch (printer) {
    case QueueState::Printer::Processing:
      return WindowTexts::QueueActivity::Printing;
    case QueueState::Printer::Stopped:
      return WindowTexts::QueueActivity::Paused;
    default:
      return WindowTexts::QueueActivity::Ready;
  }
}

QString WithoutFullStop(QString text) {
  while (text.endsWith('.')) text.chop(1);
  return text;
}

// Printer Setup: printer, paper size, copies and orientation, all on the one dialog the user
// sees. Nothing else is offered: options such as pages per sheet or scaling would change the
// size of every tag.
void ShowPrinterSetup(SheetPrinter& printer, QWidget* owner) {
  // The list of printers comes from the spooler, which must answer first. It is asked afresh
  // each time, so a queue removed or set up while the program runs shows here.
  const QString down = SpoolerUnreachable();
  if (!down.isEmpty() && !printer.NoPrinterSetUp())
    throw std::runtime_error(WindowTexts::PrintersUnlisted(down).toStdString());
  const QStringList queues = down.isEmpty() ? QueueDevice::QueueNames() : QStringList();
  // What stands between the user and the printer in use, said above the list.
  QString note;
  if (down.isEmpty() && queues.isEmpty() && !printer.NoPrinterSetUp()) {
    // No queue is left: the sheets go into PDF files, as on a machine with no printer, unless
    // the user's default still names a queue.
    try {
      printer.UseSystemPrinter();
    } catch (const std::exception& e) {
      note = QString::fromLocal8Bit(e.what());
    }
  } else if (!printer.HasPicked()) {
    try {
      printer.UseSystemPrinter();
    } catch (const std::exception& e) {
      note = QString::fromLocal8Bit(e.what());
    }
  }
  const bool onQueue = printer.HasPicked() && !printer.IsPdfOutput();
  const QString inUse = onQueue ? QString::fromStdString(printer.PrinterName()) : QString();
  if (onQueue && !queues.contains(inUse)) note = WindowTexts::PrinterGone(inUse);
  const QPageLayout current = printer.HasPicked() ? printer.PageLayout() : DefaultPage();

  QDialog dialog(owner);
  dialog.setWindowTitle(WindowTexts::DialogTitle(WindowTexts::Dialog::PrinterSetup));
  auto* form = new QFormLayout;
  auto* queueBox = new QComboBox;
  queueBox->setObjectName("PrinterBox");
  queueBox->setPlaceholderText(WindowTexts::ChoosePrinter());
  if (printer.IsPdfOutput())
    queueBox->addItem(WindowTexts::PdfFileEntry(queues.isEmpty()), QString());
  for (const QString& name : queues) queueBox->addItem(name, name);
  // The printer in use; none when it has gone or none could be taken: the user chooses.
  queueBox->setCurrentIndex(onQueue ? queueBox->findData(inUse) : (printer.IsPdfOutput() ? 0 : -1));
  auto* status = new QLabel;
  status->setObjectName("PrinterStatus");
  status->setWordWrap(true);
  auto* paperBox = new QComboBox;
  paperBox->setObjectName("PaperBox");
  auto* copiesBox = new QSpinBox;
  copiesBox->setObjectName("CopiesBox");
  copiesBox->setRange(1, 999);
  copiesBox->setValue(onQueue ? printer.Copies() : 1);
  auto* portrait = new QRadioButton(WindowTexts::tr("Portrait"));
  portrait->setObjectName("PortraitButton");
  auto* landscape = new QRadioButton(WindowTexts::tr("Landscape"));
  landscape->setObjectName("LandscapeButton");
  (current.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
  auto* orientation = new QHBoxLayout;
  orientation->addWidget(portrait);
  orientation->addWidget(landscape);
  form->addRow(WindowTexts::tr("Printer:"), queueBox);
  form->addRow(WindowTexts::tr("Status:"), status);
  form->addRow(WindowTexts::tr("Paper size:"), paperBox);
  form->addRow(WindowTexts::tr("Copies:"), copiesBox);
  form->addRow(WindowTexts::tr("Orientation:"), orientation);

  // The papers and the state of the chosen printer, the current paper selected where it has
  // it.
  QList<QPageSize> papers;  // as listed in paperBox
  const auto fillPapers = [&, paperBox, status](const QString& queue) {
    const QString selected =
        paperBox->count() > 0 ? paperBox->currentData().toString() : current.pageSize().key();
    papers.clear();
    if (!queue.isEmpty()) papers = QueueDevice::QueuePapers(queue);
    if (papers.isEmpty()) {
      for (const Paper& paper : Papers()) papers << QPageSize(paper.id);
    }
    paperBox->clear();
    for (const QPageSize& paper : papers)
      paperBox->addItem(QueueDevice::PaperName(paper), paper.key());
    int index = paperBox->findData(selected);
    if (index < 0 && !queue.isEmpty())
      index = paperBox->findData(QueueDevice::QueueDefaultPaper(queue).key());
    paperBox->setCurrentIndex(std::max(0, index));
    copiesBox->setEnabled(!queue.isEmpty());
    status->clear();
    if (!queue.isEmpty()) {
      const QueueState state = QueueDevice::StateOf(queue);
      status->setText(state.known < 0 ? WithoutFullStop(state.down)
                                      : WindowTexts::QueueStatus(Activity(state.printer),
                                                                 state.accepting, state.reason));
    }
  };
  fillPapers(queueBox->currentData().toString());
  QObject::connect(queueBox, &QComboBox::currentIndexChanged,
                   [&] { fillPapers(queueBox->currentData().toString()); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  if (!note.isEmpty()) {
    auto* noteLabel = new QLabel(note);
    noteLabel->setObjectName("PrinterNote");
    noteLabel->setWordWrap(true);
    layout->addWidget(noteLabel);
  }
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return;
  // Nothing chosen (the printer in use has gone): everything stays as it was.
  if (queueBox->currentIndex() < 0) return;

  const QString queue = queueBox->currentData().toString();
  if (!queue.isEmpty() && queue != inUse) printer.UseQueue(queue);
  if (paperBox->currentIndex() >= 0) printer.SetPaper(papers.at(paperBox->currentIndex()));
  printer.SetOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.SetCopies(copiesBox->value());
  printer.PrinterChanged();
}

// Before a sheet goes to a paused queue, where it would wait unseen: says so, with the
// spooler's reason, and asks whether to send it anyway. A queue that refuses jobs is not
// asked about: the spooler's refusal says why.
bool ConfirmSheet(SheetPrinter& printer, QWidget* owner) {
  if (!printer.HasPicked() || printer.IsPdfOutput()) return true;
  const QString queue = QString::fromStdString(printer.PrinterName());
  const QueueState state = QueueDevice::StateOf(queue);
  if (state.known != 1 || state.printer != QueueState::Printer::Stopped || !state.accepting)
    return true;  // the sheet's own request says what is wrong, if anything
  MessageDialog box(MessageDialog::Kind::Question,
                    WindowTexts::PausedQueueQuestion(queue, WithoutFullStop(state.reason)),
                    QDialogButtonBox::Yes | QDialogButtonBox::No, owner);
  box.setObjectName("PausedQueueQuestion");
  box.SetDefaultButton(QDialogButtonBox::No);
  return box.exec() == QDialog::Accepted;
}

// A press of Enter or Return, with no modifier but the keypad's, not repeated.
bool IsEnterPress(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter in the colour dialog takes the colour the keyboard is on. Its grids of colours move a
// focus mark with the arrow keys but take a colour only on Space or a click, and Enter goes
// on to OK, which would return the colour taken before. So Enter on a grid first does what
// Space does there.
class EnterTakesFocusedColour : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsEnterPress(event)) return false;
    // The dialog's own focus: the control the keys go to, even before the platform has
    // made the dialog the active window.
    QWidget* focus = static_cast<QWidget*>(watched)->focusWidget();
    // Buttons and the number and name boxes take Enter as they are.
    if (focus == nullptr || focus == watched || qobject_cast<QAbstractButton*>(focus) ||
        qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
      return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focus, &press);
    QCoreApplication::sendEvent(focus, &release);
    return false;  // and on to OK
  }
};

// Enter presses the focused button it watches, as Space does.
class EnterClicksButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !IsEnterPress(event)) return false;
    button->click();
    return true;
  }
};

std::optional<QColor> AskColour(QWidget* owner, const QColor& preset) {
  QColorDialog dialog(preset, owner);
  EnterTakesFocusedColour enter;
  dialog.installEventFilter(&enter);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;  // cancelled
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

void ShowMessage(QWidget* owner, const QString& text, TForm1Seams::BoxKind kind) {
  // The text's lines may end in CR LF; the box breaks lines at the LF alone.
  QString shown = text;
  shown.replace("\r\n", "\n");
  TagApplication::ShowBox(kind == TForm1Seams::BoxKind::Warning ? MessageDialog::Kind::Warning
                                                                : MessageDialog::Kind::Information,
                          shown, owner);
}

// With no printer set up and a folder that takes no sheets: says why, and asks for another
// folder, which then takes every sheet.
bool ChooseSheetFolder(SheetPrinter& printer, QWidget* owner, const QString& why) {
  MessageDialog box(MessageDialog::Kind::Warning, WindowTexts::SheetFolderRefused(why),
                    QDialogButtonBox::Yes | QDialogButtonBox::No, owner);
  box.SetDefaultButton(QDialogButtonBox::Yes);
  if (box.exec() != QDialog::Accepted) return false;
  const QString folder = QFileDialog::getExistingDirectory(
      owner, WindowTexts::DialogTitle(WindowTexts::Dialog::SheetFolder), QDir::homePath());
  if (folder.isEmpty()) return false;
  printer.UseSheetFolder(folder);
  return true;
}

// Runs the job for the preview's page; an error is shown, not thrown through the dialog.
void PaintPreview(SheetPrinter& printer, QPrinter* page,
                  const std::function<void(PrinterDevice&)>& runJob) {
  try {
    PreviewDevice device(*page, printer.PrinterName(), printer.PenColor(), printer.PrintableArea());
    runJob(device);
  } catch (const std::exception& e) {
    TagApplication::ShowError(QString::fromLocal8Bit(e.what()));
  }
}

// The preview's own size: its whole toolbar and the page at a readable size, within the
// screen.
void SizePreview(QDialog& dialog, const QToolBar& bar) {
  const QScreen* screen = dialog.screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  // Room for the frame and the layout's margins besides the toolbar itself.
  const int width =
      std::min(room.width() - 16, std::max(bar.sizeHint().width() + 40, room.width() * 3 / 5));
  const int height = std::max(std::min(room.height() - 48, room.height() * 9 / 10), 1);
  dialog.resize(width, height);
  QRect placed(0, 0, width, height);
  placed.moveCenter(room.center());
  dialog.move(placed.topLeft());
}

// The sheet as Print would send it, with what one sheet needs: zoom, the whole page, Print
// and Close. Nothing here turns or resizes the page, which follows the printer. Returns
// whether the user chose Print.
bool ShowPreview(SheetPrinter& printer, QWidget* owner,
                 const std::function<void(PrinterDevice&)>& runJob) {
  QDialog dialog(owner);
  dialog.setWindowTitle(WindowTexts::DialogTitle(WindowTexts::Dialog::Preview));
  auto* view = new QPrintPreviewWidget(&printer.PreviewPrinter(), &dialog);
  QObject::connect(view, &QPrintPreviewWidget::paintRequested,
                   [&](QPrinter* page) { PaintPreview(printer, page, runJob); });
  auto* bar = new QToolBar(&dialog);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* enter = new EnterClicksButton(&dialog);
  const auto add = [&](const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key,
                       const std::function<void()>& run) {
    QAction* action = bar->addAction(dialog.style()->standardIcon(icon), text);
    action->setShortcut(key);
    // A toolbar's buttons take no focus of their own; here Tab reaches each of them, and
    // Space or Enter presses it, as in every dialog.
    QWidget* button = bar->widgetForAction(action);
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(enter);
    QObject::connect(action, &QAction::triggered, &dialog, run);
    return action;
  };
  add(WindowTexts::tr("Zoom &in"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn,
      [view] { view->zoomIn(); });
  add(WindowTexts::tr("Zoom &out"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut,
      [view] { view->zoomOut(); });
  add(WindowTexts::tr("&Whole page"), QStyle::SP_TitleBarMaxButton, QKeySequence(),
      [view] { view->fitInView(); });
  bar->addSeparator();
  // Print closes the preview and prints as the window's Print does: printing screen and log.
  add(WindowTexts::tr("&Print"), QStyle::SP_DialogApplyButton, QKeySequence::Print,
      [&dialog] { dialog.accept(); });
  add(WindowTexts::tr("&Close"), QStyle::SP_DialogCloseButton, QKeySequence(),
      [&dialog] { dialog.reject(); });
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(view, 1);
  // The whole page in view, whatever the dialog's size.
  view->fitInView();
  SizePreview(dialog, *bar);
  return dialog.exec() == QDialog::Accepted;
}

// `folder` is that of the last save that succeeded, for the next proposal: a folder where a
// save failed is not offered again.
QString SaveSheetFile(SheetPrinter& printer, QString& folder, QWidget* owner,
                      TForm1Seams::SaveAs what, const std::function<void(PrinterDevice&)>& runJob) {
  if (folder.isEmpty()) {
    // Where sheets go when there is no printer. With no home folder at all the dialog opens in
    // the working folder instead: the person can still pick a place.
    try {
      folder = DocumentsFolder();
    } catch (const std::runtime_error&) {
    }
  }
  const bool cut = what == TForm1Seams::SaveAs::CutFile;
  const bool picture = what == TForm1Seams::SaveAs::Png;
  // The formats this dialog offers, in the table's order; the first is proposed.
  QStringList filters;
  std::vector<const SheetFormat*> offered;
  for (const SheetFormat& format : SheetFormats()) {
    if (format.cutFile != cut || format.picture != picture) continue;
    filters << QString::fromLatin1(format.dialogFilter);
    offered.push_back(&format);
  }
  const auto formatOfFilter = [&](const QString& filter) {
    for (const SheetFormat* f : offered)
      if (filter == QLatin1String(f->dialogFilter)) return f;
    return offered.front();
  };

  QFileDialog dialog(owner, WindowTexts::DialogTitle(cut       ? WindowTexts::Dialog::SaveForCutting
                                                     : picture ? WindowTexts::Dialog::SaveAsPng
                                                               : WindowTexts::Dialog::SaveAsPdf));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.first());
  // A name typed without an ending gets the chosen format's, before the dialog checks
  // whether it would replace a file.
  dialog.setDefaultSuffix(QString::fromLatin1(offered.front()->extension));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(QString::fromLatin1(formatOfFilter(filter)->extension));
  });
  dialog.setDirectory(folder);
  // The names of the sheets saved when there is no printer.
  dialog.selectFile(
      QFileInfo(FreshSheetPath(folder, QString::fromLatin1(offered.front()->extension)))
          .fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString file = dialog.selectedFiles().first();
  // The name's ending decides among the formats offered; without one, the filter chosen.
  const SheetFormat* format = FormatOfFileName(file);
  if (format == nullptr || format->cutFile != cut || format->picture != picture)
    format = formatOfFilter(dialog.selectedNameFilter());
  // The printer's paper, orientation, printable area and resolution: the sheet Print makes.
  auto device = format->makeWriter(file, printer.PageLayout(), printer.DeviceCaps(Cap::LOGPIXELSX),
                                   printer.PenColor());
  runJob(*device);
  folder = QFileInfo(file).absolutePath();
  return file;
}

// What the window remembers of the printer: nothing until a queue or the PDF files of a
// machine with no printer have been taken.
std::optional<PrinterChoice> CurrentPrinterChoice(SheetPrinter& printer) try {
  if (!printer.HasPicked()) return std::nullopt;
  PrinterChoice choice;
  const QPageLayout page = printer.PageLayout();
  choice.paper = page.pageSize().key();
  choice.orientation = page.orientation();
  if (printer.NoPrinterSetUp()) {
    choice.sheetFolder = printer.SheetFolder();
  } else if (!printer.IsPdfOutput()) {
    choice.printer = QString::fromStdString(printer.PrinterName());
    choice.copies = printer.Copies();
  }
  return choice;
} catch (const std::exception&) {
  // A queue that has gone since it was taken: what is remembered stays.
  return std::nullopt;
}

// Takes the remembered printer with its paper, orientation and copies, as far as the printer
// still has them. A printer that has gone, or a spooler that does not answer, leaves nothing
// taken: the system's printer is then taken on first use, as at a first start, and that use
// says what is wrong. Nothing is sent and nothing is shown; returns the name of a remembered
// printer that the spooler, answering, no longer has.
QString RestorePrinter(SheetPrinter& printer, const PrinterChoice& choice) {
  if (choice.printer.isEmpty() && choice.paper.isEmpty() && !choice.orientation &&
      choice.copies == 0 && choice.sheetFolder.isEmpty()) {
    // The start: the system's printer on its own paper. Until a first use nothing is taken.
    if (!printer.HasPicked()) return {};
    printer.UseSystemPrinter();
    printer.SetOrientation(QPageLayout::Portrait);
    if (!printer.IsPdfOutput()) printer.SetCopies(1);
    printer.PrinterChanged();
    return {};
  }
  try {
    if (!choice.printer.isEmpty())
      printer.UseQueue(choice.printer);
    else
      printer.UseSystemPrinter();
  } catch (const std::exception&) {
    // Gone, as far as a spooler that answers can tell: not among its printers.
    if (choice.printer.isEmpty() || !SpoolerUnreachable().isEmpty()) return {};
    return QueueDevice::QueueNames().contains(choice.printer) ? QString() : choice.printer;
  }
  try {
    // The folder first: it starts the sheets afresh on the default page.
    if (printer.NoPrinterSetUp() && !choice.sheetFolder.isEmpty() &&
        QFileInfo(choice.sheetFolder).isDir())
      printer.UseSheetFolder(choice.sheetFolder);
    if (!choice.paper.isEmpty()) {
      QList<QPageSize> papers;
      if (printer.IsPdfOutput()) {
        for (const Paper& paper : Papers()) papers << QPageSize(paper.id);
      } else {
        papers = QueueDevice::QueuePapers(QString::fromStdString(printer.PrinterName()));
      }
      for (const QPageSize& paper : papers)
        if (paper.key() == choice.paper) printer.SetPaper(paper);
    }
    if (choice.orientation) printer.SetOrientation(*choice.orientation);
    if (choice.copies > 0 && !printer.IsPdfOutput()) printer.SetCopies(choice.copies);
    printer.PrinterChanged();
  } catch (const std::exception&) {
    // What could not be asked stays as the printer has it.
  }
  return {};
}

// What the next sheet goes to, for the status line; nothing until a printer or file is taken.
std::optional<TForm1Seams::PrinterInUse> PrinterInUse(SheetPrinter& printer) try {
  if (!printer.HasPicked()) return std::nullopt;
  TForm1Seams::PrinterInUse inUse;
  const QPageLayout page = printer.PageLayout();
  inUse.paper = QueueDevice::PaperName(page.pageSize());
  inUse.landscape = page.orientation() == QPageLayout::Landscape;
  if (!printer.IsPdfOutput()) {
    inUse.printer = QString::fromStdString(printer.PrinterName());
    inUse.copies = printer.Copies();
  }
  return inUse;
} catch (const std::exception&) {
  return std::nullopt;
}

bool AskYesNo(QWidget* owner, const QString& question) {
  MessageDialog box(MessageDialog::Kind::Question, question,
                    QDialogButtonBox::Yes | QDialogButtonBox::No, owner);
  box.SetDefaultButton(QDialogButtonBox::No);
  return box.exec() == QDialog::Accepted;
}

void CentreOnScreen(QWidget& window) {
  // The window with its frame is 600 by 440 pixels around its 592 by 413 client area;
  // centre that outer box, as the frame's real size is known only once it is shown.
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  QRect outer(0, 0, 600, 440);
  outer.moveCenter(screen->availableGeometry().center());
  window.move(outer.topLeft());
}

}  // namespace

TForm1Seams MakeDesktopSeams(SheetPrinter& printer) {
  auto generator = std::make_shared<std::mt19937>();
  auto saveFolder = std::make_shared<QString>();
  TForm1Seams seams;
  seams.printer = &printer;
  seams.printerSetupDialog = [&printer](QWidget* owner) { ShowPrinterSetup(printer, owner); };
  seams.confirmSheet = [&printer](QWidget* owner) { return ConfirmSheet(printer, owner); };
  seams.colorDialog = AskColour;
  seams.setPenColor = [&printer](const QColor& color) { printer.SetPenColor(color); };
  seams.seedRandom = [generator] {
    generator->seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
  };
  seams.drawMessage = [generator] { return std::uniform_int_distribution<int>(0, 3)(*generator); };
  seams.executablePath = [] {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
  };
  seams.messageBox = ShowMessage;
  seams.sheetFile = [&printer] { return printer.IsPdfOutput() ? printer.PdfPath() : QString(); };
  seams.previewSheet = [&printer](QWidget* owner,
                                  const std::function<void(PrinterDevice&)>& runJob) {
    return ShowPreview(printer, owner, runJob);
  };
  seams.saveSheet = [&printer, saveFolder](QWidget* owner, TForm1Seams::SaveAs what,
                                           const std::function<void(PrinterDevice&)>& runJob) {
    return SaveSheetFile(printer, *saveFolder, owner, what, runJob);
  };
  seams.printerChoice = [&printer] { return CurrentPrinterChoice(printer); };
  seams.restorePrinterChoice = [&printer, saveFolder](const PrinterChoice& choice) {
    *saveFolder = QFileInfo(choice.saveFolder).isDir() ? choice.saveFolder : QString();
    return RestorePrinter(printer, choice);
  };
  seams.printerInUse = [&printer] { return PrinterInUse(printer); };
  seams.askYesNo = AskYesNo;
  seams.noPrinterFolder = [&printer] { return printer.SheetFolder(); };
  seams.chooseSheetFolder = [&printer](QWidget* owner, const QString& why) {
    return ChooseSheetFolder(printer, owner, why);
  };
  seams.printCalibrationSheet = [&printer](QWidget*) {
    SettingsCorrectionStore store;
    PrintCalibrationSheet(printer, &store);
    return printer.IsPdfOutput() ? printer.PdfPath() : QString();
  };
  seams.correctionDialog = [&printer](QWidget* owner,
                                      const std::function<bool(QWidget*)>& printSheet) {
    const std::optional<CorrectionKey> key = printer.CorrectionKeyInUse();
    if (!key) Fail(WindowTexts::NoPrinterToCheck());
    // Measured upright, as the calibration sheet is printed.
    const QPageLayout upright = [&] {
      QPageLayout layout = printer.PageLayout();
      layout.setOrientation(QPageLayout::Portrait);
      return layout;
    }();
    const QSizeF paper = upright.pageSize().size(QPageSize::Millimeter);
    const int dpi = printer.DeviceCaps(Cap::LOGPIXELSX);
    SettingsCorrectionStore store;
    CorrectionDialog dialog(store, *key, qRound(paper.width() * 1000),
                            qRound(paper.height() * 1000),
                            QString::fromStdString(printer.PrinterName()), owner);
    if (dpi > 0) {
      // Where the printer prints up to the paper's edge, a correction may move ink off it.
      const CalibrationPage page =
          CalibrationPageOf(printer.PageLayout(), printer.PrintableArea(), dpi);
      const auto um = [dpi](int dots) { return qRound(dots * double(kMicrometresPerInch) / dpi); };
      // A landscape page is the paper turned a quarter counterclockwise: its left edge is the
      // paper's bottom, its top the paper's left.
      if (printer.PageLayout().orientation() == QPageLayout::Landscape)
        dialog.SetMargins({um(page.Top), um(page.Right), um(page.Bottom), um(page.Left)});
      else
        dialog.SetMargins({um(page.Left), um(page.Top), um(page.Right), um(page.Bottom)});
    }
    dialog.SetPrintSheet(printSheet);
    dialog.exec();
  };
  seams.correctionInUse = [&printer] {
    if (!printer.HasPicked()) return QString();
    const std::optional<Correction> correction = printer.ActiveCorrection();
    return correction ? CorrectedText(*correction) : QString();
  };
  return seams;
}

int RunWindow(QApplication& app, SheetPrinter& printer) {
  app.setWindowIcon(QIcon(":/tagprint.png"));
  // While a sheet's document is open the window goes on repainting and taking clicks.
  printer.SetEventPump([] { QCoreApplication::processEvents(); });
  // Every sheet sent to a queue takes the correction measured for it.
  SettingsCorrectionStore corrections;
  printer.SetCorrections(&corrections);

  // The window opens on the sheet it showed last; with no home folder to keep it in, it
  // remembers nothing, and says why.
  std::optional<SettingsFileMemory> memory;
  try {
    memory.emplace(SettingsFileMemory::DefaultPath());
  } catch (const std::runtime_error& e) {
    std::cerr << "tagprint: the window will not remember its sheet: " << e.what() << std::endl;
  }
  TForm1Seams seams = MakeDesktopSeams(printer);
  if (memory) seams.memory = &*memory;
  TForm1 Form1(std::move(seams));
  CentreOnScreen(Form1);
  Form1.show();
  const int result = app.exec();

  printer.SetEventPump(nullptr);
  printer.SetCorrections(nullptr);
  return result;
}

}  // namespace tagprint
