#include "image/markup.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string_view>
#include <vector>

namespace selfview {

void PrintTo(const Markup& m, std::ostream* os) {
  *os << "{kind " << static_cast<int>(m.kind) << ", taken " << m.taken << ", shown " << m.shown
      << ", value " << static_cast<int>(m.value) << "}";
}

namespace {

using enum MarkupKind;

// What one reading takes and shows at the start of the bytes; the page-level cases, read by the
// drawer, this grammar and the 8086 viewer alike, are in viewer/markup_screen_test.cc.
TEST(ClassifyMarkup, ReadsEachFormAtTheStartOfTheBytes) {
  struct Case {
    std::string_view bytes;
    Markup expected;
  };
  const Case cases[] = {
      {"", {line_end, 0, 0}},
      {"\r\n", {line_end, 1, 0}},
      {"\n", {line_end, 1, 0}},
      {"a~", {plain, 1, 1}},
      {"~~1f", {literal_tilde, 2, 1}},
      {"~1f!", {colour_code, 3, 0, 0x1F}},
      {"~Fa", {colour_code, 3, 0, 0xFA}},
      {"~#1x", {bookmark_marker, 3, 0, '1'}},
      {"~#~#1", {bookmark_marker, 3, 0, '~'}},
      {"~#\r\n", {bookmark_marker, 3, 0, '\r'}},
      {"~#", {bookmark_marker, 2, 0}},
      {"~1", {lost_tilde, 1, 0}},
      {"~1g", {lost_tilde, 1, 0}},
      {"~1\r", {lost_tilde, 1, 0}},
      {"~", {stray_tilde, 1, 1}},
      {"~g1", {stray_tilde, 1, 1}},
      {"~\r\n", {stray_tilde, 1, 1}},
      {"~ ", {stray_tilde, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(classify_markup(bytes, 0), c.expected);
  }
}

TEST(ClassifyMarkup, NeverReadsPastTheEndOfTheBytes) {
  const std::string_view line = "x~1f";
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  EXPECT_EQ(classify_markup(bytes.first(3), 1), (Markup{lost_tilde, 1, 0}));
  EXPECT_EQ(classify_markup(bytes.first(2), 1), (Markup{stray_tilde, 1, 1}));
  EXPECT_EQ(classify_markup(bytes, 4), (Markup{line_end, 0, 0}));
}

// The drawer reads a tilde and the two bytes after it by kColourDigits and kTildeReadings: they
// must read every three such bytes as the grammar does.
TEST(MarkupTables, ReadEveryTildeAndTwoBytesAsTheGrammarDoes) {
  for (int next = 0; next < 256; ++next) {
    for (int third = 0; third < 256; ++third) {
      const std::array<std::uint8_t, kMarkupLength> bytes{
          text_bytes::kTilde, static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(third)};
      const Markup m = classify_markup(bytes, 0);
      const unsigned code = kColourDigits.background[bytes[1]] | kColourDigits.foreground[bytes[2]];
      const TildeReadings::Reading r = kTildeReadings.after[bytes[1]];
      SCOPED_TRACE(testing::Message() << "tilde, " << next << ", " << third);
      if (m.kind == colour_code) {
        ASSERT_EQ(code, m.value);
      } else {
        ASSERT_GE(code, ColourDigits::kNoColour);
        ASSERT_EQ(r.taken, m.taken);
        ASSERT_EQ(r.shown, m.shown);
      }
    }
  }
}

// plain_run_end reads a block at a time and the last bytes with the block that ends the text: from
// every place of texts of every length up to two blocks and a half, with each end of a run (and
// bytes that differ from one by a bit, and the zeros that a shift brings in) at every place, it
// must stop where the first byte that ends a plain run stands.
TEST(PlainRunEnd, StopsAtTheFirstByteThatEndsAPlainRun) {
  constexpr std::array<std::uint8_t, 7> kFillers{'a', 0x00, 0x0C, 0x0E, 0x7F, 0xFE, 0x8D};
  for (std::size_t size = 0; size <= 36; ++size) {
    for (const std::uint8_t filler : kFillers) {
      for (const std::uint8_t end : kPlainRunEnds) {
        for (std::size_t at = 0; at <= size; ++at) {
          std::vector<std::uint8_t> text(size, filler);
          if (at < size) text[at] = end;
          for (std::size_t from = 0; from <= size; ++from) {
            std::size_t expected = from;
            while (expected < size && !ends_plain_run(text[expected]))
              ++expected;
            ASSERT_EQ(plain_run_end(text, from), expected)
                << "size " << size << ", filler " << int{filler} << ", end " << int{end} << " at "
                << at << ", from " << from;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace selfview
