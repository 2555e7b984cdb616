#include "image/text_import.h"

#include <gtest/gtest.h>

#include <string>

#include "image/document_image.h"

namespace selfview {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}
std::string text_of(const std::vector<std::uint8_t>& b) {
  return {b.begin(), b.end()};
}

ImportOptions with_tab_size(int n) {
  ImportOptions o;
  o.tab_size = n;
  return o;
}
ImportOptions keeping_tabs() {
  ImportOptions o;
  o.keep_tabs = true;
  return o;
}
ImportOptions as_cp437() {
  ImportOptions o;
  o.encoding = TextEncoding::cp437;
  return o;
}
// A stand-in for the library's transliteration that the commands ask after the look-alike
// table: a few characters it knows, a combining accent that it drops.
std::optional<std::vector<std::uint8_t>> further(char32_t c) {
  switch (c) {
    case 0xA9:
      return bytes("(C)");
    case 0x2DC:
      return bytes("~");
    case 0x133:
      return bytes("ij");
    case 0x20AC:
      return bytes("EUR");
    case 0x301:
      return bytes("");
    default:
      return std::nullopt;
  }
}
ImportOptions translit() {
  ImportOptions o;
  o.translit = true;
  o.further = further;
  return o;
}
ImportOptions literal(TextEncoding encoding = TextEncoding::utf8) {
  ImportOptions o;
  o.literal = true;
  o.encoding = encoding;
  return o;
}

