// Files the program writes for the user: the sheet as PDF (and later other formats) and the
// log. Each one replaces its target whole or not at all.
#pragma once
#include <QByteArray>
#include <QString>

namespace tagprint {

// Replaces `target` with `bytes`: written beside it, every write, the flush and the close
// checked, then renamed into place, so the target is either the earlier file or the new one
// whole. A symbolic link at the target is replaced itself, never written through. Throws
// std::runtime_error with a message a person can read that names the file and the reason
// ("No space left on device"); no temporary file is left behind on failure.
void ReplaceFile(const QString& target, const QByteArray& bytes);

}  // namespace tagprint
