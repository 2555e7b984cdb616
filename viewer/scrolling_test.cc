#include "viewer/scrolling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::expect_page;
using testing::Page;
using testing::TestViewer;

std::string numbered(int k) {
  char line[16];
  std::snprintf(line, sizeof line, "line %02d", k);
  return line;
}

struct Move {
  const char* key;
  LoopEntry (*handler)(Viewer&);
};
constexpr Move kLeft{"Left", shift_left};
constexpr Move kRight{"Right", shift_right};
constexpr Move kHome{"Home", go_home};
constexpr Move kEnd{"End", go_end};
constexpr Move kPgUp{"PgUp", page_up};
constexpr Move kPgDn{"PgDn", page_down};
constexpr Move kDown{"Down", line_down};
constexpr Move kUp{"Up", line_up};

struct MoveCase {
  int lines;
  std::int16_t top_line;
  std::int16_t column_offset;
  Move move;
  std::int16_t top_after;
  std::int16_t column_after;
  LoopEntry entry;
};

constexpr LoopEntry kFull = LoopEntry::full_redraw;
constexpr LoopEntry kStatus = LoopEntry::status_redraw;
constexpr LoopEntry kWait = LoopEntry::key_wait;
constexpr LoopEntry kHomeEntry = LoopEntry::home_entry;

// A top_line past the last full page (30 of 40 lines) or a column_offset off the 20-column grid
// stands for the view a jump leaves.
const MoveCase kMoves[] = {
    {40, 0, 0, kEnd, 17, 0, kFull},
    {40, 5, 60, kEnd, 17, 0, kFull},
    {40, 0, 0, kPgDn, 17, 0, kFull},
    {40, 17, 0, kPgDn, 17, 0, kFull},
    {40, 17, 40, kPgUp, 0, 40, kFull},
    {40, 10, 0, kPgUp, 0, 0, kFull},
    {40, 0, 20, kPgUp, 0, 20, kWait},
    {40, 0, 0, kDown, 1, 0, kStatus},
    {40, 16, 0, kDown, 17, 0, kStatus},
    {40, 17, 0, kDown, 17, 0, kStatus},
    {40, 1, 0, kUp, 0, 0, kStatus},
    {40, 0, 0, kUp, 0, 0, kWait},
    {40, 30, 0, kPgDn, 17, 0, kFull},
    {40, 30, 0, kDown, 30, 0, kStatus},
    {40, 30, 0, kUp, 29, 0, kStatus},
    {40, 30, 0, kPgUp, 8, 0, kFull},
    {40, 30, 40, kHome, 0, 0, kHomeEntry},
    {40, 0, 0, kHome, 0, 0, kHomeEntry},
    {24, 0, 0, kEnd, 1, 0, kFull},
    {24, 0, 0, kPgDn, 1, 0, kFull},
    {24, 0, 0, kDown, 1, 0, kStatus},
    {24, 1, 0, kDown, 1, 0, kStatus},
    {23, 0, 0, kEnd, 0, 0, kFull},
    {23, 0, 0, kPgDn, 0, 0, kFull},
    {23, 0, 0, kDown, 0, 0, kStatus},
    {5, 0, 0, kEnd, 0, 0, kFull},
    {5, 0, 0, kPgDn, 0, 0, kFull},
    {5, 0, 0, kDown, 0, 0, kStatus},
    {5, 0, 0, kPgUp, 0, 0, kWait},
    {5, 0, 0, kUp, 0, 0, kWait},
    {5, 3, 0, kPgUp, 0, 0, kFull},
    {5, 0, 0, kLeft, 0, 0, kFull},
    {5, 0, 0, kRight, 0, 20, kFull},
    {5, 0, 1000, kRight, 0, 1020, kFull},
    {5, 0, 1020, kRight, 0, 1020, kFull},
    {5, 0, 1020, kLeft, 0, 1000, kFull},
    {5, 0, 35, kLeft, 0, 15, kFull},
    {5, 0, 15, kLeft, 0, 0, kFull},
    {5, 0, 35, kRight, 0, 55, kFull},
    {5, 0, 2000, kRight, 0, 1020, kFull},
    {5, 0, 2000, kLeft, 0, 1980, kFull},
    {5, 2, 1010, kRight, 2, 1020, kFull},
    // Offsets from 32768 on (a bookmark that far into a line) are counts of skipped bytes too:
    // stored as 16-bit words they read as negative, but Left steps back 20 and Right caps.
    {5, 0, -32768, kLeft, 0, 32748, kFull},   // 32768 gives 32748
    {5, 0, -25536, kLeft, 0, -25556, kFull},  // 40000 gives 39980
    {5, 0, -25536, kRight, 0, 1020, kFull},   // 40000 gives 1020
    {5, 0, 32767, kRight, 0, 1020, kFull},
    {5, 0, 19, kLeft, 0, 0, kFull},
};

