#include "console/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "image/cp437.h"

namespace selfview {
namespace {

// Sets LC_CTYPE for one test and puts the locale found back afterwards.
class CtypeLocale {
 public:
  explicit CtypeLocale(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// A terminal whose acsc maps each VT100 line-drawing letter to a letter of its own: upper case.
constexpr std::string_view kAcsc = "qQxXlLkKmMjJtTuUwWvVnNaA0O";

struct GlyphCase {
  std::uint8_t byte;
  Glyph with_line_drawing;
  Glyph without;
};

TEST(GlyphTable, OutsideUtf8FallsBackToLineDrawingThenAscii) {
  const CtypeLocale locale("C");
  ASSERT_TRUE(locale.ok());
  const GlyphCase cases[] = {
      {'A', {"A", false}, {"A", false}},  {0x00, {" ", false}, {" ", false}},
      {0xC4, {"Q", true}, {"-", false}},   // single horizontal line
      {0xCD, {"Q", true}, {"-", false}},   // double: a single one
      {0xBA, {"X", true}, {"|", false}},   // double vertical
      {0xC9, {"L", true}, {"+", false}},   // double upper left corner
      {0xCE, {"N", true}, {"+", false}},   // double crossing
      {0xB1, {"A", true}, {":", false}},   // shade
      {0xDB, {"O", true}, {"#", false}},   // full block
      {0x18, {"^", false}, {"^", false}},  // an arrow this terminal has no character for
      {0xE1, {"?", false}, {"?", false}},  // no stand-in at all
  };
  const auto with = glyph_table(kAcsc, true);
  const auto without = glyph_table(kAcsc, false);
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(with[c.byte].bytes, c.with_line_drawing.bytes);
    EXPECT_EQ(with[c.byte].line_drawing, c.with_line_drawing.line_drawing);
    EXPECT_EQ(without[c.byte].bytes, c.without.bytes);
    EXPECT_EQ(without[c.byte].line_drawing, c.without.line_drawing);
  }
}

TEST(GlyphTable, InUtf8EveryByteIsItsGlyph) {
  const CtypeLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  const auto table = glyph_table(kAcsc, true);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(table[byte].bytes, cp437::glyph_utf8(byte));
    EXPECT_FALSE(table[byte].line_drawing);
  }
}

}  // namespace
}  // namespace selfview
