// The QtCore floor: a program that loads QtCore and prints a version string. A command-line
// tool's --version cannot start faster than this.
#include <QCoreApplication>
#include <QString>
#include <cstdio>

int main() {
  const QString version = QStringLiteral("tagprint %1").arg(QStringLiteral("1.0"));
  std::puts(qPrintable(version));
  return 0;
}