TEST(Scrolling, HandlersMoveTheViewAndNameWhereTheLoopGoesOn) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, top_line " + std::to_string(c.top_line) +
                 ", column_offset " + std::to_string(c.column_offset) + ", " + c.move.key);
    TestViewer t(testing::lines(c.lines, numbered));
    t.segment().set_top_line(c.top_line);
    t.segment().set_column_offset(c.column_offset);
    EXPECT_EQ(c.move.handler(t.viewer()), c.entry);
    EXPECT_EQ(t.segment().top_line(), c.top_after);
    EXPECT_EQ(t.segment().column_offset(), c.column_after);
  }
}

TEST(Scrolling, RightAndLeftWalkTheTwentyColumnGrid) {
  TestViewer t("x\r\n");
  std::vector<int> seen;
  for (int k = 0; k < 53; ++k) {
    shift_right(t.viewer());
    seen.push_back(t.segment().column_offset());
  }
  shift_left(t.viewer());
  seen.push_back(t.segment().column_offset());
  std::vector<int> expected;
  for (int c = 20; c <= 1020; c += 20)
    expected.push_back(c);
  expected.insert(expected.end(), {1020, 1020, 1000});
  EXPECT_EQ(seen, expected);
}

std::vector<std::string> page_from(int top, int count, std::string (*line)(int)) {
  std::vector<std::string> rows;
  for (int k = top; k < top + count; ++k)
    rows.push_back(line(k));
  return rows;
}

TEST(Scrolling, PagesOfAFortyLineDocument) {
  TestViewer t(testing::lines(40, numbered));
  t.run("PgDn PgDn Up PgUp End Down Home Esc");
  const std::vector<BiosScreen>& s = t.screens();
  ASSERT_EQ(s.size(), 8u);
  expect_page(s[0], {.rows = page_from(0, 23, numbered)});
  expect_page(s[1], {.rows = page_from(17, 23, numbered), .row = "0018"});
  expect_page(s[2], {.rows = page_from(17, 23, numbered), .row = "0018"});
  expect_page(s[3], {.rows = page_from(16, 23, numbered), .row = "0017"});
  expect_page(s[4], {.rows = page_from(0, 23, numbered)});
  expect_page(s[5], {.rows = page_from(17, 23, numbered), .row = "0018"});
  expect_page(s[6], {.rows = page_from(17, 23, numbered), .row = "0018"});
  expect_page(s[7], {.rows = page_from(0, 23, numbered)});
}

// Lines "line NN abc", except a short line 23 and a colour code in line 1 that the shift of 8
// bytes reaches.
std::string shifted_document_line(int k) {
  if (k == 1) return "line 01 ~1fabc";
  if (k == 23) return "line 23";
  return numbered(k) + " abc";
}

TEST(Scrolling, OneRowScrollsDrawOnlyTheNewLineWithTheShiftAndTheLastAttribute) {
  TestViewer t(testing::lines(30, shifted_document_line));
  t.segment().set_column_offset(8);
  t.run("Down Up Left Esc");
  const std::vector<BiosScreen>& s = t.screens();
  ASSERT_EQ(s.size(), 4u);
  const std::vector<std::string> abc(23, "abc");
  std::vector<std::string> first_attributes{"07*80"};
  first_attributes.insert(first_attributes.end(), 22, "1F*3 07*77");
  expect_page(s[0], {.rows = abc, .attributes = first_attributes, .col = "009"});

  // Down: rows 2 to 23 move up; the freed row 23 is filled with 0x1F, and line 23 ends within
  // the skip, so nothing is drawn on it.
  std::vector<std::string> down_rows(22, "abc");
  down_rows.push_back("");
  std::vector<std::string> down_attributes(22, "1F*3 07*77");
  down_attributes.push_back("1F*80");
  expect_page(s[1],
              {.rows = down_rows, .attributes = down_attributes, .row = "0002", .col = "009"});

  // Up: rows 1 to 22 move down; the freed row 1 is filled with 0x1F and line 0 drawn in it.
  std::vector<std::string> up_attributes{"1F*80"};
  up_attributes.insert(up_attributes.end(), 22, "1F*3 07*77");
  expect_page(s[2], {.rows = abc, .attributes = up_attributes, .col = "009"});

  // Left: a full redraw of the same lines shifted by 0, cleared in 0x1F.
  std::vector<std::string> unshifted = page_from(0, 23, numbered);
  for (std::string& row : unshifted)
    row += " abc";
  expect_page(s[3], {.rows = unshifted, .clear = 0x1F});
}

}  // namespace
}  // namespace selfview
