#include "prompt/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_console.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using namespace selfview::testing;
using keyboard::kEnter;

enum class Which { search, line_number, file_name };

struct FieldPlace {
  Address address;
  Cursor first;
};

FieldPlace place_of(Which w) {
  switch (w) {
    case Which::search:
      return {image_map::search_field.address, {24, 15}};
    case Which::line_number:
      return {image_map::line_number_field.address, {24, 19}};
    case Which::file_name:
      return {image_map::file_name_field.address, {5, 9}};
  }
  return {};
}

std::string repeated(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// A blank screen with the field's cells on its row: `cells` as shown, the rest of the field
// blank, every field cell in 0x70.
std::string expected_screen(const FieldPlace& place, int max, std::string_view cells,
                            int cursor_p) {
  std::string text, attributes;
  for (int row = 0; row < kScreenRows; ++row) {
    if (row == place.first.row) {
      std::string line = std::string(place.first.column, ' ') + std::string(cells);
      line.erase(line.find_last_not_of(' ') + 1);
      text += line;
      const int after = kScreenColumns - place.first.column - max;
      attributes += "07*" + std::to_string(place.first.column) + " 70*" + std::to_string(max) +
                    (after > 0 ? " 07*" + std::to_string(after) : "");
    } else {
      attributes += "07*80";
    }
    text += '\n';
    attributes += '\n';
  }
  return text + "attributes:\n" + attributes + "cursor: row " + std::to_string(place.first.row) +
         ", column " + std::to_string(place.first.column + cursor_p) + "\n";
}

struct EditCase {
  const char* name;
  Which field;
  std::string old_text;  // what the field holds when the prompt opens
  std::uint8_t insert_mode;
  std::vector<Keystroke> keys;
  FieldExit exit;
  std::string content;  // every content byte afterwards, up to the last non-zero one
  std::string cells;    // what the field's cells show afterwards
  int p;                // where the cursor stands, counted from the field's first cell
  std::uint8_t insert_mode_after;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditField : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditField, LeavesTheRecordTheScreenAndTheCursorAsTheKeysSay) {
  const EditCase& c = GetParam();
  TestViewer t("line\r\n");
  t.console().push_keys(c.keys);
  const FieldPlace place = place_of(c.field);
  InputField field(t.segment(), place.address);
  const std::uint8_t max = field.max();
  fill_field(field, c.old_text);
  t.segment().set_insert_mode(c.insert_mode);
  t.console().set_cursor(place.first);

  EXPECT_EQ(edit_field(t.viewer(), field), c.exit);
  EXPECT_EQ(t.console().keys_left(), 0u);
  EXPECT_EQ(field_record(t.segment(), place.address), record_of(max, c.content));
  EXPECT_EQ(describe_screen(t.console().screen()), expected_screen(place, max, c.cells, c.p));
  EXPECT_EQ(t.segment().insert_mode(), c.insert_mode_after);
}

const Keystroke kCtrlLeftBracket{0x1A, 0x1B};
const Keystroke kCtrlM{0x32, 0x0D};
const Keystroke kCtrlBackslash{0x2B, 0x1C};
const Keystroke kCtrlZ{0x2C, 0x1A};
const Keystroke kHighChar{0x00, 0x82};
const Keystroke kKeypad7{keyboard::kScanHome, '7'};
const Keystroke kKeypad4{keyboard::kScanLeft, '4'};
const Keystroke kKeypad6{keyboard::kScanRight, '6'};
const Keystroke kKeypad0{keyboard::kScanIns, '0'};
const Keystroke kKeypadPoint{keyboard::kScanDel, '.'};
const Keystroke kKeypad8{keyboard::kScanUp, '8'};
const Keystroke kKeypad2{keyboard::kScanDown, '2'};

using W = Which;
using E = FieldExit;
const std::string k63(63, 'q');

const EditCase kEditCases[] = {
    {"OldTextShowsAndEnterKeepsIt", W::search, "hello", 0, keys("Enter"), E::enter, "hello",
     "hello", 0, 0},
    {"OverwriteReplacesTheOldTextFromItsStart", W::search, "hello", 0, keys("J Enter"), E::enter,
     "Jello", "Jello", 1, 0},
    {"FiveDigitsInAFourDigitFieldKeepTheFirstFour", W::line_number, "", 0, keys("1 2 3 4 5 Enter"),
     E::enter, "1234", "1234", 4, 0},
    {"RightAtTheEndOfTheFieldDoesNothing", W::line_number, "abcd", 0,
     keys("Right Right Right Right Right Right Enter"), E::enter, "abcd", "abcd", 4, 0},
    {"RightPastTheTextAddsSpaces", W::search, "", 0, keys("a b Right Right Enter"), E::enter,
     "ab  ", "ab", 4, 0},
    {"LeftTakesBackOneTrailingSpace", W::search, "", 0, keys("a b Right Right Left Enter"),
     E::enter, "ab ", "ab", 3, 0},
    {"LeftTakesBackTheSecondTrailingSpace", W::search, "", 0,
     keys("a b Right Right Left Left Enter"), E::enter, "ab", "ab", 2, 0},
    {"LeftInsideTheTextChangesNothing", W::search, "", 0,
     keys("a b Right Right Left Left Left Enter"), E::enter, "ab", "ab", 1, 0},
    {"LeftTakesBackATypedTrailingSpace", W::search, "", 0, keys("a b Space Left Enter"), E::enter,
     "ab", "ab", 2, 0},
    {"LeftFromTheCellAfterTheFieldReadsTheTerminator", W::line_number, "", 0,
     keys("1 2 Space Space Left Enter"), E::enter, "12 ", "12", 3, 0},
    {"LeftKeepsASpaceInsideTheText", W::search, "a b", 0, keys("Right Right Left Enter"), E::enter,
     "a b", "a b", 1, 0},
    {"InsertShiftsTheRestRightAndLosesTheLastByte", W::line_number, "abcd", 1,
     keys("Right X Enter"), E::enter, "aXbc", "aXbc", 2, 1},
    {"InsertAtTheLastCellMovesNothing", W::line_number, "abcd", 1,
     keys("Right Right Right X Enter"), E::enter, "abcX", "abcX", 4, 1},
    {"InsertIntoAShortText", W::search, "ab", 1, keys("Right Z Enter"), E::enter, "aZb", "aZb", 2,
     1},
    {"InsTogglesInsertModeAndItStays", W::search, "ab", 0, keys("Ins Z Ins Y Enter"), E::enter,
     "ZYb", "ZYb", 2, 0},
    {"InsTurnsInsertOn", W::file_name, "name", 0, keys("Ins Right Right Right Right ! Enter"),
     E::enter, "name!", "name!", 5, 1},
    {"DelClosesTheGap", W::search, "abcd", 0, keys("Right Del Enter"), E::enter, "acd", "acd", 1,
     0},
    {"DelOnAFullFieldEmptiesTheLastCell", W::line_number, "abcd", 0, keys("Del Enter"), E::enter,
     "bcd", "bcd", 0, 0},
    {"DelAtTheEndOfTheFieldDoesNothing", W::line_number, "abcd", 0,
     keys("Right Right Right Right Del Enter"), E::enter, "abcd", "abcd", 4, 0},
    {"BackspaceAtTheStartDoesNothing", W::search, "abc", 0, keys("Backspace Enter"), E::enter,
     "abc", "abc", 0, 0},
    {"BackspaceDeletesLeftOfTheCursor", W::search, "abc", 0, keys("Right Right Backspace Enter"),
     E::enter, "ac", "ac", 1, 0},
    {"BackspaceAfterTheLastCell", W::line_number, "abcd", 0,
     keys("Right Right Right Right Backspace Enter"), E::enter, "abc", "abc", 3, 0},
    {"HomeEmptiesTheFieldAndKeepsTheCursor", W::search, "hello", 0, keys("Right Right Home Enter"),
     E::enter, "", "", 2, 0},
    {"EndEmptiesTheFieldAndKeepsTheCursor", W::file_name, "hello", 0,
     keys("Right Right Right End Enter"), E::enter, "", "", 3, 0},
    {"TypingBehindZerosShowsButStaysOutOfTheText", W::search, "hello", 0,
     keys("Right Right Home x Enter"), E::enter, std::string("\0\0x", 3), "  x", 3, 0},
    {"AfterLeftBackToTheStartTypingWorks", W::search, "hello", 0,
     keys("Right Right End Left Left y Enter"), E::enter, "y", "y", 1, 0},
    {"EscEmptiesTheFieldAndLeavesTheScreen", W::search, "hello", 0, keys("x Esc"), E::esc, "",
     "xello", 1, 0},
    {"EscAndEnterGoByCharacterCode",
     W::search,
     "ab",
     0,
     {kCtrlLeftBracket},
     E::esc,
     "",
     "ab",
     0,
     0},
    {"CtrlMIsEnter", W::search, "ab", 0, {kCtrlM}, E::enter, "ab", "ab", 0, 0},
    // A key whose two codes name two editing keys does what the earlier test in the order says.
    {"EscComesBeforeDel",
     W::search,
     "ab",
     0,
     {Keystroke{keyboard::kScanDel, 0x1B}},
     E::esc,
     "",
     "ab",
     0,
     0},
    {"EnterComesBeforeHome",
     W::search,
     "ab",
     0,
     {Keystroke{keyboard::kScanHome, 0x0D}},
     E::enter,
     "ab",
     "ab",
     0,
     0},
    {"LeftComesBeforeBackspace", W::search, "abc", 0,
     keys("Right Right") + std::vector{Keystroke{keyboard::kScanLeft, 0x08}, kEnter}, E::enter,
     "abc", "abc", 1, 0},
    {"RightComesBeforeTyping", W::search, "", 0,
     std::vector{Keystroke{keyboard::kScanRight, 'r'}, kEnter}, E::enter, " ", "", 1, 0},
    {"CharactersOutsideTheTypedRangeAreIgnored", W::search, "", 0,
     keys("Tab F1 Alt+A Ctrl+A Ctrl+Enter") + std::vector{kCtrlZ, kHighChar, kEnter}, E::enter, "",
     "", 0, 0},
    {"TheTypedRangeRunsFrom1CTo7F", W::search, "", 0,
     std::vector{kCtrlBackslash} + keys("Ctrl+Backspace ~ Enter"), E::enter, "\x1c\x7f~",
     "\u221f\u2302~", 3, 0},
    {"KeypadKeysActByScanCode", W::search, "abc", 0,
     std::vector{kKeypad6, kKeypad6, kKeypad4, kKeypadPoint, kKeypad0, kKeypad8, kKeypad2, kEnter},
     E::enter, "a82c", "a82c", 3, 1},
    {"KeypadHomeEmptiesTheField", W::search, "abc", 0, std::vector{kKeypad6, kKeypad7, kEnter},
     E::enter, "", "", 1, 0},
    {"ASixtyThreeCharacterTextFillsTheField", W::search, "", 0, typing(k63) + keys("z Enter"),
     E::enter, k63, k63, 63, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, EditField, ::testing::ValuesIn(kEditCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DrawField, BlanksTheWholeFieldThenShowsTheTextUpToItsFirstZero) {
  TestViewer t("line\r\n");
  MemoryConsole& console = t.console();
  InputField field = t.segment().line_number_field();
  fill_field(field, "ab");
  field.set_content(3, 'z');  // behind the zero that ends the text: not shown
  console.set_cursor({24, 19});
  console.write_char_attr('#', 0x1F, 6);
  draw_field(t.viewer(), field);
  // The two cells after the field keep what was there.
  const std::string expected = std::string(24, '\n') + std::string(19, ' ') + "ab  ##\n" +
                               "attributes:\n" + repeated("07*80\n", 24) +
                               "07*19 70*4 1F*2 07*55\ncursor: row 24, column 19\n";
  EXPECT_EQ(describe_screen(console.screen()), expected);
}

TEST(ClearField, ZeroesTheContentAndNotTheTerminator) {
  auto segment = load_document("line\r\n");
  InputField field = segment->line_number_field();
  fill_field(field, "1234");
  field.set_content(4, 0x55);
  clear_field(field);
  EXPECT_EQ(field_record(*segment, image_map::line_number_field.address),
            std::string("\x04\0\0\0\0\x55", 6));
}

}  // namespace
}  // namespace selfview
