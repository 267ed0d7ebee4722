#include "outputfile.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <algorithm>

namespace tagprint {

bool IsCompletePdf(const QByteArray& bytes) {
  if (!bytes.startsWith("%PDF-")) return false;
  // The trailer ends the file: where the cross-reference table starts, then the end mark.
  static const QRegularExpression tail(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
  const qsizetype tailFrom = std::max<qsizetype>(0, bytes.size() - 64);
  const auto end = tail.match(QString::fromLatin1(bytes.mid(tailFrom)));
  if (!end.hasMatch()) return false;
  bool ok = false;
  const qsizetype xref = end.captured(1).toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= bytes.size()) return false;

  // The table: "xref", "0 N", then N entries of 20 bytes each. Every object in use must
  // begin at its listed offset: a write lost in the middle moves or blanks what follows.
  static const QRegularExpression head(QStringLiteral("^xref\\s+0\\s+(\\d+)\\s*?\\n"));
  const auto table = head.match(QString::fromLatin1(bytes.mid(xref, 64)));
  if (!table.hasMatch()) return false;
  const qsizetype count = table.captured(1).toLongLong(&ok);
  qsizetype at = xref + table.capturedLength(0);
  if (!ok || count < 1 || at + count * 20 > bytes.size()) return false;
  for (qsizetype object = 0; object < count; ++object, at += 20) {
    const QByteArrayView entry(bytes.constData() + at, 20);
    if (entry[10] != ' ' || entry[16] != ' ') return false;
    if (entry[17] == 'f') continue;
    if (entry[17] != 'n') return false;
    const qsizetype offset = QByteArray::fromRawData(entry.data(), 10).toLongLong(&ok);
    if (!ok || offset >= xref) return false;
    if (offset == 0) continue;  // a number the engine took but never wrote an object for
    const QByteArray opening = QByteArray::number(object) + " 0 obj";
    if (!QByteArrayView(bytes).sliced(offset).startsWith(opening)) return false;
  }
  return true;
}

}  // namespace tagprint