TEST(ImportText, StoresCodePage437WithCrLfAndExpandedTabs) {
  struct Case {
    const char* what;
    std::string input;
    std::string stored;
    ImportOptions options = {};
  };
  const Case cases[] = {
      {"LF line ends", "AB\n\n", "AB\r\n\r\n"},
      {"CR LF line ends, final one missing", "a\r\nb", "a\r\nb\r\n"},
      {"a byte order mark is dropped", "\xEF\xBB\xBFhi\n", "hi\r\n"},
      {"accents, symbols and box drawing",
       "\xC3\xA9\xE2\x98\xBA\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x8C\x82\xC2\xA0",
       "\x82\x01\xC9\xCD\xBB\x7F\xFF\r\n"},
      {"controls keep their byte", std::string("\f\x1B\x7F\0x", 5),
       std::string("\f\x1B\x7F\0x\r\n", 7)},
      {"a tab goes to the next stop of 8", "a\tb\n12345678\tc",
       "a       b\r\n12345678        c\r\n"},
      {"a colour code takes no column", "~1fa\tb", "~1fa       b\r\n"},
      {"a literal tilde takes one", "~~\tx", "~~       x\r\n"},
      {"a bookmark marker takes none", "~#1\tx", "~#1        x\r\n"},
      {"a tab naming a bookmark is a name", "~#\tx\ty", "~#\tx       y\r\n"},
      {"a tilde before a non-digit shows", "~g\t", "~g      \r\n"},
      {"a tilde before one digit is dropped", "~1x\t", "~1x      \r\n"},
      {"a tilde before a tab shows", "~\tx", "~       x\r\n"},
      {"the circle glyph of byte 9 is no tab",
       "a\xE2\x97\x8B"
       "b",
       "a\tb\r\n"},
      {"tab size 4", "ab\tc\td", "ab  c   d\r\n", with_tab_size(4)},
      {"tab size 1", "a\t\tb", "a  b\r\n", with_tab_size(1)},
      {"tabs kept", "a\tb\n", "a\tb\r\n", keeping_tabs()},
      {"code page 437 bytes as they are", "\x82\xC9\xFF\t.\n", "\x82\xC9\xFF     .\r\n",
       as_cp437()},
      {"translit: look-alikes first (heavy and rounded lines, a triangle, a check mark)",
       "\xE2\x94\x81\xE2\x94\x8F\xE2\x95\xAD\xE2\x96\xB6\xE2\x9C\x93\xE2\x80\x94",
       "\xCD\xC9\xDA\x10\xFB\xC4\r\n", translit()},
      {"translit without a further transliteration: look-alike or ?", "\xC5\x99\xC2\xA9", "r?\r\n",
       [] {
         ImportOptions o;
         o.translit = true;
         return o;
       }()},
      {"literal: every tilde doubled, a tab counting each pair as one column",
       "1~deb12u1 ~~ ~#1\tx", "1~~deb12u1 ~~~~ ~~#1        x\r\n", literal()},
      {"literal code page 437", "~1f\n", "~~1f\r\n", literal(TextEncoding::cp437)},
      {"translit: the closest forms",
       "\xE2\x80\x9CJi\xC5\x99\xC3\xAD\xE2\x80\x9D \xE2\x80\x93 \xC2\xA9",
       "\"Jir\xA1"
       "\" - (C)\r\n",
       translit()},
      {"translit: a character with a glyph stays", "\xC2\xBD\xC3\xA9", "\xAB\x82\r\n", translit()},
      {"translit: a tilde shows as one",
       "a\xCB\x9C"
       "1f",
       "a~~1f\r\n", translit()},
      {"translit: a tilde before a replacement still shows",
       "~\xC4\x81"
       "b",
       "~~ab\r\n", translit()},
      {"translit: a tilde and one digit before a replacement still vanish", "~1\xC4\x81", "1a\r\n",
       translit()},
      {"translit: a replacement names a bookmark", "~#\xC4\x81", "~#a\r\n", translit()},
      {"translit: markup of the input stays", "~ab~~", "~ab~~\r\n", translit()},
      {"translit: a replacement takes its columns before a tab", "\xC4\xB3\tx", "ij      x\r\n",
       translit()},
      {"translit: the glyph of a line end, a combining accent, an emoji",
       "\xE2\x99\xAA e\xCC\x81 \xF0\x9F\x98\x80", "? e ?\r\n", translit()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportResult r = import_text(bytes(c.input), c.options);
    ASSERT_EQ(r.errors.size(), 0u) << r.errors.front().message;
    EXPECT_EQ(text_of(r.text), c.stored);
    EXPECT_FALSE(check_text(r.text).has_value());
  }
}

// A line of printable ASCII is taken 16 bytes at a time: one byte that is none (a tab, an é, a
// CR that ends the line) at any place of lines of any length up to three blocks must end the run
// there.
TEST(ImportText, EndsAPrintableRunAtTheFirstByteThatIsNone) {
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
      const std::string before(at, 'a');
      const std::string after(length - at - 1, 'b');
      const std::string blanks(8 - at % 8, ' ');
      EXPECT_EQ(text_of(import_text(bytes(before + "\t" + after + "\n"), {}).text),
                before + blanks + after + "\r\n");
      EXPECT_EQ(text_of(import_text(bytes(before + "\xc3\xa9" + after), {}).text),
                before + "\x82" + after + "\r\n");
      EXPECT_EQ(text_of(import_text(bytes(before + "\r\n" + after), {}).text),
                before + "\r\n" + (after.empty() ? "" : after + "\r\n"));
    }
  }
}

// Lines of printable ASCII are copied as they are read up to a length, and longer ones found
// first: lines about that length, and one with a tab after it.
TEST(ImportText, StoresLongLinesOfPrintableAsciiWhole) {
  std::string input;
  std::string stored;
  for (const std::size_t length : {4095u, 4096u, 4097u, 5000u, 20000u}) {
    const std::string line(length, static_cast<char>('a' + length % 26));
    input += line + "\n";
    stored += line + "\r\n";
  }
  const std::string tabbed = std::string(4100, 'x') + "\ty";
  input += tabbed;
  stored += std::string(4100, 'x') + std::string(4, ' ') + "y\r\n";
  ImportOptions whole;
  whole.whole = true;
  EXPECT_EQ(text_of(import_text(bytes(input), whole).text), stored);
}

