#include "terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <span>
#include <string>

#include "image/cp437.h"
#include "posix/temporary_folder.h"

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

// Each case's glyph in the tables of the locale set now, with line drawing and without.
void expect_glyphs(std::span<const GlyphCase> cases) {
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
  expect_glyphs(cases);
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

// An 8-bit locale whose charset holds glyphs at the C1 control bytes 0x80 to 0x9F, as KOI8-R
// holds its box drawing: a terminal that obeys 8-bit controls would run them (0x9B is CSI, so
// the glyphs of "\xF52J" would clear the screen), so those glyphs take the stand-ins that a
// locale without them takes. The locale is compiled for the test with localedef.
TEST(GlyphTable, InAnEightBitLocaleNoGlyphIsSentAsAControlByte) {
  const testing::TemporaryFolder locales("selfview-locale");
  const std::string compile =
      "localedef -i ru_RU -f KOI8-R " + (locales / "ru_RU.KOI8-R").string() + " > /dev/null 2>&1";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ru_RU.KOI8-R";
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  const CtypeLocale locale("ru_RU.KOI8-R");
  ::unsetenv("LOCPATH");
  ASSERT_TRUE(locale.ok());
  const GlyphCase cases[] = {
      {'A', {"A", false}, {"A", false}},
      {0xC4, {"Q", true}, {"-", false}},         // horizontal line, KOI8-R 0x80
      {0xB3, {"X", true}, {"|", false}},         // vertical line, 0x81
      {0xDB, {"O", true}, {"#", false}},         // full block, 0x8D
      {0xF5, {"?", false}, {"?", false}},        // bottom half integral, 0x9B: CSI
      {0xCD, {"\xA0", false}, {"\xA0", false}},  // double horizontal: 0xA0 is no control
  };
  expect_glyphs(cases);
  const auto without = glyph_table(kAcsc, false);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string& sent = without[static_cast<std::size_t>(b)].bytes;
    EXPECT_FALSE(sent.size() == 1 && static_cast<unsigned char>(sent[0]) >= 0x80 &&
                 static_cast<unsigned char>(sent[0]) <= 0x9F);
  }
}

}  // namespace
}  // namespace selfview
