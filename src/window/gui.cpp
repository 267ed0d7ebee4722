#include "gui.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <chrono>
#include <memory>
#include <random>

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
