// The diagnostic file written after every sheet, and where the program's "c:/" lives.
#pragma once
#include <QString>
#include <string>
#include <vector>

namespace tagprint {

// The folder that stands for drive C. On Windows it is "c:/" itself. Elsewhere it is
// $TAGPRINT_DRIVE_C when set (used as it stands), else $XDG_STATE_HOME/tagprint or
// ~/.local/state/tagprint (see HomeFolder), created with its Temp subfolder on first use.
// Throws std::runtime_error with the reason when it cannot be made.
QString DriveCFolder();

// A path as the program names it ("c:/Temp/_~Quorvel.Txt") mapped onto this machine; the
// folders of drive C are made on the way unless `makeFolders` is false (where a path is only
// compared). Throws as DriveCFolder does.
QString MapProgramPath(const std::string& path, bool makeFolders = true);

// Writes every line followed by CR LF, in the system's 8-bit code page, replacing an earlier
// file atomically. Throws std::runtime_error naming the file when it cannot be written; an
// earlier file is then left as it was.
void SaveLog(const QString& file, const std::vector<std::string>& lines);

}  // namespace tagprint
