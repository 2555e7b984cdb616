// Searching the benchmark document: the searches that find nothing, which read every line.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_document.h"
#include "viewer/jumps.h"
#include "viewer/search.h"

namespace selfview::bench {
namespace {

/// A viewer on the benchmark document, the view at its top.
struct SearchViewer : BenchViewer {
  /// Puts a search text into the field, as find leaves it.
  void set_search(std::string_view text) {
    InputField field = segment->search_field();
    for (int i = 0; i < field.max(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      field.set_content(i, k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0);
    }
    segment->set_search_length(static_cast<std::uint16_t>(text.size()));
  }
};

// Kept out of line so that callgrind can count the instructions of one search
// (--toggle-collect=*failed_search* or *failed_bookmark_jump*).
[[gnu::noinline]] LoopEntry failed_search(Viewer& v) {
  return find_next(v);
}
[[gnu::noinline]] LoopEntry failed_bookmark_jump(Viewer& v, std::uint8_t name) {
  return jump_to_bookmark(v, name);
}

// A search for a text that no line holds, from the top: every line is read to its CR. The first
// byte decides the cost: "E" stands in most lines, in both cases, so nearly every word is a
// place to compare; "Z" stands nowhere.
void BM_FailedSearch(benchmark::State& state, std::string_view text) {
  SearchViewer b;
  b.set_search(text);
  for (auto _ : state) {
    b.segment->set_top_line(0);
    benchmark::DoNotOptimize(failed_search(b.viewer));
  }
  if (b.segment->top_line() != 0) state.SkipWithError("the search text was found");
  state.SetBytesProcessed(state.iterations() * b.segment->text_length());
  state.counters["text_bytes"] = b.segment->text_length();
}
BENCHMARK_CAPTURE(BM_FailedSearch, common_first_letter, "EQX");
BENCHMARK_CAPTURE(BM_FailedSearch, absent_first_letter, "ZQX");
BENCHMARK_CAPTURE(BM_FailedSearch, blank_first, " QX");

// A bookmark jump that finds nothing. The document names markers with all ten digits, so the
// jump asks for a name that no marker carries, and every line is scanned to its CR.
void BM_FailedBookmarkJump(benchmark::State& state) {
  SearchViewer b;
  for (auto _ : state) {
    b.segment->set_top_line(0);
    b.segment->set_column_offset(0);
    benchmark::DoNotOptimize(failed_bookmark_jump(b.viewer, 'X'));
  }
  if (b.segment->top_line() != 0) state.SkipWithError("a marker was found");
  state.SetBytesProcessed(state.iterations() * b.segment->text_length());
  state.counters["text_bytes"] = b.segment->text_length();
}
BENCHMARK(BM_FailedBookmarkJump);

}  // namespace
}  // namespace selfview::bench
