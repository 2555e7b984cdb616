#include "console/bios_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_console.h"

namespace selfview {
namespace {

std::string rows(std::initializer_list<std::string> top) {
  std::string out;
  int n = 0;
  for (const auto& r : top)
    out += r + "\n", ++n;
  for (; n < kScreenRows; ++n)
    out += "\n";
  return out;
}

void put(BiosScreen& s, int row, std::string_view text, std::uint8_t attribute = 0x07) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(i)});
    s.write_char_attr(static_cast<std::uint8_t>(text[i]), attribute, 1);
  }
}

TEST(BiosScreen, WriteFillsCountCellsAndLeavesTheCursor) {
  BiosScreen s;
  s.set_cursor({1, 78});
  s.write_char_attr('#', 0x70, 4);
  EXPECT_EQ(s.cursor(), (Cursor{1, 78}));
  EXPECT_EQ(screen_text(s), rows({"", std::string(78, ' ') + "##", "##"}));
  s.set_cursor({24, 79});
  s.write_char_attr(0, 0x1F, 100);  // stops at the end of the screen
  EXPECT_EQ(s.cell(24, 79), (Cell{0, 0x1F}));
}

TEST(BiosScreen, ScrollsMoveTheWindowOnlyAndFillTheFreedRow) {
  BiosScreen s;
  for (int r = 0; r < 4; ++r)
    put(s, r, std::string(1, static_cast<char>('a' + r)) + "xyz");
  s.scroll_up(1, 0x1E, {1, 0, 3, 1});
  EXPECT_EQ(screen_text(s), rows({"axyz", "cxyz", "dxyz", "  yz"}));
  EXPECT_EQ(s.cell(3, 1).attribute, 0x1E);
  EXPECT_EQ(s.cell(3, 2).attribute, 0x07);
  s.scroll_down(1, 0x2A, {0, 0, 2, 79});
  EXPECT_EQ(screen_text(s), rows({"", "axyz", "cxyz", "  yz"}));
  EXPECT_EQ(screen_attributes(s).substr(0, 6), "2A*80\n");
  s.scroll_down(0, 0x4F, {1, 0, 3, 79});
  EXPECT_EQ(screen_text(s), rows({}));
  EXPECT_EQ(screen_attributes(s).substr(0, 24), "2A*80\n4F*80\n4F*80\n4F*80\n");
}

TEST(BiosScreen, TeletypeActsOnControlsWrapsAndScrollsPastTheLastRow) {
  BiosScreen s;
  put(s, 0, "top");
  put(s, 24, "", 0x0F);
  s.set_cursor({24, 0});
  s.write_char_attr(' ', 0x3C, 80);
  for (const char c : std::string("ab\bc\x07\rZ"))
    s.teletype(static_cast<std::uint8_t>(c));
  EXPECT_EQ(s.cursor(), (Cursor{24, 1}));
  EXPECT_EQ(s.cell(24, 0), (Cell{'Z', 0x3C}));  // keeps the attribute already there
  EXPECT_EQ(s.cell(24, 1), (Cell{'c', 0x3C}));
  s.teletype('\n');
  EXPECT_EQ(s.cursor(), (Cursor{24, 1}));
  EXPECT_EQ(screen_text(s).substr(0, 1), "\n");  // "top" scrolled off
  EXPECT_EQ(s.cell(23, 0).character, 'Z');
  EXPECT_EQ(s.cell(24, 0).attribute, 0x3C);
  s.set_cursor({24, 79});
  s.teletype('!');
  EXPECT_EQ(s.cursor(), (Cursor{24, 0}));
  EXPECT_EQ(s.cell(23, 79).character, '!');
}

TEST(BiosScreen, DumpShowsGlyphsAndAttributeRuns) {
  BiosScreen s;
  put(s, 0, "\x01\xC9\xCD~", 0x1B);
  EXPECT_EQ(screen_text(s).substr(0, screen_text(s).find('\n')), "☺╔═~");
  EXPECT_EQ(screen_attributes(s).substr(0, 12), "1B*4 07*76\n0");
}

TEST(MemoryConsole, EmptyKeyScriptStopsTheReaderAndSnapshotsEveryWait) {
  MemoryConsole console(std::vector<Keystroke>{{0x50, 0}});
  console.record_snapshots(true);
  console.write_char_attr('A', 0x07, 1);
  EXPECT_EQ(console.read_key(), (Keystroke{0x50, 0}));
  console.write_char_attr('B', 0x07, 1);
  EXPECT_THROW(console.read_key(), NoKeyLeft);
  ASSERT_EQ(console.snapshots().size(), 2u);
  EXPECT_EQ(console.snapshots()[0].cell(0, 0).character, 'A');
  EXPECT_EQ(console.snapshots()[1].cell(0, 0).character, 'B');
}

}  // namespace
}  // namespace selfview
