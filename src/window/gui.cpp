#include "gui.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <chrono>
#include <memory>
#include <random>

#include "application.h"
#include "device/filedevices.h"
#include "device/previewdevice.h"
#include "device/qtprinter.h"

namespace tagprint {

namespace {

void ShowPrinterSetup(QtPrinterDevice& printer, QWidget* owner) {
  QPrintDialog dialog(&printer.Printer(), owner);
  dialog.setWindowTitle("Printer Setup");
  // A setup dialog: printer, paper, copies and orientation, but no pages to choose from, as
  // every sheet is one page.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                    QAbstractPrintDialog::PrintCollateCopies);
  // Nothing is printed when it closes, so its confirming button says OK rather than Print.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  }
  if (dialog.exec() == QDialog::Accepted) printer.PrinterChanged();
}

void ShowMessage(QWidget* owner, const QString& text) {
  // The text's lines may end in CR LF; the box breaks lines at the LF alone.
  QString shown = text;
  shown.replace("\r\n", "\n");
  QMessageBox box(QMessageBox::NoIcon, owner ? owner->windowTitle() : QString(), shown,
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Runs the job for the preview's page; an error is shown, not thrown through the dialog.
void PaintPreview(QtPrinterDevice& printer, QPrinter* page,
                  const std::function<void(PrinterDevice&)>& runJob) {
  try {
    const std::string name =
        printer.IsPdfOutput() ? std::string(kPdfPrinterName) : page->printerName().toStdString();
    PreviewDevice device(*page, name, printer.PenColor());
    runJob(device);
  } catch (const std::exception& e) {
    TagApplication::ShowError(QString::fromLocal8Bit(e.what()));
  }
}

void ShowPreview(QtPrinterDevice& printer, QWidget* owner,
                 const std::function<void(PrinterDevice&)>& runJob) {
  QPrintPreviewDialog dialog(&printer.Printer(), owner);
  dialog.setWindowTitle("Preview");
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [&](QPrinter* page) { PaintPreview(printer, page, runJob); });
  // A preview is not a print: its toolbar's Print would send the sheet past the spooler's
  // checks, the log and the printing screen. Print is the window's button.
  for (QAction* action : dialog.findChildren<QAction*>())
    if (action->text().remove('&') == QPrintPreviewDialog::tr("Print")) action->setVisible(false);
  dialog.exec();
}

QString SaveSheetFile(QtPrinterDevice& printer, QWidget* owner, TForm1Seams::SaveAs what,
                      const std::function<void(PrinterDevice&)>& runJob) {
  static QString folder;  // the folder chosen last, for the next proposal
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
  }
  const bool cut = what == TForm1Seams::SaveAs::CutFile;
  const QString svgFilter = "SVG drawing (*.svg)";
  const QString dxfFilter = "DXF drawing (*.dxf)";
  QString chosenFilter = svgFilter;
  const QString file = QFileDialog::getSaveFileName(
      owner, cut ? "Save for a Cutting Machine" : "Save as PDF",
      FreshFileName(folder, "tag sheet", cut ? "svg" : "pdf"),
      cut ? svgFilter + ";;" + dxfFilter : QString("PDF document (*.pdf)"), &chosenFilter);
  if (file.isEmpty()) return {};
  folder = QFileInfo(file).absolutePath();
  SheetFileKind kind = SheetFileKindOf(file);
  if (cut && kind == SheetFileKind::Pdf)  // no ending given: the filter chosen decides
    kind = chosenFilter == dxfFilter ? SheetFileKind::Dxf : SheetFileKind::Svg;
  if (!cut) kind = SheetFileKind::Pdf;
  QPrinter& paper = printer.Printer();
  // The printer's paper, orientation, printable area and resolution: the sheet Print makes.
  auto device =
      MakeSheetFileDevice(kind, file, paper.pageLayout(), paper.resolution(), printer.PenColor());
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

TForm1Seams MakeDesktopSeams(QtPrinterDevice& printer) {
  auto generator = std::make_shared<std::mt19937>();
  TForm1Seams seams;
  seams.printer = &printer;
  seams.printerSetupDialog = [&printer](QWidget* owner) { ShowPrinterSetup(printer, owner); };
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
  return seams;
}

int RunWindow(QApplication& app, QtPrinterDevice& printer) {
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
