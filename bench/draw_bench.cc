// Drawing and moving through the benchmark document on the in-memory console.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_document.h"
#include "console/memory_console.h"
#include "image/document_image.h"
#include "screen/draw.h"
#include "viewer/scrolling.h"

namespace selfview::bench {
namespace {

class NoDos : public DosServices {
 public:
  void display_string(std::span<const std::uint8_t>) override {}
  std::optional<FileHandle> create_file(std::string_view) override { return std::nullopt; }
  std::optional<FileHandle> open_file(std::string_view, std::uint8_t) override {
    return std::nullopt;
  }
  std::uint16_t write_file(FileHandle, std::span<const std::uint8_t>) override { return 0; }
  void close_file(FileHandle) override {}
};

/// A viewer on the benchmark document, its first screen drawn.
struct BenchViewer {
  BenchViewer() : segment(std::make_unique<ProgramSegment>()), viewer{*segment, console, dos} {
    const std::string text = bench_document();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (const auto problem = check_text(bytes)) {
      std::fprintf(stderr, "benchmark document: %s\n", problem->message.c_str());
      std::abort();
    }
    std::array<std::uint8_t, kTitleRowSize> title{};
    title.fill(0xCD);  // a double horizontal line
    segment->load_image(build_image(bytes, blank_code_region(), title));
  }

  std::unique_ptr<ProgramSegment> segment;
  MemoryConsole console;
  NoDos dos;
  Viewer viewer;
};

/// What the viewer loop does at full_redraw. Kept out of line so that callgrind can count the
/// instructions of one redraw (--toggle-collect=*full_redraw*).
[[gnu::noinline]] void full_redraw(Viewer& v) {
  draw_frame(v);
  draw_page(v);
  draw_status(v);
}

/// A page in the middle of the document, shifted by nothing.
constexpr std::int16_t kMiddle = 1000;

void BM_FullRedraw(benchmark::State& state) {
  BenchViewer b;
  b.segment->set_top_line(kMiddle);
  for (auto _ : state) {
    full_redraw(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
  state.SetItemsProcessed(state.iterations() * kScreenRows * kScreenColumns);
}
BENCHMARK(BM_FullRedraw);

void BM_Down(benchmark::State& state) {
  BenchViewer b;
  b.segment->set_top_line(kMiddle);
  full_redraw(b.viewer);
  for (auto _ : state) {
    b.segment->set_top_line(kMiddle);
    line_down(b.viewer);
    draw_status(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
}
BENCHMARK(BM_Down);

void BM_Up(benchmark::State& state) {
  BenchViewer b;
  b.segment->set_top_line(kMiddle);
  full_redraw(b.viewer);
  for (auto _ : state) {
    b.segment->set_top_line(kMiddle);
    line_up(b.viewer);
    draw_status(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
}
BENCHMARK(BM_Up);

void BM_PgDn(benchmark::State& state) {
  BenchViewer b;
  for (auto _ : state) {
    b.segment->set_top_line(kMiddle);
    page_down(b.viewer);
    full_redraw(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
}
BENCHMARK(BM_PgDn);

void BM_End(benchmark::State& state) {
  BenchViewer b;
  for (auto _ : state) {
    b.segment->set_top_line(0);
    go_end(b.viewer);
    full_redraw(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
}
BENCHMARK(BM_End);

}  // namespace
}  // namespace selfview::bench