TEST(ImportText, RefusesBadInputsAndSaysWhere) {
  struct Case {
    std::string input;
    std::size_t line, column;
    std::string message;
    ImportOptions options = {};
  };
  const std::string cr = "a CR that is not followed by LF; lines must end with LF or CR LF";
  const Case cases[] = {
      {"", 1, 1, "the text is empty; a packaged document needs at least one line"},
      {"\xEF\xBB\xBF", 1, 1, "the text is empty; a packaged document needs at least one line"},
      {"", 1, 1, "the text is empty; a packaged document needs at least one line", as_cp437()},
      {"ab\rc\n", 1, 3, cr},
      {"ab\n\xC3\xA9\r", 2, 2, cr},
      {"ab\r\r\n", 1, 3, cr, as_cp437()},
      {"ab\n\xC3(", 2, 1,
       "invalid UTF-8: the UTF-8 character that starts with byte 0xC3 is cut short"},
      {"x\xE2\x94", 1, 2,
       "invalid UTF-8: the UTF-8 character that starts with byte 0xE2 is cut short"},
      {"x\xFF", 1, 2, "invalid UTF-8: byte 0xFF cannot start a UTF-8 character"},
      {"\x80", 1, 1, "invalid UTF-8: byte 0x80 cannot start a UTF-8 character"},
      {"\xC0\x80", 1, 1, "invalid UTF-8: byte 0xC0 cannot start a UTF-8 character"},
      {"\xE0\x80\x80", 1, 1, "invalid UTF-8: the bytes from 0xE0 on encode no character"},
      {"\xED\xA0\x80", 1, 1, "invalid UTF-8: the bytes from 0xED on encode no character"},
      {"\xF4\x90\x80\x80", 1, 1, "invalid UTF-8: the bytes from 0xF4 on encode no character"},
      {"\xC3\xA9\xE2\x82\xAC", 1, 2, "U+20AC (\xE2\x82\xAC) has no glyph in code page 437"},
      {"ab\xE2\x99\xAA", 1, 3,
       "U+266A (\xE2\x99\xAA) is the glyph of byte 0x0D, a line end, which cannot stand inside "
       "a line"},
      {"\t\xF0\x9F\x98\x80", 1, 2, "U+1F600 (\xF0\x9F\x98\x80) has no glyph in code page 437"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const ImportResult r = import_text(bytes(c.input), c.options);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, c.line);
    EXPECT_EQ(r.errors[0].column, c.column);
    EXPECT_EQ(r.errors[0].message, c.message);
    EXPECT_TRUE(r.text.empty());
  }
}

TEST(ImportText, ListsEveryCharacterWithoutAGlyphUpToALimit) {
  std::string input = "a\xC5\x99\n";
  for (int i = 0; i < 30; ++i)
    input += "\xE2\x80\x94";
  input += "\n\xFF";
  const ImportResult r = import_text(bytes(input), {});
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(r.without_glyph, 31u);
  ASSERT_EQ(r.errors.size(), kListedGlyphErrors + 1);
  EXPECT_EQ(r.errors[0].line, 1u);
  EXPECT_EQ(r.errors[0].column, 2u);
  EXPECT_EQ(r.errors[0].message, "U+0159 (\xC5\x99) has no glyph in code page 437");
  EXPECT_EQ(r.errors[19].line, 2u);
  EXPECT_EQ(r.errors[19].column, 19u);
  EXPECT_EQ(r.errors[19].message, "U+2014 (\xE2\x80\x94) has no glyph in code page 437");
  // Reading stops at the first error that is not a missing glyph.
  EXPECT_EQ(r.errors[20].line, 3u);
  EXPECT_EQ(r.errors[20].message, "invalid UTF-8: byte 0xFF cannot start a UTF-8 character");
}

TEST(ImportText, TranslitNamesEveryReplacement) {
  const ImportResult r = import_text(bytes("\xC2\xA9\n\tx\xE2\x80\x94y\xCC\x81\n"), translit());
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(text_of(r.text), "(C)\r\n        x\xC4y\r\n");
  ASSERT_EQ(r.replacements.size(), 3u);
  const auto expect = [&](std::size_t k, std::size_t line, std::size_t column, char32_t c,
                          std::string by) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.replacements[k].line, line);
    EXPECT_EQ(r.replacements[k].column, column);
    EXPECT_EQ(r.replacements[k].code_point, c);
    EXPECT_EQ(text_of(r.replacements[k].bytes), by);
  };
  expect(0, 1, 1, 0xA9, "(C)");
  expect(1, 2, 3, 0x2014, "\xC4");
  expect(2, 2, 5, 0x301, "");
}

