// A large document for benchmarks: about 55 KB of text in 2,000 lines, an image of 62 KB, close
// to the largest that fits below the stack, with markup on almost every line.
#pragma once

#include <string>

#include "core/memory_viewer.h"

namespace selfview::bench {

/// Lines in the benchmark document.
inline constexpr int kBenchLines = 2000;

/// The benchmark document's text, CR LF line ends. The same on every call: a fixed
/// pseudo-random sequence picks the words, colour codes, literal tildes and bookmark markers,
/// and the line lengths (empty lines and lines wider than the screen among them).
std::string bench_document();

/// A viewer on the benchmark document, loaded and not yet drawn, its title row a double line.
struct BenchViewer : MemoryViewer {
  BenchViewer();
};

}  // namespace selfview::bench
