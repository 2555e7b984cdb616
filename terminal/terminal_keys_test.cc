#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace selfview {
namespace {

Keystroke key(const char* name) {
  return *keyboard::key_by_name(name);
}

// Feeds every byte, then the pause after them, as the console does.
std::vector<Keystroke> parse(const std::string& bytes) {
  TerminalKeyParser parser;
  std::vector<Keystroke> keys;
  for (const char c : bytes)
    parser.add(static_cast<std::uint8_t>(c), keys);
  parser.flush(keys);
  return keys;
}

TEST(TerminalKeys, SequencesGiveThePcPairOfTheKey) {
  struct Case {
    std::string bytes;
    std::vector<Keystroke> keys;
  };
  const Case cases[] = {
      // Cursor keys in normal and application mode, and the numbered forms.
      {"\x1b[A", {key("Up")}},
      {"\x1b[B", {key("Down")}},
      {"\x1b[C", {key("Right")}},
      {"\x1b[D", {key("Left")}},
      {"\x1bOA", {key("Up")}},
      {"\x1bOD", {key("Left")}},
      {"\x1b[H", {key("Home")}},
      {"\x1b[F", {key("End")}},
      {"\x1bOH", {key("Home")}},
      {"\x1bOF", {key("End")}},
      {"\x1b[1~", {key("Home")}},
      {"\x1b[7~", {key("Home")}},
      {"\x1b[4~", {key("End")}},
      {"\x1b[8~", {key("End")}},
      {"\x1b[2~", {key("Ins")}},
      {"\x1b[3~", {key("Del")}},
      {"\x1b[5~", {key("PgUp")}},
      {"\x1b[6~", {key("PgDn")}},
      // Function keys: xterm, vt220 numbers, the linux console.
      {"\x1bOP", {key("F1")}},
      {"\x1bOQ", {key("F2")}},
      {"\x1bOR", {key("F3")}},
      {"\x1bOS", {key("F4")}},
      {"\x1b[11~", {key("F1")}},
      {"\x1b[14~", {key("F4")}},
      {"\x1b[15~", {key("F5")}},
      {"\x1b[17~", {key("F6")}},
      {"\x1b[18~", {key("F7")}},
      {"\x1b[19~", {key("F8")}},
      {"\x1b[20~", {key("F9")}},
      {"\x1b[21~", {key("F10")}},
      {"\x1b[[A", {key("F1")}},
      {"\x1b[[E", {key("F5")}},
      // Modifiers with F1 and the cursor keys give the PC's own scan codes.
      {"\x1b[1;2P", {{keyboard::kScanShiftF1, 0}}},
      {"\x1b[1;5P", {{keyboard::kScanCtrlF1, 0}}},
      {"\x1b[1;3P", {{keyboard::kScanAltF1, 0}}},
      {"\x1bO2P", {{keyboard::kScanShiftF1, 0}}},
      {"\x1b[21;5~", {key("Ctrl+F10")}},
      {"\x1b[11^", {{keyboard::kScanCtrlF1, 0}}},
      {"\x1b[11$", {{keyboard::kScanShiftF1, 0}}},
      {"\x1b[1;5B", {key("Ctrl+Down")}},
      // Ctrl+PgDn and Ctrl+PgUp, which move through a series: xterm's and rxvt's forms.
      {"\x1b[6;5~", {{keyboard::kScanCtrlPgDn, 0}}},
      {"\x1b[5;5~", {{keyboard::kScanCtrlPgUp, 0}}},
      {"\x1b[6^", {{keyboard::kScanCtrlPgDn, 0}}},
      {"\x1b[5^", {{keyboard::kScanCtrlPgUp, 0}}},
      {"\x1b[1;2A", {key("Up")}},
      {"\x1b[Z", {key("Shift+Tab")}},
      // Keys with a character.
      {"\r", {key("Enter")}},
      {"\x1bOM", {key("Enter")}},
      {"\t", {key("Tab")}},
      {"\x7f", {key("Backspace")}},
      {"\x08", {key("Backspace")}},
      {" ", {key("Space")}},
      {"tT5~#", {key("t"), key("T"), key("5"), key("~"), key("#")}},
      // Ctrl+letter: Ctrl+C, Ctrl+S and Ctrl+Q are keys like any other.
      {"\x03\x13\x11\x14", {key("Ctrl+C"), key("Ctrl+S"), key("Ctrl+Q"), key("Ctrl+T")}},
      {"\x0a", {key("Ctrl+J")}},
      // Alt+letter comes as ESC and the letter.
      {"\x1bt", {key("Alt+T")}},
      {"\x1b"
       "F",
       {key("Alt+F")}},
      {"\x1bO", {key("Alt+O")}},
      // Esc alone, twice, and before a sequence.
      {"\x1b", {key("Esc")}},
      {"\x1b\x1b", {key("Esc"), key("Esc")}},
      {"\x1b\x1b[B", {key("Esc"), key("Down")}},
      // Characters beyond ASCII arrive as UTF-8 and become their code page 437 byte.
      {"\xc3\xa9", {{0, 0x82}}},
      {"\xe2\x95\x90", {{0, 0xCD}}},
      // Keys a PC has no pair for, and sequences not known, are dropped whole.
      {"\x1b[24~", {}},
      {"\x1b[1;6A", {}},
      {"\x1b[<0;3;4M", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[99~x", {key("x")}},
      {"\x1b"
       "1",
       {}},
      {"\x1b[", {}},
      {std::string(1, '\0'), {}},
      {"\x1c\x1d", {}},
      {"\xe2\x82\xac", {}},
      {"\xff"
       "a",
       {key("a")}},
      {"\xc3"
       "a",
       {key("a")}},
      {"\x1b[1;5", {}},
      // A sequence broken off by a control byte: the byte counts as itself.
      {"\x1b[1\r", {key("Enter")}},
      // Runs of keys, as typed ahead or sent by a paste.
      {"\x1b[6~\x1b[B\x1bOPn", {key("PgDn"), key("Down"), key("F1"), key("n")}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char b : c.bytes)
      shown += std::to_string(static_cast<unsigned char>(b)) + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(parse(c.bytes), c.keys);
  }
}

TEST(TerminalKeys, HoldsAnUnfinishedSequenceUntilItsEndOrThePause) {
  TerminalKeyParser parser;
  std::vector<Keystroke> keys;
  for (const char c : std::string("\x1b[6")) {
    parser.add(static_cast<std::uint8_t>(c), keys);
    EXPECT_TRUE(parser.pending());
  }
  EXPECT_TRUE(keys.empty());
  parser.add('~', keys);
  EXPECT_FALSE(parser.pending());
  EXPECT_EQ(keys, std::vector<Keystroke>{key("PgDn")});

  keys.clear();
  parser.add(0x1B, keys);
  EXPECT_TRUE(parser.pending());
  EXPECT_TRUE(keys.empty());
  parser.flush(keys);
  EXPECT_FALSE(parser.pending());
  EXPECT_EQ(keys, std::vector<Keystroke>{key("Esc")});
}

TEST(TerminalKeys, DropsAnEndlessSequence) {
  EXPECT_EQ(parse("\x1b[" + std::string(40, '1') + "~z"), std::vector<Keystroke>{key("z")});
}

}  // namespace
}  // namespace selfview
