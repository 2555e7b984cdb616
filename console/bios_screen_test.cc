#include "console/bios_screen.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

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

// A screen whose every cell differs from its neighbours, so that a cell moved to the wrong place
// shows.
BiosScreen patterned_screen() {
  BiosScreen s;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      s.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
      s.write_char_attr(static_cast<std::uint8_t>(row * kScreenColumns + column),
                        static_cast<std::uint8_t>(row * 7 + column / 16), 1);
    }
  }
  return s;
}

TEST(BiosScreen, ScrollsMoveEachCellAsTheBiosDefinesIt) {
  struct Case {
    bool up;
    std::uint8_t count;
    Window window;
  };
  const Case cases[] = {
      {true, 1, {1, 0, 23, 79}},  {false, 1, {1, 0, 23, 79}}, {true, 3, {0, 0, 24, 79}},
      {false, 3, {0, 0, 24, 79}}, {true, 0, {1, 0, 23, 79}},  {false, 30, {2, 0, 5, 79}},
      {true, 2, {4, 10, 9, 40}},  {false, 2, {4, 10, 9, 40}}, {true, 1, {7, 79, 7, 79}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.up ? "up " : "down ") + std::to_string(c.count) + " rows " +
                 std::to_string(c.window.top) + " to " + std::to_string(c.window.bottom) +
                 ", columns " + std::to_string(c.window.left) + " to " +
                 std::to_string(c.window.right));
    const BiosScreen before = patterned_screen();
    // Cell by cell: a window row takes the row count rows below it (above it, scrolling down)
    // when that row lies in the window, and blanks in the fill otherwise.
    BiosScreen expected = before;
    const int height = c.window.bottom - c.window.top + 1;
    const int count = c.count == 0 || c.count > height ? height : c.count;
    for (int row = c.window.top; row <= c.window.bottom; ++row) {
      const int source = c.up ? row + count : row - count;
      for (int column = c.window.left; column <= c.window.right; ++column) {
        const bool kept = source >= c.window.top && source <= c.window.bottom;
        const Cell cell = kept ? before.cell(source, column) : Cell{' ', 0x5A};
        expected.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
        expected.write_char_attr(cell.character, cell.attribute, 1);
      }
    }
    expected.set_cursor(before.cursor());
    BiosScreen s = before;
    if (c.up) {
      s.scroll_up(c.count, 0x5A, c.window);
    } else {
      s.scroll_down(c.count, 0x5A, c.window);
    }
    EXPECT_EQ(s, expected) << describe_screen(s);
  }
}

// A console that has only the BIOS operations, so that a run of cells reaches its screen the
// way Console::write_cells does it by default: the cursor, then one cell, for each cell.
class CellByCellConsole : public Console {
 public:
  BiosScreen screen;
  void set_cursor(Cursor at) override { screen.set_cursor(at); }
  Cursor read_cursor() override { return screen.cursor(); }
  void scroll_up(std::uint8_t, std::uint8_t, Window) override {}
  void scroll_down(std::uint8_t, std::uint8_t, Window) override {}
  void write_char_attr(std::uint8_t character, std::uint8_t attribute,
                       std::uint16_t count) override {
    screen.write_char_attr(character, attribute, count);
  }
  void teletype(std::uint8_t) override {}
  Keystroke read_key() override { return {}; }
};

TEST(ScreenConsole, WritesARunOfCellsAsTheBiosCallsCellByCellDo) {
  struct Case {
    Cursor at;
    std::size_t count;
  };
  const Case cases[] = {{{3, 0}, 0}, {{3, 5}, 1}, {{0, 0}, 80}, {{24, 10}, 70}, {{12, 79}, 1}};
  std::vector<Cell> cells;
  for (int k = 0; k < kScreenColumns; ++k)
    cells.push_back({static_cast<std::uint8_t>('A' + k % 26), static_cast<std::uint8_t>(k)});
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.at.row) + ", column " + std::to_string(c.at.column) +
                 ", " + std::to_string(c.count) + " cells");
    MemoryConsole bulk;
    CellByCellConsole one_by_one;
    bulk.screen() = one_by_one.screen = patterned_screen();
    bulk.write_cells(c.at, std::span(cells).first(c.count));
    one_by_one.write_cells(c.at, std::span(cells).first(c.count));
    EXPECT_EQ(bulk.screen(), one_by_one.screen) << describe_screen(bulk.screen());
  }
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
