// The names of sheets saved without a name given: tagprint-sheet.pdf, tagprint-sheet-2.pdf, ...
// in the user's documents, for the sheets of a machine with no printer and the names the Save
// dialogs propose. A new name for every sheet, so that no earlier sheet is ever overwritten.
#pragma once
#include <QString>

namespace tagprint {

// The user's documents folder as the platform names it, else the home folder (see
// HomeFolder); it may not exist yet. The Save dialogs open there first. Throws
// std::runtime_error when there is no home folder to find.
QString DocumentsFolder();

// The folder that holds those sheets: DocumentsFolder, created when a fresh account has none
// yet. Throws std::runtime_error with the reason when it cannot be made.
QString SheetFolder();

// The file `name` in the program's folder of settings: $XDG_CONFIG_HOME/tagprint/<name> where
// XDG_CONFIG_HOME names a folder by its full path, else .config/tagprint/<name> in the home
// folder (see HomeFolder: the account's home where HOME is not set, never "/"). Nothing is
// read on the way, so that an odd file there cannot hold up the answer. Throws
// std::runtime_error when there is no home folder to find.
QString SettingsFile(const QString& name);

// The n-th of those names with the ending `extension`: tagprint-sheet.pdf for 1, else
// tagprint-sheet-<n>.pdf.
QString SheetFileName(int n, const QString& extension);

// The first of those names in `folder` that nothing occupies yet, not even a dangling
// symbolic link.
QString FreshSheetPath(const QString& folder, const QString& extension);

}  // namespace tagprint
