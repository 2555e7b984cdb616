#include "screen/draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::expect_page;
using testing::expect_screen;
using testing::Page;
using testing::TestViewer;

struct FirstScreenCase {
  const char* what;
  std::string text;
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
  std::uint8_t clear = 0x07;
};

// A leading colour code is applied before the first clear; anything else at the start leaves
// the stored attribute 0x07.
const FirstScreenCase kStartCases[] = {
    {"a leading colour code", "~1bHi\r\nyou\r\n", {"Hi", "you"}, {}, 0x1B},
    {"lower-case digits", "~4eA\r\n", {"A"}, {}, 0x4E},
    {"a literal tilde", "~~1b\r\n", {"~1b"}, {}},
    {"a marker", "~#1b\r\n", {"b"}, {}},
    {"a tilde and a non-digit", "~g1\r\n", {"~g1"}, {}},
    {"a tilde and one digit", "~1g\r\n", {"1g"}, {}},
    {"a lone tilde", "~\r\n", {"~"}, {}},
};

TEST(ViewerStart, ClearsTheTextAreaInALeadingColourCode) {
  for (const FirstScreenCase& c : kStartCases) {
    SCOPED_TRACE(c.what);
    TestViewer t(c.text);
    t.run("Esc");
    expect_page(t.screens().at(0), {.rows = c.rows, .attributes = c.attributes, .clear = c.clear});
  }
}

struct SkipCase {
  const char* what;
  std::int16_t column_offset;
  std::string text;
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
  const char* col;
};

// The sideways skip passes over raw bytes, markup included, and reading starts afresh after it.
const SkipCase kSkipCases[] = {
    {"a line as long as the skip stays blank, one byte more shows it",
     10,
     "0123456789\r\n0123456789A\r\n\r\n",
     {"", "A"},
     {},
     "011"},
    {"a colour code inside the skip is not applied",
     5,
     "xy~1fabc\r\nvwxyzd\r\n",
     {"abc", "d"},
     {},
     "006"},
    {"a skip that ends past a tilde shows the digits", 4, "abc~1fX\r\n", {"1fX"}, {}, "005"},
    {"a skip that ends between two tildes", 3, "ab~~z\r\n", {"~z"}, {}, "004"},
    {"a skip that ends past a marker's number sign", 3, "a~#1b\r\n", {"1b"}, {}, "004"},
    {"a skip that ends on a colour code applies it",
     2,
     "ab~2fcd\r\nxyef\r\n",
     {"cd", "ef"},
     {"2F*2 07*78", "2F*2 07*78"},
     "003"},
    {"a skip far past every line", 2000, "short\r\n", {}, {}, "001"},
};

TEST(DrawPage, SkipsColumnOffsetRawBytesOfEveryLine) {
  for (const SkipCase& c : kSkipCases) {
    SCOPED_TRACE(c.what);
    TestViewer t(c.text);
    t.segment().set_column_offset(c.column_offset);
    t.run("Esc");
    expect_page(t.screens().at(0), {.rows = c.rows, .attributes = c.attributes, .col = c.col});
  }
}

struct BrokenImageCase {
  const char* what;
  std::string text;
  std::uint16_t text_length;  ///< stored over the true length
  int entry;                  ///< a LineTable entry to overwrite, or -1
  Address entry_address;
  std::vector<std::string> rows;
};

// The viewer validates nothing, so the drawer itself stays inside the text, whatever the image's
// DocumentHeader and LineTable say.
const BrokenImageCase kBrokenImages[] = {
    {"a last line without its line end", "abc\r\nxyz\r\n", 7, -1, 0, {"abc", "xy"}},
    {"a marker cut by the end of the text", "ab~#1\r\n", 4, -1, 0, {"ab"}},
    {"a colour code cut by the end of the text", "a~1f\r\n", 3, -1, 0, {"a1"}},
    {"a line wider than a block cut by the end of the text",
     std::string(20, 'x') + "\r\n",
     18,
     -1,
     0,
     {std::string(18, 'x')}},
    {"a line that starts before the text", "abc\r\nxyz\r\n", 10, 1, 0x0100, {"abc"}},
    {"a line that starts past the text", "abc\r\nxyz\r\n", 10, 1, 0xFF00, {"abc"}},
};

