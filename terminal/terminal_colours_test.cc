/*
 * Checks chosen attributes against their sequences, then a sparsely written screen against its
 * whole expected text.
 */
#include "terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace selfview {
namespace {

TEST(TerminalColours, AttributesBecomeTheirSgrSequence) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  // 0x8C is blink, background 0 and bright foreground 4: 90 + 1 gives 91, then 40, then 5.
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x0F, "\x1b[0;97;40m"}, {0x70, "\x1b[0;30;47m"},
      {0x1B, "\x1b[0;96;44m"},   {0x4E, "\x1b[0;93;41m"}, {0x01, "\x1b[0;34;40m"},
      {0x06, "\x1b[0;33;40m"},   {0x25, "\x1b[0;35;42m"}, {0x8C, "\x1b[0;91;40;5m"},
      {0xF0, "\x1b[0;30;47;5m"}, {0x30, "\x1b[0;30;46m"}, {0x09, "\x1b[0;94;40m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(sgr_for_attribute(c.attribute), c.sgr);
  }
}

TEST(TerminalColours, ScreenShowsEveryCellWithItsRunsOfAttribute) {
  BiosScreen screen;
  screen.set_cursor({0, 0});
  screen.write_char_attr(0xC9, 0x1B, 1);  // a box corner
  screen.set_cursor({0, 1});
  screen.write_char_attr('A', 0x1B, 2);
  screen.set_cursor({24, 78});
  screen.write_char_attr(0, 0x70, 2);  // NUL shows as a blank
  // The literal breaks before AA because A is a hex digit and would extend the \x94 escape.
  std::string expected =
      "\x1b[0;96;44m\xe2\x95\x94"
      "AA\x1b[0;37;40m" +
      std::string(77, ' ') + "\x1b[0m\n";
  // Rows 1 to 23 were not written, so a new screen must hold blanks of attribute 0x07 there, one
  // run per row.
  for (int row = 1; row < 24; ++row)
    expected += "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m\n";
  expected += "\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[0;30;47m  \x1b[0m\n";
  EXPECT_EQ(screen_ansi(screen), expected);
}

}  // namespace
}  // namespace selfview
