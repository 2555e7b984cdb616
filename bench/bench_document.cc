#include "bench/bench_document.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "image/document_image.h"

namespace selfview::bench {
namespace {

/// A fixed linear congruential sequence, so every run measures the same text.
class Sequence {
 public:
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_ = 2026;
};

constexpr std::array<std::string_view, 16> kWords = {
    "page", "line", "screen", "colour", "text", "view", "the", "a",
    "find", "mark", "row",    "column", "of",   "to",   "and", "document"};

constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";

/// Line lengths average about 25 bytes before the line end; one line in 16 is empty and one in 16
/// is wider than the screen.
std::uint32_t line_length(Sequence& s) {
  const std::uint32_t kind = s.next(16);
  if (kind == 0) return 0;
  if (kind == 1) return 90 + s.next(30);
  return 4 + s.next(33);
}

}  // namespace

std::string bench_document() {
  Sequence s;
  std::string text;
  for (int line = 0; line < kBenchLines; ++line) {
    const std::uint32_t length = line_length(s);
    std::string body;
    while (body.size() < length) {
      switch (s.next(8)) {
        case 0:  // a colour code
          body += '~';
          body += kHexDigits[s.next(static_cast<std::uint32_t>(kHexDigits.size()))];
          body += kHexDigits[s.next(static_cast<std::uint32_t>(kHexDigits.size()))];
          break;
        case 1:  // a literal tilde
          body += "~~";
          break;
        case 2:  // a bookmark marker
          body += "~#";
          body += static_cast<char>('0' + s.next(10));
          break;
        default:
          body += kWords[s.next(kWords.size())];
          body += ' ';
          break;
      }
    }
    text += body;
    text += "\r\n";
  }
  return text;
}

std::string dense_markup_document() {
  constexpr int kShownColumns = 100;
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyz .,";
  Sequence s;
  const auto pick = [&](std::string_view from) {
    return from[s.next(static_cast<std::uint32_t>(from.size()))];
  };
  std::string text;
  for (int line = 0; line < kDenseLines; ++line) {
    for (int column = 0; column < kShownColumns; column += 3) {
      text += '~';
      text += pick(kHexDigits);
      text += pick(kHexDigits);
      for (int k = 0; k < 3; ++k)
        text += pick(kPlain);
    }
    text += "\r\n";
  }
  return text;
}

BenchViewer::BenchViewer() : BenchViewer(bench_document()) {}

BenchViewer::BenchViewer(const std::string& text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (const auto problem = check_text(bytes)) {
    std::fprintf(stderr, "benchmark document: %s\n", problem->message.c_str());
    std::abort();
  }
  std::array<std::uint8_t, kTitleRowSize> title{};
  title.fill(0xCD);  // a double horizontal line
  segment->load_image(build_image(bytes, blank_code_region(), title));
}

}  // namespace selfview::bench
