// A sheet through the real Qt PDF engine, in process and in memory: the default sheet and the
// densest (the smallest tag at 2400 dpi on Letter), each cell stroked once as every output
// draws it, beside the same sheet stroked call by call for comparison. Reports the PDF's bytes.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <memory>

#include "output/qt_canvas.h"
#include "sheet/job.h"

namespace {

using namespace tagprint;

// Each call its own stroke: a line per LineTo, a path per Arc.
class CallByCallCanvas : public Canvas {
 public:
  QPainter* painter = nullptr;
  void MoveTo(int32_t x, int32_t y) override { at_ = QPointF(x, y); }
  void LineTo(int32_t x, int32_t y) override {
    painter->drawLine(at_, QPointF(x, y));
    at_ = QPointF(x, y);
  }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    const Piece arc = ArcPiece(x1, y1, x2, y2, x3, y3, x4, y4);
    const QRectF box(QPointF(arc.left, arc.top), QPointF(arc.right, arc.bottom));
    QPainterPath path;
    path.arcMoveTo(box, arc.start);
    path.arcTo(box, arc.start, arc.sweep);
    painter->drawPath(path);
  }

 private:
  QPointF at_;
};

class MemoryPdf : public PrinterDevice {
 public:
  enum class Writer { QtOnePathPerTag, QtCallByCall };
  MemoryPdf(int dpi, Writer how) : writer(how), dpi_(dpi) {}
  Writer writer;
  QByteArray bytes;

  std::string PrinterName() override { return "memory"; }
  int32_t PageWidth() override { return Layout().paintRectPixels(dpi_).width(); }
  int32_t PageHeight() override { return Layout().paintRectPixels(dpi_).height(); }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    buffer_ = std::make_unique<QBuffer>();
    buffer_->open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(buffer_.get());
    writer_->setPageLayout(Layout());
    writer_->setResolution(dpi_);
    painter_.begin(writer_.get());
    painter_.setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
    canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
    canvas_.Attach(&painter_);
    callByCallCanvas_.painter = &painter_;
  }
  void SetPenWidth(int32_t dots) override {
    painter_.setPen(QPen(Qt::black, dots, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  Canvas& GetCanvas() override {
    if (writer == Writer::QtCallByCall) return callByCallCanvas_;
    return canvas_;
  }
  void EndDoc() override {
    canvas_.Attach(nullptr);
    painter_.end();
    writer_.reset();
    bytes = buffer_->data();
  }

 private:
  static QPageLayout Layout() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(18, 18, 18, 18), QPageLayout::Point);
  }
  int dpi_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QtCanvas canvas_;
  CallByCallCanvas callByCallCanvas_;
};

// range(0): 0 the default sheet at 600 dpi, 1 the densest at 2400; range(1): the writer.
void BM_PdfSheet(benchmark::State& state) {
  const bool dense = state.range(0) == 1;
  const auto writer = static_cast<MemoryPdf::Writer>(state.range(1));
  MemoryPdf device(dense ? 2400 : 600, writer);
  PrinterMetrics metrics;
  HoleBox hole;
  SheetSettings settings;
  if (dense) {
    settings.widthPosition = kWidthMin;
    settings.lengthPosition = kLengthMin;
  }
  for (auto _ : state) {
    auto log = RunSheetJob(device, metrics, settings, hole);
    benchmark::DoNotOptimize(log);
  }
  state.counters["bytes"] = static_cast<double>(device.bytes.size());
  const char* how[] = {", Qt, one path per tag", ", Qt, call by call"};
  state.SetLabel(std::string(dense ? "densest" : "default") + how[state.range(1)]);
}
BENCHMARK(BM_PdfSheet)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
