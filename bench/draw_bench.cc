// Drawing and moving through the benchmark document on the in-memory console.
#include <benchmark/benchmark.h>

#include "bench/bench_document.h"
#include "screen/draw.h"
#include "viewer/scrolling.h"

namespace selfview::bench {
namespace {

/// What the viewer loop does at full_redraw. Kept out of line so that callgrind can count the
/// instructions of one redraw (--toggle-collect=*full_redraw*).
[[gnu::noinline]] void full_redraw(Viewer& v) {
  draw_frame(v);
  draw_page(v);
  draw_status(v);
}

/// What the viewer loop does for Down and for PgDn: the handler, then the redraw it names.
/// Out of line for callgrind too (--toggle-collect=*down_key* or *page_down_key*).
[[gnu::noinline]] void down_key(Viewer& v) {
  line_down(v);
  draw_status(v);
}
[[gnu::noinline]] void page_down_key(Viewer& v) {
  page_down(v);
  full_redraw(v);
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

/// A full redraw of a page where half the bytes of each line are colour codes. Its own routine,
/// so that callgrind can count it apart (--toggle-collect=*dense_redraw*).
[[gnu::noinline]] void dense_redraw(Viewer& v) {
  full_redraw(v);
}

void BM_DenseMarkupRedraw(benchmark::State& state) {
  BenchViewer b(dense_markup_document());
  b.segment->set_top_line(kDenseLines / 2);
  for (auto _ : state) {
    dense_redraw(b.viewer);
    benchmark::DoNotOptimize(b.console.screen());
  }
  state.SetItemsProcessed(state.iterations() * kScreenRows * kScreenColumns);
}
BENCHMARK(BM_DenseMarkupRedraw);

void BM_Down(benchmark::State& state) {
  BenchViewer b;
  b.segment->set_top_line(kMiddle);
  full_redraw(b.viewer);
  for (auto _ : state) {
    b.segment->set_top_line(kMiddle);
    down_key(b.viewer);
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
    page_down_key(b.viewer);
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