TEST(DrawPage, StaysInsideTheTextOfABrokenImage) {
  for (const BrokenImageCase& c : kBrokenImages) {
    SCOPED_TRACE(c.what);
    TestViewer t(c.text);
    t.segment().set_word(image_map::text_length.address, c.text_length);
    if (c.entry >= 0) {
      t.segment().set_word(static_cast<Address>(t.segment().line_table() + 2 * c.entry),
                           c.entry_address);
    }
    t.run("Right Esc");
    expect_page(t.screens().at(0), {.rows = c.rows});
    expect_page(t.screens().at(1), {.col = "021"});
  }
}

TEST(DrawFrame, DrawsEveryTitleByteFromColumn0To79) {
  std::array<std::uint8_t, kTitleRowSize> title{};
  title[0] = 'A';
  title[1] = 0xC9;  // a box corner
  title[78] = 0xBB;
  title[79] = 'Z';
  TestViewer t("~1fx\r\n", title);
  t.run("Esc");
  const std::string text =
      "A\u2554" + std::string(76, ' ') + "\u2557Z\n" + "x\n" + std::string(22, '\n') + "\n";
  std::string attributes = "0F*80\n";
  for (int r = 1; r <= 23; ++r)
    attributes += "1F*80\n";
  attributes += "07*80\n";
  // After Esc: the title and the page stay, the status row is blank in 0x07, the cursor at the
  // start of row 23.
  expect_screen(t.console().screen(), text, attributes, {23, 0});
}

struct StatusCase {
  std::int16_t top_line;
  std::int16_t column_offset;
  const char* row;
  const char* col;
};

// Both values are taken unsigned, plus one, and only their last digits shown.
const StatusCase kStatusCases[] = {
    {0, 0, "0001", "001"},         {9998, 0, "9999", "001"},        {9999, 0, "0000", "001"},
    {12344, 0, "2345", "001"},     {0, 998, "0001", "999"},         {0, 999, "0001", "000"},
    {0, 1000, "0001", "001"},      {0, 1020, "0001", "021"},        {-1, -1, "0000", "000"},
    {32767, 32767, "2768", "768"}, {-32768, -32768, "2769", "769"},
};

TEST(DrawStatus, ShowsTheLastDigitsOfTopLineAndColumnOffsetPlusOne) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(std::to_string(c.top_line) + ", " + std::to_string(c.column_offset));
    TestViewer t("x\r\n");
    t.segment().set_top_line(c.top_line);
    t.segment().set_column_offset(c.column_offset);
    draw_status(t.viewer());
    std::string attributes;
    for (int r = 0; r < 24; ++r)
      attributes += "07*80\n";
    expect_screen(t.console().screen(),
                  std::string(24, '\n') + testing::status_text(c.row, c.col) + "\n",
                  attributes + "0F*80\n", {24, 79});
    // The digits stay in the template until the next drawing of the status row.
    const auto digit = [&](int k) {
      return static_cast<char>(
          t.segment().byte(static_cast<Address>(image_map::status_template.address + k)));
    };
    EXPECT_EQ(std::string({digit(67), digit(68), digit(69), digit(70)}), c.row);
    EXPECT_EQ(std::string({digit(76), digit(77), digit(78)}), c.col);
  }
}

TEST(ParseColourCode, SetsTheAttributeOnlyForTwoDigits) {
  struct Case {
    const char* bytes;
    int advance;
    std::uint8_t attribute;
  };
  const Case cases[] = {{"1f", 2, 0x1F}, {"F1", 2, 0xF1}, {"09", 2, 0x09}, {"aB", 2, 0xAB},
                        {"1g", 0, 0x07}, {"g1", 0, 0x07}, {"~1", 0, 0x07}, {"1", 0, 0x07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestViewer t(std::string(c.bytes) + "\r\n");
    const Address at = image_map::kTextStart;
    EXPECT_EQ(parse_colour_code(t.viewer(), at), at + c.advance);
    EXPECT_EQ(t.segment().current_attribute(), c.attribute);
  }
}

}  // namespace
}  // namespace selfview
