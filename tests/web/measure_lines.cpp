// Measures lines of words as the desktop's sheets measure them (the canvas over Qt's fonts),
// for the web tests to hold the page's measuring against. Reads "SIZE<TAB>LINE" lines (the
// size in dots, the line in UTF-8) and writes "LEFT RIGHT ASCENT DESCENT" for each.
#include <QGuiApplication>
#include <iostream>
#include <string>

#include "output/qt_canvas.h"
#include "sheet/words.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  tagprint::QtCanvas canvas;
  std::string row;
  while (std::getline(std::cin, row)) {
    const size_t tab = row.find('\t');
    if (tab == std::string::npos) continue;
    const tagprint::TextFont font{tagprint::kDefaultFontFamily, std::stoi(row.substr(0, tab))};
    const tagprint::TextExtent e = canvas.MeasureText(font, std::string_view(row).substr(tab + 1));
    std::cout << e.left << ' ' << e.right << ' ' << e.ascent << ' ' << e.descent << '\n';
  }
  return 0;
}
