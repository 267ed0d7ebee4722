// Where sheets go on a machine with no printer set up: PDF files in the user's documents
// folder, a new file for every sheet, so that no earlier sheet is ever overwritten.
#pragma once
#include <QString>

namespace tagprint {

// The folder that holds those sheets: the user's documents folder (created when a fresh
// account has none yet), else the home folder.
QString SheetPdfFolder();

// The n-th of those names: tagprint-sheet.pdf for 1, else tagprint-sheet-<n>.pdf.
QString SheetPdfName(int n);

// The first of tagprint-sheet.pdf, tagprint-sheet-2.pdf, tagprint-sheet-3.pdf, ... in
// `folder` that nothing occupies yet, not even a dangling symbolic link.
QString FreshSheetPdfPath(const QString& folder);

}  // namespace tagprint
