#include "cli/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/version.h"
#include "output/print_sheet.h"
#include "output/sheet_file.h"

namespace tagprint {

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt's notice that XDG_RUNTIME_DIR is not set (as under sudo or in a service) says nothing
// about the sheet: the fonts' application object is made without it.
void WithoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
  if (type == QtWarningMsg &&
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  qtHandler(type, context, message);
}

}  // namespace

QString NotEnoughMemoryText() {
  return QStringLiteral("Not enough memory for this sheet.");
}

int RunSheetRequest(PrinterDevice& device, const SheetRequest& request,
                    const std::function<QString()>& sheetFile) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  try {
    // The window's state when Print is clicked: size texts and the counts it shows.
    PrinterMetrics metrics;
    RefreshPrinterMetrics(device, metrics);
    const std::string noFit = NoTagFits(request.width, request.length, metrics);
    if (!noFit.empty()) throw std::runtime_error(noFit + " Nothing was printed.");
    const bool hole = request.hole;
    // With marks, the counts are those of the grid inside them on the device's paper.
    SheetSettings settings =
        request.marks.On()
            ? MakeSheetSettings(request.kind->index, request.width, request.length, metrics,
                                device.Placement(), request.marks, [hole] { return hole; })
            : MakeSheetSettings(request.kind->index, request.width, request.length, metrics,
                                [hole] { return hole; });
    settings.words = request.words;
    // A fill's bleed sets the cells apart, and the counts are the grid's; a cut file lays its
    // cells out alike, so that it cuts what was printed, and draws no fill.
    if (request.fill.Any())
      SetFill(settings, request.fill, metrics,
              request.marks.On() ? device.Placement() : PagePlacement{});
    HoleBox holeBox;
    const QString log = PrintSheet(device, metrics, settings, holeBox);
    QTextStream& status = request.targetIsStdout ? err : out;
    const QString file = sheetFile();
    if (request.targetIsStdout)
      status << "Sheet written to standard output" << Qt::endl;
    else if (!file.isEmpty())
      status << "Sheet written to " << QDir::toNativeSeparators(file) << Qt::endl;
    else
      status << "Sheet sent to " << QString::fromStdString(metrics.PrinterName) << Qt::endl;
    status << "Log written to " << QDir::toNativeSeparators(log) << Qt::endl;
    return 0;
  } catch (const std::bad_alloc&) {
    // What the sheet took has been given back by now, so the message can be said.
    err << NotEnoughMemoryText() << Qt::endl;
    return 1;
  } catch (const std::exception& e) {
    err << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
}

std::optional<int> ReadCommandLine(const QStringList& arguments, SheetRequest& request) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  try {
    request = ParseRequest(arguments);
  } catch (const UsageError& e) {
    err << e.text << Qt::endl;
    return 2;
  } catch (const std::bad_alloc&) {
    // A list read whole is the largest thing the arguments bring.
    err << NotEnoughMemoryText() << Qt::endl;
    return 1;
  }
  switch (request.action) {
    case SheetRequest::Action::Help: {
      // The help's usage line names the program as it was called, which the parser takes
      // from the application object: one is made for it where there is none.
      QByteArray program = arguments.value(0).toLocal8Bit();
      char* name = program.data();
      int count = 1;
      std::optional<QCoreApplication> app;
      if (QCoreApplication::instance() == nullptr) app.emplace(count, &name);
      out << HelpText();
      return 0;
    }
    case SheetRequest::Action::Version:
      out << VersionLine() << Qt::endl;
      return 0;
    case SheetRequest::Action::HelpAll:
    case SheetRequest::Action::Print:
    case SheetRequest::Action::Reset:
      break;
  }
  return std::nullopt;
}

int RunFileJob(const SheetRequest& request) {
  // A cut file carries the outlines alone: a cutting machine would cut the letters out.
  if (request.format->cutFile && request.words.Any()) {
    SheetRequest outlines = request;
    outlines.words = SheetWords();
    QTextStream status(request.targetIsStdout ? stderr : stdout);
    status << NoWordsInCutFileText(*request.format) << Qt::endl;
    return RunFileJob(outlines);
  }
  // Words are drawn with Qt's fonts, which need a graphical application object; this part of
  // the program has none of its own, and makes one on the offscreen platform (a file never
  // needs a screen).
  std::optional<QGuiApplication> fonts;
  if (request.words.Any() && QCoreApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static char program[] = "tagprint";
    static char* arguments[] = {program, nullptr};
    static int count = 1;
    qtHandler = qInstallMessageHandler(WithoutRuntimeFolderNotice);
    fonts.emplace(count, arguments);
  }
  // A file is written by its format's own device; nothing asks the print spooler about it.
  const auto device =
      request.format->makeWriter(request.target, request.fileLayout, request.dpi, request.pen);
  return RunSheetRequest(*device, request, [&] { return device->Target(); });
}

}  // namespace tagprint
