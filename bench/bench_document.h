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

/// Lines in the dense markup document, which the image's 64 KiB hold.
inline constexpr int kDenseLines = 200;

/// A text of kDenseLines lines in which half the bytes are markup: every line a colour code and
/// three plain bytes, again and again, for 100 shown columns. The digits of each code are drawn
/// from all 22 hexadecimal digits of either case. CR LF line ends.
std::string dense_markup_document();

/// A viewer on a document (by default the benchmark document), loaded and not yet drawn, its
/// title row a double line.
struct BenchViewer : MemoryViewer {
  BenchViewer();
  explicit BenchViewer(const std::string& text);
};

}  // namespace selfview::bench
