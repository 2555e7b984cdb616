/*
 * Writes a few cells to a screen and compares the whole fragment from screen_html with one built
 * by hand, so a stray span, line break or blank fails it too.
 */
#include "picture/screen_html.h"

#include <gtest/gtest.h>

namespace selfview {
namespace {

constexpr const char* kOpen =
    "<pre class=\"selfview-screen\" style=\"display:inline-block;margin:0;padding:0;"
    "font-family:monospace\">";
constexpr const char* kGrey = "<span style=\"color:#aaaaaa;background:#000000\">";

TEST(ScreenHtml, ShowsEveryCellInItsColoursWithTheMarkupCharactersEscaped) {
  BiosScreen screen;
  const auto put = [&](int row, int column, std::uint8_t character, std::uint8_t attribute) {
    // The cursor is set for each cell, so the test does not rest on where a write leaves it.
    screen.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
    screen.write_char_attr(character, attribute, 1);
  };
  put(0, 0, '<', 0x1E);
  put(0, 1, '&', 0x9E);  // blinks, so it shares the run of the cell before it
  put(0, 2, '>', 0x1E);
  put(0, 3, 0xC9, 0x4F);  // a box corner
  // Without bit 7, 0xF6 is 0x76: foreground 6 (#aa5500) on background 7 (#aaaaaa).
  put(0, 4, 0x01, 0xF6);  // a face, blinking brown on light grey
  put(24, 79, 0, 0x70);   // NUL shows as a blank
  std::string expected = std::string(kOpen) +
                         "<span style=\"color:#ffff55;background:#0000aa\">&lt;&amp;&gt;</span>"
                         "<span style=\"color:#ffffff;background:#aa0000\">\u2554</span>"
                         "<span style=\"color:#aa5500;background:#aaaaaa\">\u263a</span>" +
                         kGrey + std::string(75, ' ') + "</span>";
  // Runs do not carry over from row to row: each untouched row has its own span of 80 blanks.
  for (int row = 1; row < 24; ++row)
    expected += "\n" + std::string(kGrey) + std::string(80, ' ') + "</span>";
  expected += "\n" + std::string(kGrey) + std::string(79, ' ') +
              "</span><span style=\"color:#000000;background:#aaaaaa\"> </span></pre>\n";
  EXPECT_EQ(screen_html(screen), expected);
}

}  // namespace
}  // namespace selfview
