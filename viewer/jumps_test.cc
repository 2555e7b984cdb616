#include "viewer/jumps.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using namespace selfview::testing;

TEST(ParseLineNumber, TakesLeadingSpacesThenDigitsEndedByASpaceOrZero) {
  struct Case {
    std::string field;  // the four content bytes
    std::optional<int> number;
  };
  const std::string z(1, '\0');
  const Case cases[] = {
      {"7" + z + z + z, 7},
      {"0007", 7},
      {"   7", 7},
      {" 12 ", 12},
      {"12 x", 12},
      {"1 2" + z, 1},
      {"    ", std::nullopt},
      {" " + z + z + z, std::nullopt},
      {"12a" + z, std::nullopt},
      {"+5" + z + z, std::nullopt},
      {"-1" + z + z, std::nullopt},
      {"1.5" + z, std::nullopt},
      {"0012", 12},
      {"9999", 9999},
      {"0" + z + z + z, 0},
      {"12" + z + "x", 12},
      {z + "123", std::nullopt},
      {"  " + z + "1", std::nullopt},
      {"x1" + z + z, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field \"" + c.field + "\"");
    std::array<std::uint8_t, image_map::kLineNumberFieldMax> content;
    ASSERT_EQ(c.field.size(), content.size());
    std::copy_n(c.field.begin(), content.size(), content.begin());
    EXPECT_EQ(parse_line_number(content), c.number);
  }
}

TEST(ScanBookmark, FindsTheTildeOfTheFirstMarkerWithTheDigit) {
  struct Case {
    std::string line;
    std::uint8_t digit;
    int from;
    std::optional<int> tilde;  // offset in the line
  };
  const Case cases[] = {
      {"~#1", '1', 0, 0},
      {"ab~#1cd", '1', 0, 2},
      {"ab~#1cd", '1', 3, std::nullopt},
      {"~#2~#1", '1', 0, 3},
      {"~#1~#1", '1', 1, 3},
      {"~~#1", '1', 0, std::nullopt},  // a literal tilde, then #1
      {"~~~#1", '1', 0, 2},
      {"~#~#1", '1', 0, 2},  // the marker named tilde is read afresh
      {"~#~~#1", '1', 0, std::nullopt},
      {"~x~#1", '1', 0, 2},
      {"~1F~#0", '0', 0, 3},  // colour codes mean nothing here
      {"ab~#", '1', 0, std::nullopt},
      {"ab~", '1', 0, std::nullopt},
      {"~#1", '2', 0, std::nullopt},
      {"", '1', 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\", digit " + static_cast<char>(c.digit));
    // The next line starts with a marker, so a scan that runs on past the CR would find it.
    auto segment = load_document("first\r\n" + c.line + "\r\n~#1~#2~#0\r\n");
    const Address start = segment->line_start(1);
    const auto tilde = scan_bookmark(*segment, static_cast<Address>(start + c.from), c.digit);
    EXPECT_EQ(tilde ? std::optional<int>(*tilde - start) : std::nullopt, c.tilde);
  }
}

struct View {
  int top_line = 0;
  int column_offset = 0;
  bool operator==(const View&) const = default;
};

void set_view(ProgramSegment& segment, View view) {
  segment.set_top_line(static_cast<std::int16_t>(view.top_line));
  segment.set_column_offset(static_cast<std::int16_t>(view.column_offset));
}

View view_of(const ProgramSegment& segment) {
  return {segment.top_line(), segment.column_offset()};
}

