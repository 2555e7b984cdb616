#include "viewer/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "viewer/jumps.h"
#include "viewer/search.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using namespace selfview::testing;

// The two searches read the text as ranges, many lines in one pass. These tests hold them to the
// steps read literally, one line at a time and one byte at a time, on documents made to put the
// search text's bytes, markers, tildes and line ends everywhere, next to each other and at the
// edges of the blocks that the scan takes at once.

/// A document of `count` lines of 0 to 70 bytes drawn from a few that matter to the searches.
std::string mixed_document(std::uint32_t seed, int count) {
  constexpr std::string_view kBytes = "eEqQ~~~##12 x";
  std::string text;
  for (int line = 0; line < count; ++line) {
    seed = seed * 1664525u + 1013904223u;
    const std::uint32_t length = (seed >> 16) % 71;
    for (std::uint32_t k = 0; k < length; ++k) {
      seed = seed * 1664525u + 1013904223u;
      text += kBytes[(seed >> 16) % kBytes.size()];
    }
    text += "\r\n";
  }
  return text;
}

std::uint8_t fold(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c;
}

/// match_in_line's steps, one byte at a time.
bool steps_match(const ProgramSegment& segment, Address p) {
  const Address text = image_map::search_field.address + 1;
  const int n = segment.search_length();
  const Address end = segment.text_end();
  for (Address at = p; at < end && segment.byte(at) != text_bytes::kCr; ++at) {
    if (fold(segment.byte(at)) != segment.byte(text)) continue;
    if (n <= 1) return true;
    int k = 1;
    while (k < n) {
      const auto q = static_cast<Address>(at + k);
      if (q >= end || segment.byte(q) == text_bytes::kCr) return false;
      if (fold(segment.byte(q)) != segment.byte(static_cast<Address>(text + k))) break;
      ++k;
    }
    if (k == n) return true;
  }
  return false;
}

/// scan_bookmark's steps, one byte at a time.
std::optional<Address> steps_marker(const ProgramSegment& segment, Address p, std::uint8_t digit) {
  const Address end = segment.text_end();
  const auto take = [&](Address at) -> int {
    return at < end ? segment.byte(at) : text_bytes::kCr;
  };
  Address at = p;
  for (;;) {
    const int b = take(at++);
    if (b == text_bytes::kCr) return std::nullopt;
    if (b != text_bytes::kTilde) continue;
    const int next = take(at++);
    if (next == text_bytes::kCr) return std::nullopt;
    if (next != text_bytes::kNumberSign) continue;  // a literal tilde, or any other byte
    const int name = take(at);
    if (name == text_bytes::kCr) return std::nullopt;
    if (name == digit) return static_cast<Address>(at - 2);
  }
}

struct View {
  int top_line;
  int column_offset;
  bool operator==(const View&) const = default;
};

constexpr int kLines = 60;
// Views from the first line to past the last, shifted by nothing, a little and past most lines.
constexpr View kViews[] = {{0, 0}, {0, 5}, {7, 0}, {13, 17}, {30, 40}, {59, 0}, {59, 3}, {45, 90}};

TEST(LineScan, FindNextFindsWhatTheStepsFindLineByLine) {
  const std::string texts[] = {"E",   "EQ", "Q~",   "~~#", "E E", "QQQ",
                               "1 X", "#",  "QE~1", "eq",  "~#1", " "};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    TestViewer t(mixed_document(seed, kLines));
    ProgramSegment& segment = t.segment();
    for (const std::string& text : texts) {
      fill_field(segment.search_field(), text);
      segment.set_search_length(static_cast<std::uint16_t>(text.size()));
      for (const View& view : kViews) {
        SCOPED_TRACE("document " + std::to_string(seed) + ", text \"" + text + "\", top line " +
                     std::to_string(view.top_line) + ", column offset " +
                     std::to_string(view.column_offset));
        const auto expected = search_lines(
            segment, view.top_line + 1, 0, line_by_line(segment, [&](Address from) {
              return steps_match(segment, from) ? std::optional<Address>(from) : std::nullopt;
            }));
        segment.set_top_line(static_cast<std::int16_t>(view.top_line));
        segment.set_column_offset(static_cast<std::int16_t>(view.column_offset));
        find_next(t.viewer());
        const View found = expected ? View{expected->line, 0} : view;
        EXPECT_EQ((View{segment.top_line(), segment.column_offset()}), found);
      }
    }
  }
}

TEST(LineScan, ABookmarkJumpFindsWhatTheStepsFindLineByLine) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    TestViewer t(mixed_document(seed, kLines));
    ProgramSegment& segment = t.segment();
    for (const char name : {'1', '2', '3'}) {
      const auto digit = static_cast<std::uint8_t>(name);
      for (const View& view : kViews) {
        SCOPED_TRACE("document " + std::to_string(seed) + ", digit " + name + ", top line " +
                     std::to_string(view.top_line) + ", column offset " +
                     std::to_string(view.column_offset));
        const auto expected = search_lines(segment, view.top_line, view.column_offset + 1,
                                           line_by_line(segment, [&](Address from) {
                                             return steps_marker(segment, from, digit);
                                           }));
        segment.set_top_line(static_cast<std::int16_t>(view.top_line));
        segment.set_column_offset(static_cast<std::int16_t>(view.column_offset));
        jump_to_bookmark(t.viewer(), digit);
        const View found =
            expected ? View{expected->line, expected->at - segment.line_start(expected->line)}
                     : view;
        EXPECT_EQ((View{segment.top_line(), segment.column_offset()}), found);
      }
    }
  }
}

}  // namespace
}  // namespace selfview
