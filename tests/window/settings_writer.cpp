// A second program saving the window's last sheet: stores the sheet of writer N (its kind,
// printer and colour all say N) over and over into the settings file given, as a window of
// another process would.
//   settings_writer FILE N TIMES
#include <QCoreApplication>
#include <QStringList>

#include "window/last_sheet.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 4) return 2;
  const int n = args[2].toInt();
  tagprint::SettingsFileMemory memory(args[1]);
  tagprint::LastSheet sheet;
  sheet.kind = n;
  sheet.color = QColor(n, n, n);
  sheet.printer.printer = QStringLiteral("writer%1").arg(n);
  // A long value, so that a file caught half written would show it.
  sheet.printer.saveFolder = QStringLiteral("/") + QString(3000, QChar('a' + n));
  for (int i = 0, times = args[3].toInt(); i < times; ++i) {
    sheet.width = static_cast<int16_t>(tagprint::kWidthMin + i % 50);
    if (!memory.Save(tagprint::LastSheetValues(sheet)).isEmpty()) return 1;
  }
  return 0;
}
