#include "console/keyboard.h"

#include <gtest/gtest.h>

namespace selfview::keyboard {
namespace {

TEST(Keyboard, NamesGiveTheBiosPairOfAPcKeyboard) {
  struct Case {
    const char* name;
    Keystroke key;
  };
  const Case cases[] = {
      {"Esc", {0x01, 0x1B}},    {"Enter", {0x1C, 0x0D}},  {"Backspace", {0x0E, 0x08}},
      {"Tab", {0x0F, 0x09}},    {"Space", {0x39, 0x20}},  {"Left", {0x4B, 0}},
      {"Right", {0x4D, 0}},     {"Up", {0x48, 0}},        {"Down", {0x50, 0}},
      {"Home", {0x47, 0}},      {"End", {0x4F, 0}},       {"PgUp", {0x49, 0}},
      {"PgDn", {0x51, 0}},      {"Ins", {0x52, 0}},       {"Del", {0x53, 0}},
      {"F1", {0x3B, 0}},        {"F10", {0x44, 0}},       {"Shift+F1", {0x54, 0}},
      {"Ctrl+F1", {0x5E, 0}},   {"Alt+F1", {0x68, 0}},    {"Alt+F10", {0x71, 0}},
      {"t", {0x14, 't'}},       {"T", {0x14, 'T'}},       {"Ctrl+T", {0x14, 0x14}},
      {"Alt+T", {0x14, 0}},     {"Shift+t", {0x14, 'T'}}, {"Ctrl+C", {0x2E, 0x03}},
      {"~", {0x29, '~'}},       {"#", {0x04, '#'}},       {"0", {0x0B, '0'}},
      {"Ctrl+PgDn", {0x76, 0}}, {"Ctrl+Home", {0x77, 0}}, {"Shift+Tab", {0x0F, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = key_by_name(c.name);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, c.key);
  }
  for (const char* bad : {"F11", "F0", "F01", "F-1", "F+1", "F4294967297", "F99999999999999999999",
                          "Ctrl+", "Hyper+A", "PageDown", "Alt+1", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(key_by_name(bad).has_value());
  }
}

TEST(Keyboard, ScriptSplitsOnBlanksAndNamesAnUnknownKey) {
  std::string error;
  const auto keys = parse_key_script("  Down f  Ctrl+N Esc", &error);
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (std::vector<Keystroke>{{0x50, 0}, {0x21, 'f'}, {0x31, 0x0E}, {0x01, 0x1B}}));
  EXPECT_FALSE(parse_key_script("Down Sideways", &error).has_value());
  EXPECT_EQ(error, "unknown key \"Sideways\"");
}

TEST(Keyboard, KeyNameGivesBackTheNameThatKeyByNameReads) {
  for (const char* name : {"Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn", "Ins",
                           "Del", "Esc", "Enter", "Backspace", "Tab", "Space", "F1", "F10"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(key_name(*key_by_name(name)), name);
  }
  EXPECT_EQ(key_name(*key_by_name("T")), "'T'");
  EXPECT_EQ(key_name(*key_by_name("~")), "'~'");
  EXPECT_EQ(key_name(*key_by_name("Ctrl+T")), "{0x14,0x14}");
  EXPECT_EQ(key_name({0x1E, 'z'}), "{0x1E,0x7A}");
}

}  // namespace
}  // namespace selfview::keyboard