TEST(ImportText, LargestTextThatFitsAndTheSmallestThatDoesNot) {
  // Many lines, so the LineTable counts too: a line "x" takes 3 bytes of text and 2 of table.
  // 3061 (fixed part) + 12340 lines + the end marker, with 3 more characters on the first line:
  // 3061 + 3 + 12340 * 5 + 2 = 64766 bytes, the largest image.
  const auto input = [](std::size_t first_line_length) {
    std::string s(first_line_length, 'x');
    for (int i = 0; i < 12340; ++i)
      s += i == 0 ? "\n" : "x\n";
    return s;
  };
  const ImportResult ok = import_text(bytes(input(4)), {});
  ASSERT_TRUE(ok.errors.empty()) << ok.errors.front().message;
  EXPECT_EQ(image_size_for(static_cast<std::uint32_t>(ok.text.size()), 12340), kMaxImageSize);

  ImportOptions whole;
  whole.whole = true;
  EXPECT_EQ(import_text(bytes(input(5)), whole).text.size(), ok.text.size() + 1);

  const ImportResult too_large = import_text(bytes(input(5)), {});
  ASSERT_EQ(too_large.errors.size(), 1u);
  EXPECT_EQ(too_large.errors[0].line, 12340u);
  EXPECT_EQ(too_large.errors[0].column, 1u);
  EXPECT_EQ(too_large.errors[0].message,
            "the text is too large: its document image would be 64767 bytes, 1 more than the "
            "64766 that fit below the viewer's stack; this is the first line that does not fit, "
            "and pack --split writes the text as several packaged documents");
}

TEST(ImportText, MeasuresAHugeInputWithoutKeepingIt) {
  // A million tabs expand to 80 million blanks: counted, not stored.
  const ImportResult r = import_text(bytes(std::string(1'000'000, '\t')), with_tab_size(80));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 1u);
  EXPECT_EQ(r.errors[0].message,
            "the text is too large: its document image would be 80003067 bytes, 79938301 more "
            "than the 64766 that fit below the viewer's stack; this is the first line that does "
            "not fit, and pack --split writes the text as several packaged documents");
}

TEST(Cp437ToUtf8, EveryByteComesBackThroughImport) {
  std::vector<std::uint8_t> stored;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') stored.push_back(static_cast<std::uint8_t>(b));
  }
  stored.insert(stored.end(), {'\r', '\n', 'x', '\r', '\n'});
  const std::string utf8 = cp437_to_utf8(stored);
  EXPECT_EQ(utf8.substr(0, 4), std::string("\0\xE2\x98\xBA", 4));
  EXPECT_EQ(utf8.substr(utf8.size() - 3), "\nx\n");
  const ImportResult back = import_text(bytes(utf8), {});
  ASSERT_TRUE(back.errors.empty());
  EXPECT_EQ(back.text, stored);
}

TEST(Utf8ToCp437, ConvertsATitleOrSaysWhichCharacterFails) {
  EXPECT_EQ(utf8_to_cp437("R\xC3\xA9sum\xC3\xA9 \xE2\x95\x90").text, bytes("R\x82sum\x82 \xCD"));
  const ImportResult bad = utf8_to_cp437("ab\xE2\x82\xAC");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_EQ(bad.errors[0].column, 3u);
  EXPECT_EQ(bad.errors[0].message, "U+20AC (\xE2\x82\xAC) has no glyph in code page 437");
  EXPECT_EQ(utf8_to_cp437("ab\xE2\x82\xAC", true, further).text, bytes("abEUR"));
}

}  // namespace
}  // namespace selfview
