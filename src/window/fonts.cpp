#include "fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace tagprint {

namespace {

struct Faces {
  QString classic;   // bitmaps at the dialog size only
  QString scalable;  // outlines, any size
};

// The first family of the font file, or nothing when the file is missing or unreadable.
QString Load(const char* file) {
  const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
  if (id < 0) return {};
  return QFontDatabase::applicationFontFamilies(id).value(0);
}

const Faces& LoadedFaces() {
  static const Faces faces{Load("/usr/share/wine/fonts/ms_sans_serif.ttf"),
                           Load("/usr/share/wine/fonts/tahoma.ttf")};
  return faces;
}

// Faces of similar widths that most desktops have, for a machine without the font files.
const QStringList kFallbacks = {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};

QFont Face(const QString& family) {
  QFont font;
  QStringList families;
  if (!family.isEmpty()) families << family;
  font.setFamilies(families + kFallbacks);
  return font;
}

}  // namespace

QFont WindowFont() {
  const Faces& faces = LoadedFaces();
  const bool scaled = qApp != nullptr && qApp->devicePixelRatio() > 1.0;
  if (!scaled && !faces.classic.isEmpty()) {
    QFont font = Face(faces.classic);
    font.setPixelSize(11);
    return font;
  }
  QFont font = Face(faces.scalable);
  font.setPixelSize(11);
  // The companion runs about 5% wider than the classic face; narrowed to its widths, the
  // information text breaks where it was designed to break.
  font.setStretch(95);
  return font;
}

QFont PanelFont() {
  QFont font = Face(LoadedFaces().scalable);
  font.setPointSize(16);
  return font;
}

}  // namespace tagprint
