// The entry point of the PDF step's part, over the libqpdf step linked into it.
#include "app/pdf_preferences_part.h"

#include <QByteArray>
#include <exception>
#include <new>

#include "app/entry.h"
#include "output/pdf_file.h"

extern "C" TAGPRINT_ENTRY int TAGPRINT_PDF_PREFERENCES(const char* pdf, std::size_t size,
                                                       void (*take)(void* to, const char* bytes,
                                                                    std::size_t size),
                                                       void* to) {
  try {
    tagprint::AskViewersNotToScale(
        QByteArray::fromRawData(pdf, static_cast<qsizetype>(size)),
        [take, to](const char* bytes, std::size_t count) { take(to, bytes, count); });
    return tagprint::PdfStepDone;
  } catch (const std::bad_alloc&) {
    return tagprint::PdfStepOutOfMemory;
  } catch (...) {  // libqpdf's own exceptions, and whatever else it may throw
    return tagprint::PdfStepNotSound;
  }
}
