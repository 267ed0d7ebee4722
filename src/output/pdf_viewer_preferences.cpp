// The step that makes a PDF ask viewers for actual size, with libqpdf. It is kept apart from the
// rest of the PDF file because libqpdf and what it loads (a TLS library among them) cost every
// command that loads them: the program's parts reach it through a part of its own, loaded only
// when a PDF is written; the one-program build and the tests link it in.
#include <QByteArray>
#include <QDateTime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "output/pdf_file.h"

// libqpdf's own pointer type is not used here: its headers then offer std::shared_ptr alone.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace tagprint {

namespace {

// libqpdf's output handed on in pieces of 64 KiB (it writes a few bytes at a time). What the
// taker throws is kept, nothing more is handed on, and it is thrown again once libqpdf is done.
class Pieces : public Pipeline {
 public:
  explicit Pieces(const FileContents::Piece& piece) : Pipeline("tagprint", nullptr), piece_(piece) {
    held_.reserve(kPiece);
  }
  void write(unsigned char const* data, size_t len) override {
    held_.insert(held_.end(), data, data + len);
    if (held_.size() >= kPiece) Pass();
  }
  void finish() override { Pass(); }
  void ThrowWhatFailed() const {
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  static constexpr size_t kPiece = 65536;
  void Pass() {
    if (!failed_ && !held_.empty()) {
      try {
        piece_(held_.data(), held_.size());
      } catch (...) {
        failed_ = std::current_exception();
      }
    }
    held_.clear();
  }

  const FileContents::Piece& piece_;
  std::vector<char> held_;
  std::exception_ptr failed_;
};

}  // namespace

void AskViewersNotToScale(const QByteArray& pdf, const FileContents::Piece& piece) {
  QPDF document;
  // Qt's document is read as it is: one that would need repairing is not whole.
  document.setSuppressWarnings(true);
  document.setAttemptRecovery(false);
  document.processMemoryFile("sheet", pdf.constData(), static_cast<size_t>(pdf.size()));
  QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
  preferences.replaceKey("/PrintScaling", QPDFObjectHandle::newName("/None"));
  document.getRoot().replaceKey("/ViewerPreferences", preferences);
  // Two runs on the same sheet give the same bytes where a time is set for them: the date Qt's
  // engine took from the clock gives way to it.
  if (const std::optional<qint64> epoch = SourceDateEpoch()) {
    QPDFObjectHandle info = document.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
      const QByteArray date = "D:" + QDateTime::fromSecsSinceEpoch(*epoch, Qt::UTC)
                                         .toString(QStringLiteral("yyyyMMddHHmmss"))
                                         .toLatin1() +
                              'Z';
      info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date.toStdString()));
    }
  }

  Pieces out(piece);
  QPDFWriter writer(document);
  writer.setOutputPipeline(&out);
  // The streams are copied as Qt wrote them, and the same sheet gives the same bytes: the
  // document's /ID comes from its contents, not from the clock.
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setDeterministicID(true);
  writer.write();
  out.finish();  // what is still held, where the writer did not finish it itself
  if (document.anyWarnings())
    throw std::runtime_error("the PDF document needed repairs to be read");
  out.ThrowWhatFailed();
}

}  // namespace tagprint
