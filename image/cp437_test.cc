#include "image/cp437.h"

#include <gtest/gtest.h>

#include <string_view>

namespace selfview::cp437 {
namespace {

TEST(Cp437, EveryByteHasOneGlyphThatMapsBack) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto back = from_unicode(to_unicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, GlyphsOfTheControlRangeBoxesAndNul) {
  struct Case {
    std::uint8_t byte;
    const char* glyph;
  };
  const Case cases[] = {{0x00, " "}, {0x01, "☺"}, {0x0C, "♀"}, {0x1A, "→"}, {0x1B, "←"},
                        {0x18, "↑"}, {0x19, "↓"}, {0x7E, "~"}, {0x7F, "⌂"}, {0xB3, "│"},
                        {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFF, "\u00A0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(glyph_utf8(c.byte), c.glyph);
  }
  EXPECT_FALSE(from_unicode(U'€').has_value());
  EXPECT_FALSE(from_unicode(U'\U0001F600').has_value());
}

// The one UTF-8 reader of the text import and the terminal's keys: each status and how many
// bytes it covers.
TEST(DecodeUtf8, ReadsOneCharacterOrSaysWhatIsWrong) {
  struct Case {
    std::string_view bytes;
    Utf8Char expected;
  };
  using enum Utf8Status;
  const Case cases[] = {
      {"a\xC3", {ok, U'a', 1}},
      {"\xC3\xA9!", {ok, U'\u00E9', 2}},
      {"\xE2\x94\x80", {ok, U'\u2500', 3}},
      {"\xF4\x8F\xBF\xBF", {ok, U'\U0010FFFF', 4}},
      {"\x80", {bad_lead, 0, 1}},
      {"\xC1\x81", {bad_lead, 0, 1}},
      {"\xF5\x80\x80\x80", {bad_lead, 0, 1}},
      {"\xE2\x94", {cut_short, 0, 2}},
      {"\xE2x\x80", {bad_follower, 0, 1}},
      {"\xE2\x94x", {bad_follower, 0, 2}},
      {"\xE0\x82\xA2", {no_character, 0, 3}},
      {"\xED\xA0\x80", {no_character, 0, 3}},
      {"\xF4\x90\x80\x80", {no_character, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8Char got = decode_utf8(
        std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.code_point, c.expected.code_point);
    EXPECT_EQ(got.length, c.expected.length);
  }
}

}  // namespace
}  // namespace selfview::cp437
