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

const KeyCase kCommandKeys[] = {
    {"Left", {0, 0}},   {"Right", {1, 0}}, {"Home", {2, 0}},  {"End", {3, 0}},
    {"Esc", {4, 0}},    {"PgUp", {5, 0}},  {"PgDn", {6, 0}},  {"Down", {7, 0}},
    {"Up", {8, 0}},     {"T", {9, 0}},     {"t", {9, 0}},     {"Ctrl+T", {9, 0}},
    {"Alt+T", {9, 0}},  {"F", {10, 0}},    {"f", {10, 0}},    {"Ctrl+F", {10, 0}},
    {"Alt+f", {10, 0}}, {"C", {11, 0}},    {"c", {11, 0}},    {"Ctrl+C", {11, 0}},
    {"Alt+C", {11, 0}}, {"N", {12, 0}},    {"n", {12, 0}},    {"Ctrl+N", {12, 0}},
    {"Alt+N", {12, 0}}, {"F1", {13, '1'}}, {"F2", {13, '2'}}, {"F9", {13, '9'}},
    {"F10", {13, '0'}},
};

TEST(ReadCommandKey, MapsTheScanCodeToTheCommandIndex) {
  for (const KeyCase& c : kCommandKeys) {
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
    EXPECT_EQ(read_command_key(t.viewer()), (CommandKey{4, 0}));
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
