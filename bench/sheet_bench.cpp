// Time of the sheet job for the densest sheet: the smallest tag at 2400 dpi on 11 x 17 in,
// drawn on a canvas that only counts, so the figure is the job's own.
#include <benchmark/benchmark.h>

#include "sheet/job.h"

namespace {

using namespace tagprint;

class CountingCanvas : public Canvas {
 public:
  int64_t calls = 0;
  void MoveTo(int32_t, int32_t) override { ++calls; }
  void LineTo(int32_t, int32_t) override { ++calls; }
  void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    ++calls;
  }
};

class DenseDevice : public PrinterDevice {
 public:
  CountingCanvas canvas;
  std::string PrinterName() override { return "bench"; }
  int32_t PageWidth() override { return 17 * 2400; }  // 11 x 17 in, landscape
  int32_t PageHeight() override { return 11 * 2400; }
  int32_t DeviceCaps(Cap) override { return 2400; }
  void BeginDoc() override {}
  void SetPenWidth(int32_t) override {}
  Canvas& GetCanvas() override { return canvas; }
  void EndDoc() override {}
};

void BM_DensestSheet(benchmark::State& state) {
  DenseDevice device;
  PrinterMetrics metrics;
  HoleBox hole;
  SheetSettings settings;
  settings.kindIndex = static_cast<int>(state.range(0));
  settings.widthPosition = kWidthMin;
  settings.lengthPosition = kLengthMin;
  for (auto _ : state) {
    auto log = RunSheetJob(device, metrics, settings, hole);
    benchmark::DoNotOptimize(log);
  }
  state.counters["calls/sheet"] =
      static_cast<double>(device.canvas.calls) / static_cast<double>(state.iterations());
  state.SetLabel(TagKinds()[static_cast<size_t>(settings.kindIndex)].name);
}
BENCHMARK(BM_DensestSheet)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
