// The PDF step's part (tagprint-pdf.so): AskViewersNotToScale behind a plain C call, so that
// no exception and no library type crosses between the parts.
#pragma once
#include <cstddef>

namespace tagprint {

// Hands the rewritten document to `take` in pieces, in order, as it is written (each piece is
// `take`'s to copy; `take` never throws), and returns PdfStepDone, or returns why not.
using PdfStepEntry = int (*)(const char* pdf, std::size_t size,
                             void (*take)(void* to, const char* bytes, std::size_t size), void* to);
enum PdfStepResult { PdfStepDone = 0, PdfStepNotSound = 1, PdfStepOutOfMemory = 2 };

}  // namespace tagprint
