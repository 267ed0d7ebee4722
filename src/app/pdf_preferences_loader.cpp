// AskViewersNotToScale for the program's parts: the libqpdf step lives in a part of its own
// (tagprint-pdf.so), loaded the first time a PDF is written, so that the commands that write
// no PDF never load libqpdf and the libraries it needs. Found like the other parts, from the
// program's own file.
#include <QByteArray>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "app/entry.h"
#include "app/part_loader.h"
#include "app/pdf_preferences_part.h"
#include "output/pdf_file.h"

namespace tagprint {

namespace {
PdfStepEntry LoadPdfStep() {
  static std::once_flag once;
  static PdfStepEntry entry = nullptr;
  static std::string why;
  std::call_once(once, [] {
    const auto places = PartPlaces(OwnPath(), TAGPRINT_PARTS_FROM_PROGRAM, TAGPRINT_PARTS_FOLDER,
                                   "tagprint-pdf.so");
    entry = reinterpret_cast<PdfStepEntry>(
        FindPartEntry(places, TAGPRINT_TEXT(TAGPRINT_PDF_PREFERENCES), why));
  });
  if (entry == nullptr)
    throw PdfStepMissing(
        "tagprint cannot load a part of itself; reinstalling tagprint may "
        "fix this. Looked at:\n  " +
        why);
  return entry;
}
}  // namespace

void AskViewersNotToScale(const QByteArray& pdf, const FileContents::Piece& piece) {
  // No exception crosses into the part: what the piece's taker throws is kept and thrown
  // here once the part is done, and nothing more is handed on after it.
  struct Taker {
    const FileContents::Piece& piece;
    std::exception_ptr failed;
  } taker{piece, nullptr};
  const int result = LoadPdfStep()(
      pdf.constData(), static_cast<std::size_t>(pdf.size()),
      [](void* to, const char* bytes, std::size_t size) {
        Taker& t = *static_cast<Taker*>(to);
        if (t.failed) return;
        try {
          t.piece(bytes, size);
        } catch (...) {
          t.failed = std::current_exception();
        }
      },
      &taker);
  if (result == PdfStepOutOfMemory) throw std::bad_alloc();
  if (result != PdfStepDone) throw std::runtime_error("the PDF document could not be read back");
  if (taker.failed) std::rethrow_exception(taker.failed);
}

}  // namespace tagprint
