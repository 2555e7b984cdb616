#include "viewer/viewer_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::expect_page;
using testing::expect_screen;
using testing::Page;
using testing::TestViewer;

struct KeyCase {
  const char* key;
  CommandKey command;
};

using enum CommandIndex;

const KeyCase kKeyCases[] = {
    {"Left", {shift_left, 0}},
    {"Right", {shift_right, 0}},
    {"Home", {go_home, 0}},
    {"End", {go_end, 0}},
    {"Esc", {exit_viewer, 0}},
    {"PgUp", {page_up, 0}},
    {"PgDn", {page_down, 0}},
    {"Down", {line_down, 0}},
    {"Up", {line_up, 0}},
    {"T", {write_document, 0}},
    {"t", {write_document, 0}},
    {"Ctrl+T", {write_document, 0}},
    {"Alt+T", {write_document, 0}},
    {"F", {find_text, 0}},
    {"f", {find_text, 0}},
    {"Ctrl+F", {find_text, 0}},
    {"Alt+f", {find_text, 0}},
    {"C", {find_next, 0}},
    {"c", {find_next, 0}},
    {"Ctrl+C", {find_next, 0}},
    {"Alt+C", {find_next, 0}},
    {"N", {go_to_line, 0}},
    {"n", {go_to_line, 0}},
    {"Ctrl+N", {go_to_line, 0}},
    {"Alt+N", {go_to_line, 0}},
    {"F1", {jump_to_bookmark, '1'}},
    {"F2", {jump_to_bookmark, '2'}},
    {"F9", {jump_to_bookmark, '9'}},
    {"F10", {jump_to_bookmark, '0'}},
};

TEST(ReadCommandKey, MapsTheScanCodeToTheCommandIndex) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.key);
    TestViewer t("x\r\n");
    t.console().push_key(*keyboard::key_by_name(c.key));
    EXPECT_EQ(read_command_key(t.viewer()), c.command);
  }
}

// Keys outside the command set are swallowed; the next command key is returned.
const char* const kIgnoredKeys[] = {"Enter",     "Space",     "1",         "0",         "q",
                                    "Tab",       "Backspace", "Ins",       "Del",       "Shift+F1",
                                    "Ctrl+F1",   "Alt+F1",    "Shift+F10", "Ctrl+Left", "Ctrl+PgDn",
                                    "Ctrl+Home", "Ctrl+Up",   "Ctrl+End"};

TEST(ReadCommandKey, SwallowsKeysOutsideTheCommandSet) {
  for (const char* key : kIgnoredKeys) {
    SCOPED_TRACE(key);
    TestViewer t("x\r\n");
    t.console().push_key(*keyboard::key_by_name(key));
    t.console().push_key(keyboard::kEsc);
    EXPECT_EQ(read_command_key(t.viewer()), (CommandKey{exit_viewer, 0}));
    EXPECT_EQ(t.console().keys_left(), 0u);
  }
}

// A full redraw would show here: the page's colour code leaves 0x1F behind, so a redraw clears
// the text area in 0x1F.
constexpr const char* kPlainThenBlue = "plain\r\n~1fblue\r\n";
const Page kPlainThenBlueFirst{.rows = {"plain", "blue"}, .attributes = {"07*80", "1F*4 07*76"}};
const Page kPlainThenBlueRedrawn{.rows = {"plain", "blue"}, .clear = 0x1F};

TEST(ViewerLoop, IgnoredKeysAndMovesPastTheTopDrawNothing) {
  TestViewer t(kPlainThenBlue);
  std::string script;
  for (const char* key : kIgnoredKeys)
    script += std::string(key) + " ";
  t.run(script + "PgUp Up Esc");
  const std::vector<BiosScreen>& screens = t.screens();
  ASSERT_EQ(screens.size(), std::size(kIgnoredKeys) + 3);
  for (const BiosScreen& s : screens)
    expect_page(s, kPlainThenBlueFirst);
}

TEST(ViewerLoop, ARedrawStartsFromTheAttributeTheLastDrawingLeft) {
  TestViewer t(kPlainThenBlue);
  t.run("Left Home PgDn Right Esc");
  const std::vector<BiosScreen>& screens = t.screens();
  ASSERT_EQ(screens.size(), 5u);
  expect_page(screens[0], kPlainThenBlueFirst);
  // Left at 0, Home without a leading colour code, PgDn on the only page: each redraws.
  for (std::size_t k = 1; k <= 3; ++k)
    expect_page(screens[k], kPlainThenBlueRedrawn);
  expect_page(screens[4], {.clear = 0x1F, .col = "021"});
}

TEST(ViewerLoop, HomeReappliesTheLeadingColourCode) {
  TestViewer t("~1bA\r\n~4eB\r\n");
  t.run("Left Home Esc");
  const std::vector<BiosScreen>& screens = t.screens();
  ASSERT_EQ(screens.size(), 3u);
  const Page start{.rows = {"A", "B"}, .attributes = {"1B*80", "4E*1 1B*79"}, .clear = 0x1B};
  expect_page(screens[0], start);
  expect_page(screens[1],
              {.rows = {"A", "B"}, .attributes = {"1B*1 4E*79", "4E*80"}, .clear = 0x4E});
  expect_page(screens[2], start);
}

TEST(ViewerLoop, EscBlanksTheStatusRowAndLeavesTheCursorAtRow23) {
  TestViewer t("~2fone\r\ntwo\r\n");
  t.run("Esc");
  std::string attributes = "0F*80\n";
  for (int r = 1; r <= 23; ++r)
    attributes += "2F*80\n";
  expect_screen(t.console().screen(),
                std::string(16, ' ') + "Viewer test\none\ntwo\n" + std::string(22, '\n'),
                attributes + "07*80\n", {23, 0});
}

TEST(ViewerLoop, StartsAtTheTopWhateverTopLineHeld) {
  TestViewer t(testing::lines(30, [](int k) { return "line " + std::to_string(k); }));
  t.segment().set_top_line(12);
  t.run("Esc");
  std::vector<std::string> rows;
  for (int k = 0; k < 23; ++k)
    rows.push_back("line " + std::to_string(k));
  expect_page(t.screens().at(0), {.rows = rows});
}

}  // namespace
}  // namespace selfview
