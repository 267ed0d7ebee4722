/*
 * Joins name and version at compile time.
 */
#include "cli/version.h"

namespace tagprint {

QString VersionLine() {
  // TAGPRINT_VERSION must expand to a quoted literal.
  return QStringLiteral("tagprint " TAGPRINT_VERSION);
}

}  // namespace tagprint
