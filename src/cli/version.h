// What --version says, for the program itself and for the command line's parser alike.
#pragma once
#include <QString>

namespace tagprint {

// "tagprint 1.1.0".
QString VersionLine();

}  // namespace tagprint
