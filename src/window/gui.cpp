#include "gui.h"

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
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>

#include "application.h"
#include "output/file_names.h"
#include "output/formats.h"
#include "output/papers.h"
#include "printer/preview_device.h"
#include "printer/sheet_printer.h"
#include "printer/spooler.h"
#include "texts.h"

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
  const QPageLayout current =
      printer.HasPicked() ? printer.PageLayout() : SheetPrinter::DefaultPdfPage();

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
  QMessageBox box(QMessageBox::Question, WindowTexts::WindowTitle(),
                  WindowTexts::PausedQueueQuestion(queue, WithoutFullStop(state.reason)),
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setObjectName("PausedQueueQuestion");
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* owner, const QString& text, TForm1Seams::BoxKind kind) {
  // The text's lines may end in CR LF; the box breaks lines at the LF alone.
  QString shown = text;
  shown.replace("\r\n", "\n");
  TagApplication::ShowBox(
      kind == TForm1Seams::BoxKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
      shown, owner);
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
void SizePreview(QPrintPreviewDialog& dialog) {
  const QScreen* screen = dialog.screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  int toolbar = 0;
  if (const auto* bar = dialog.findChild<QToolBar*>()) toolbar = bar->sizeHint().width();
  // Room for the frame and the layout's margins besides the toolbar itself.
  const int width = std::min(room.width() - 16, std::max(toolbar + 40, room.width() * 3 / 5));
  const int height = std::max(std::min(room.height() - 48, room.height() * 9 / 10), 1);
  dialog.resize(width, height);
  QRect placed(0, 0, width, height);
  placed.moveCenter(room.center());
  dialog.move(placed.topLeft());
}

void ShowPreview(SheetPrinter& printer, QWidget* owner,
                 const std::function<void(PrinterDevice&)>& runJob) {
  QPrintPreviewDialog dialog(&printer.PreviewPrinter(), owner);
  dialog.setWindowTitle(WindowTexts::DialogTitle(WindowTexts::Dialog::Preview));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [&](QPrinter* page) { PaintPreview(printer, page, runJob); });
  // The preview shows the sheet Print sends, nothing else. Its toolbar's Print would send the
  // sheet past the spooler's checks, the log and the printing screen; its orientation buttons
  // and page setup would turn or resize only the preview's page, not the printer's, while
  // the sheet and the counts follow the printer. Print and Printer Setup are the window's.
  const QStringList notOffered = {
      QPrintPreviewDialog::tr("Print"), QPrintPreviewDialog::tr("Portrait"),
      QPrintPreviewDialog::tr("Landscape"), QPrintPreviewDialog::tr("Page setup")};
  for (QAction* action : dialog.findChildren<QAction*>())
    if (notOffered.contains(action->text().remove('&'))) action->setVisible(false);
  // The whole page in view, whatever the dialog's size.
  if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) view->fitInView();
  SizePreview(dialog);
  dialog.exec();
}

QString SaveSheetFile(SheetPrinter& printer, QWidget* owner, TForm1Seams::SaveAs what,
                      const std::function<void(PrinterDevice&)>& runJob) {
  static QString folder;  // the folder chosen last, for the next proposal
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
  }
  const bool cut = what == TForm1Seams::SaveAs::CutFile;
  // The formats this dialog offers, in the table's order; the first is proposed.
  QStringList filters;
  std::vector<const SheetFormat*> offered;
  for (const SheetFormat& format : SheetFormats()) {
    if (format.cutFile != cut) continue;
    filters << QString::fromLatin1(format.dialogFilter);
    offered.push_back(&format);
  }
  QString chosenFilter = filters.first();
  const QString file = QFileDialog::getSaveFileName(
      owner,
      WindowTexts::DialogTitle(cut ? WindowTexts::Dialog::SaveForCutting
                                   : WindowTexts::Dialog::SaveAsPdf),
      // The names of the sheets saved when there is no printer.
      FreshSheetPath(folder, QString::fromLatin1(offered.front()->extension)),
      filters.join(QStringLiteral(";;")), &chosenFilter);
  if (file.isEmpty()) return {};
  folder = QFileInfo(file).absolutePath();
  // The name's ending decides among the formats offered; without one, the filter chosen.
  const SheetFormat* format = FormatOfFileName(file);
  if (format == nullptr || format->cutFile != cut) {
    format = offered.front();
    for (const SheetFormat* f : offered)
      if (chosenFilter == QLatin1String(f->dialogFilter)) format = f;
  }
  // The printer's paper, orientation, printable area and resolution: the sheet Print makes.
  auto device = format->makeWriter(file, printer.PageLayout(), printer.DeviceCaps(Cap::LOGPIXELSX),
                                   printer.PenColor());
  runJob(*device);
  return file;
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
  TForm1Seams seams;
  seams.printer = &printer;
  seams.printerSetupDialog = [&printer](QWidget* owner) { ShowPrinterSetup(printer, owner); };
  seams.confirmSheet = [&printer](QWidget* owner) { return ConfirmSheet(printer, owner); };
  seams.colorDialog = [](QWidget* owner, const QColor& preset) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(preset, owner);
    if (!chosen.isValid()) return std::nullopt;  // cancelled
    return chosen;
  };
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
    ShowPreview(printer, owner, runJob);
  };
  seams.saveSheet = [&printer](QWidget* owner, TForm1Seams::SaveAs what,
                               const std::function<void(PrinterDevice&)>& runJob) {
    return SaveSheetFile(printer, owner, what, runJob);
  };
  seams.noPrinterFolder = [&printer] { return printer.SheetFolder(); };
  return seams;
}

int RunWindow(QApplication& app, SheetPrinter& printer) {
  app.setWindowIcon(QIcon(":/tagprint.png"));
  // While a sheet's document is open the window goes on repainting and taking clicks.
  printer.SetEventPump([] { QCoreApplication::processEvents(); });

  TForm1 Form1(MakeDesktopSeams(printer));
  CentreOnScreen(Form1);
  Form1.show();
  const int result = app.exec();

  printer.SetEventPump(nullptr);
  return result;
}

}  // namespace tagprint
