#include "image/cp437.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace selfview::cp437