TEST(GoToLine, ShowsTheLineNumberedOnRowOneAndRefusesWhatIsNoLine) {
  struct Case {
    const char* name;
    std::string old_field;
    std::vector<Keystroke> keys;
    View view;
    View view_after;
    std::string field_after;
  };
  // clang-format off
  const Case cases[] = {
      {"FirstLine", "", keys("1 Enter"), {50, 40}, {0, 40}, "1"},
      {"ZeroIsTheFirstLine", "", keys("0 Enter"), {50, 40}, {0, 40}, "0"},
      {"LastLineIsNotClamped", "", keys("1 0 0 Enter"), {0, 0}, {99, 0}, "100"},
      {"OneBeyondTheLastIsRefused", "", keys("1 0 1 Enter"), {5, 20}, {5, 20}, "101"},
      {"LeadingZeros", "", keys("0 0 1 2 Enter"), {0, 0}, {11, 0}, "0012"},
      {"ARefusedNumber", "", keys("1 2 a Enter"), {5, 20}, {5, 20}, "12a"},
      {"EnterAloneJumpsToTheLastNumber", "42", keys("Enter"), {0, 0}, {41, 0}, "42"},
      {"EscEmptiesTheField", "42", keys("Esc"), {5, 20}, {5, 20}, ""},
      {"AnEmptyField", "42", keys("Home Enter"), {5, 20}, {5, 20}, ""},
      {"AFifthDigitIsNotTaken", "", keys("0 0 0 5 7 Enter"), {0, 0}, {4, 0}, "0005"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestViewer t(numbered_document(100));
    set_view(t.segment(), c.view);
    fill_field(t.segment().line_number_field(), c.old_field);
    t.console().push_keys(c.keys);

    EXPECT_EQ(go_to_line(t.viewer()), LoopEntry::full_redraw);
    EXPECT_EQ(t.console().keys_left(), 0u);
    EXPECT_EQ(view_of(t.segment()), c.view_after);
    EXPECT_EQ(field_record(t.segment(), image_map::line_number_field.address),
              record_of(image_map::kLineNumberFieldMax, c.field_after));
  }
}

TEST(JumpToBookmark, GoesToTheNextMarkerWithTheDigitInSearchOrder) {
  // Markers named 2 at offsets 1 and 5 of line 10 and 0 of line 20; one named 3 at offset 35 of
  // line 50; one named 1 at the start of line 0; a literal tilde before #4 in line 60.
  TestViewer t(numbered_document(100, {{0, "~#1Start"},
                                       {10, "x~#2y~#2z"},
                                       {20, "~#2"},
                                       {50, std::string(35, '.') + "~#3here"},
                                       {60, "~~#4"}}));
  struct Step {
    std::uint8_t digit;
    View view_after;
  };
  struct Case {
    const char* name;
    View view;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"RepeatedOnOneLineThenOnwardThenAround",
       {0, 0},
       {{'2', {10, 1}}, {'2', {10, 5}}, {'2', {20, 0}}, {'2', {10, 1}}}},
      {"AMarkerAtOffset35ShiftsTheView", {0, 0}, {{'3', {50, 35}}, {'3', {50, 35}}}},
      {"TheOnlyMarkerAtTheVeryStart", {70, 40}, {{'1', {0, 0}}, {'1', {0, 0}}}},
      {"NoMarkerLeavesTheView", {70, 40}, {{'9', {70, 40}}, {'4', {70, 40}}}},
      {"TheStartByteFollowsTheShift", {10, 5}, {{'2', {20, 0}}}},
      {"AMarkerLeftOfTheShiftComesLast", {20, 20}, {{'2', {10, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_view(t.segment(), c.view);
    for (const Step& step : c.steps) {
      EXPECT_EQ(jump_to_bookmark(t.viewer(), step.digit), LoopEntry::full_redraw);
      EXPECT_EQ(view_of(t.segment()), step.view_after);
    }
  }
}

TEST(JumpToBookmark, ShowsTheMarkerAtTheTopLeftWithEveryLineShifted) {
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i)
    lines.push_back("Line " + std::to_string(1000 + i) + " " + std::string(40, '-') + " end");
  lines[30] = std::string(35, '.') + "~#3here";
  TestViewer t(document_of(lines));
  t.run(keys("F3 F3 F1 Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), 4u);
  std::vector<std::string> rows = page_rows(lines, 30, 35);
  rows[0] = "here";
  const Page marker{.rows = rows, .row = "0031", .col = "036"};
  expect_page(screens[1], marker);
  expect_page(screens[2], marker);  // the only marker named 3
  expect_page(screens[3], marker);  // no marker named 1
}

// Past offset 32767 column_offset no longer fits a signed 16-bit number. The search still starts
// one byte after the top left of the view, counted unsigned as the page's sideways skip counts
// it, so the same key goes on along the line. The corpus document "a line past 32767 bytes" holds
// the 8086 viewer to the same.
TEST(JumpToBookmark, GoesOnAlongALinePastOffset32767) {
  std::string line(40000, 'x');
  for (const std::size_t at : {100u, 33000u, 36000u})
    line.replace(at, 3, "~#1");
  TestViewer t(line + "\r\nsecond\r\n");
  t.run("F1 F1 F1 Esc");
  EXPECT_EQ(t.segment().top_line(), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(t.segment().column_offset()), 36000);
  // Col shows the last three digits of 36001.
  ASSERT_EQ(t.screens().size(), 4u);
  expect_page(t.screens().back(), {.rows = {std::string(80, 'x')}, .col = "001"});
}

}  // namespace
}  // namespace selfview
