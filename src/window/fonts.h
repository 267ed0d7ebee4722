// The faces the window was designed for, loaded by the program itself from the font files of
// Debian's fonts-wine package, so that no desktop's font configuration can swap them.
#pragma once
#include <QFont>

namespace tagprint {

// The window's face at 8 points (11 pixels): the classic dialog face, whose bitmaps give
// the design's widths and line heights pixel for pixel on a screen that is not scaled. On a
// scaled screen those bitmaps would shrink or blur, so its scalable companion of nearly the
// same widths (Tahoma, narrowed by 5%) takes its place. Without the font files, a common
// sans serif face.
QFont WindowFont();

// The promotional panel's face at 16 points: the scalable companion, as the classic face
// has no bitmaps of that size.
QFont PanelFont();

}  // namespace tagprint
