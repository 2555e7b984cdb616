#include "viewer/search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using namespace selfview::testing;

// Puts a search text into the field as find leaves it, with its length.
void set_search(ProgramSegment& segment, std::string_view text, int length) {
  fill_field(segment.search_field(), text);
  segment.set_search_length(static_cast<std::uint16_t>(length));
}

struct MatchCase {
  std::string line;
  std::string text;  // the field's content, as stored
  int length;        // search_length
  int from;          // offset in the line
  bool found;
};

TEST(MatchInLine, FoldsTheLinesLettersOnlyAndComparesStoredBytes) {
  const MatchCase cases[] = {
      {"xAAAB", "AAB", 3, 0, true},  // overlapping places are tried
      {"xxAB", "ABC", 3, 0, false},  // the line's CR comes before the text ends
      {"xxABC", "ABC", 3, 0, true},  // the text ends just before the CR
      {"abc", "ABC", 3, 0, true},
      {"Abc", "ABC", 3, 0, true},
      {"ABC", "ABC", 3, 0, true},
      {"a~1Fb", "AB", 2, 0, false},  // a colour code between the letters
      {"a~1Fb", "~1F", 3, 0, true},
      {"a~1fb", "~1F", 3, 0, true},
      {"x~~y", "~", 1, 0, true},
      {"x~#1y", "#1", 2, 0, true},
      {"abc", "abc", 3, 0, false},  // small letters in the field match nothing
      {"ABC", "abc", 3, 0, false},
      {"xyz", std::string(1, '\0'), 0, 0, false},  // no find yet: one zero byte
      {std::string("x\0y", 3), std::string(1, '\0'), 0, 0, true},
      {std::string("x\0y", 3), "", 3, 0, false},  // after Esc: three zero bytes in a row
      {"xa", "A", 0, 0, true},                    // length 0 compares the first byte alone
      {"xa", "AQQ", 1, 0, true},                  // length 1 too, whatever follows it
      {"ABxAB", "AB", 2, 3, true},
      {"ABxAB", "AB", 2, 4, false},
      {"ABx", "AB", 2, 1, false},
      {"ABC", "ABC", 3, 3, false},    // starting at the CR
      {"\xC1", "\xE1", 1, 0, false},  // bytes above 0x7F are not folded
      {"\xE1", "\xE1", 1, 0, true},
      {"`{", "@[", 2, 0, false},  // the neighbours of a and z are not letters
      {"@[", "@[", 2, 0, true},
      {std::string(61, 'x') + std::string(62, 'k'), std::string(62, 'K'), 62, 0, true},
      {std::string(61, 'k'), std::string(62, 'K'), 62, 0, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\", text \"" + c.text + "\", from " +
                 std::to_string(c.from));
    auto segment = load_document("first\r\n" + c.line + "\r\nlast\r\n");
    set_search(*segment, c.text, c.length);
    const auto at = static_cast<Address>(segment->line_start(1) + c.from);
    EXPECT_EQ(match_in_line(*segment, at), c.found);
  }
}

TEST(SearchLines, ExaminesTheStartLineFromItsByteThenOnwardThenFromTheTopAndTheStartLineLast) {
  struct Case {
    int s, b;
    std::vector<std::pair<int, int>> examined;  // line, offset of the first byte examined
  };
  // Line lengths before the CR: 3, 0, 5, 2.
  const Case cases[] = {
      {2, 1, {{2, 1}, {3, 0}, {0, 0}, {1, 0}, {2, 0}}},
      {2, 5, {{2, 5}, {3, 0}, {0, 0}, {1, 0}, {2, 0}}},  // the start byte at the CR
      {2, 6, {{3, 0}, {0, 0}, {1, 0}, {2, 0}}},          // beyond the CR: no match there
      {1, 1, {{2, 0}, {3, 0}, {0, 0}, {1, 0}}},
      {0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}},
      {3, 0, {{3, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},  // from past the last line: each line once
  };
  auto segment = load_document("abc\r\n\r\nfghij\r\nkl\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE("s " + std::to_string(c.s) + ", b " + std::to_string(c.b));
    std::vector<std::pair<int, int>> examined;
    const auto found = search_lines(*segment, c.s, c.b, line_by_line(*segment, [&](Address from) {
      int line = segment->line_count() - 1;
      while (segment->line_start(line) > from)
        --line;
      examined.emplace_back(line, from - segment->line_start(line));
      return std::optional<Address>();
    }));
    EXPECT_EQ(found, std::nullopt);
    EXPECT_EQ(examined, c.examined);
  }
}

TEST(SearchLines, TheFirstSuccessfulTestEndsTheSearchWithItsResult) {
  auto segment = load_document("abc\r\n\r\nfghij\r\nkl\r\n");
  int calls = 0;
  const auto found = search_lines(
      *segment, 2, 1, line_by_line(*segment, [&](Address from) -> std::optional<Address> {
        ++calls;
        if (from == segment->line_start(0)) return from + 2;
        return std::nullopt;
      }));
  EXPECT_EQ(found, (LineMatch{0, static_cast<Address>(segment->line_start(0) + 2)}));
  EXPECT_EQ(calls, 3);
}

TEST(Search, NeverReadsPastTheEndOfTheTextWhateverTheImageHolds) {
  auto segment = load_document("xx\r\nQQ\r\n");
  // The last line loses its CR LF, so its bytes run straight into the LineTable.
  const Address end = segment->text_end();
  segment->set_byte(static_cast<Address>(end - 2), 'Q');
  segment->set_byte(static_cast<Address>(end - 1), 'Q');
  const std::string beyond = {'Q', 'Q', 'Q', 'Q', static_cast<char>(segment->byte(end))};
  set_search(*segment, beyond, 5);
  EXPECT_FALSE(match_in_line(*segment, segment->line_start(1)));
  EXPECT_EQ(search_stop(*segment, segment->line_start(1)), end);

  // A LineTable that claims many more lines, pointing into free memory that holds the text.
  const std::string needle = "NEEDLE\r\n";
  const Address free = static_cast<Address>(segment->line_table() + 0x400);
  for (std::size_t i = 0; i < needle.size(); ++i) {
    segment->set_byte(static_cast<Address>(free + i), static_cast<std::uint8_t>(needle[i]));
  }
  segment->set_word(image_map::line_entry_count.address, 200);
  for (int line = 3; line < 200; ++line) {
    segment->set_word(static_cast<Address>(segment->line_table() + 2 * line), free);
  }
  set_search(*segment, "NEEDLE", 6);
  EXPECT_EQ(search_lines(*segment, 0, 0,
                         line_by_line(*segment,
                                      [&](Address from) -> std::optional<Address> {
                                        if (match_in_line(*segment, from)) return from;
                                        return std::nullopt;
                                      })),
            std::nullopt);
  EXPECT_EQ(search_stop(*segment, free), free);

  // The handlers, which read many lines at once, keep inside the text too.
  MemoryConsole console;
  MemoryDosServices dos(console);
  Viewer v{*segment, console, dos};
  for (const int top : {0, 2, 150}) {
    segment->set_top_line(static_cast<std::int16_t>(top));
    find_next(v);
    EXPECT_EQ(segment->top_line(), top);
  }
}

// The handlers, on a 100-line document: the view and the search state they leave.
struct View {
  int top_line = 0;
  int column_offset = 0;
  bool operator==(const View&) const = default;
};

struct FindCase {
  const char* name;
  std::map<int, std::string> lines;
  View view;
  std::string old_field;  // the field as the last prompt left it
  int old_length;         // search_length before
  std::vector<Keystroke> keys;
  View view_after;
  std::string field_after;
  int length_after;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, MovesTheViewToTheLineFoundAndKeepsTheTextInCapitals) {
  const FindCase& c = GetParam();
  TestViewer t(numbered_document(100, c.lines));
  ProgramSegment& segment = t.segment();
  segment.set_top_line(static_cast<std::int16_t>(c.view.top_line));
  segment.set_column_offset(static_cast<std::int16_t>(c.view.column_offset));
  set_search(segment, c.old_field, c.old_length);
  t.console().push_keys(c.keys);

  EXPECT_EQ(find_text(t.viewer()), LoopEntry::full_redraw);
  EXPECT_EQ(t.console().keys_left(), 0u);
  EXPECT_EQ((View{segment.top_line(), segment.column_offset()}), c.view_after);
  EXPECT_EQ(field_record(segment, image_map::search_field.address),
            record_of(image_map::kSearchFieldMax, c.field_after));
  EXPECT_EQ(segment.search_length(), c.length_after);
}

const std::string k62 = std::string(61, 'a') + "b";
const std::string k63 = std::string(62, 'a') + "b";
const std::map<int, std::string> kLong = {{40, std::string(62, 'A') + "B"}};

// clang-format off
const FindCase kFindCases[] = {
    {"FindsAnyCaseAndStoresCapitals", {{7, "xAbC"}}, {}, "", 0,
     typing("abc") + keys("Enter"), {7, 0}, "ABC", 3},
    {"TheOldTextIsSearchedAgain", {{7, "ABC"}, {30, "abc"}}, {7, 0}, "ABC", 3,
     keys("Enter"), {30, 0}, "ABC", 3},
    {"OnlyTheTextsBytesAreCapitalised", {{7, "xb"}}, {}, std::string("ab\0zz", 5), 0,
     keys("x Enter"), {7, 0}, std::string("XB\0zz", 5), 2},
    {"ASixtyTwoCharacterTextIsSearched", kLong, {}, "", 0,
     typing(k62) + keys("Enter"), {40, 0}, std::string(61, 'A') + "B", 62},
    {"ASixtyThreeCharacterTextIsRefused", kLong, {5, 20}, "", 4,
     typing(k63) + keys("Enter"), {5, 20}, k63, 4},
    {"EscEmptiesTheFieldAndKeepsTheLength", {{7, "ABC"}}, {5, 20}, "ABC", 3,
     keys("x Esc"), {5, 20}, "", 3},
    {"AnEmptyTextSearchesNothing", {}, {5, 20}, "ABC", 3,
     keys("Del Del Del Enter"), {5, 20}, "", 3},
    {"AMatchBeforeTheStartByteInTheTopLineComesLast", {{10, "needle"}, {3, "a needle"}}, {10, 0},
     "", 0, typing("needle") + keys("Enter"), {3, 0}, "NEEDLE", 6},
    {"TheTopLineIsExaminedTwice", {{10, "needle"}}, {10, 0}, "", 0,
     typing("needle") + keys("Enter"), {10, 0}, "NEEDLE", 6},
    {"TheSearchWrapsAroundTheEnd", {{0, "needle"}}, {5, 0}, "", 0,
     typing("needle") + keys("Enter"), {0, 0}, "NEEDLE", 6},
    {"TheStartByteFollowsTheSidewaysShift", {{30, std::string(25, '.') + "needle"}, {31, "needle"}},
     {30, 40}, "", 0, typing("needle") + keys("Enter"), {31, 0}, "NEEDLE", 6},
    {"AMatchRightOfTheShiftIsFoundInTheTopLine",
     {{30, std::string(45, '.') + "needle"}, {31, "needle"}},
     {30, 40}, "", 0, typing("needle") + keys("Enter"), {30, 0}, "NEEDLE", 6},
    {"AMatchInTheLastLineIsNotClamped", {{99, "needle"}}, {}, "", 0,
     typing("needle") + keys("Enter"), {99, 0}, "NEEDLE", 6},
    {"AMatchFarRightShowsTheLineUnshifted", {{50, std::string(100, '.') + "needle"}}, {0, 60}, "",
     0, typing("needle") + keys("Enter"), {50, 0}, "NEEDLE", 6},
    {"MarkupIsTextToTheSearch", {{60, "a~1Fb"}, {61, "ab"}}, {}, "", 0,
     typing("~1f") + keys("Enter"), {60, 0}, "~1F", 3},
    {"NotFoundLeavesTheView", {}, {5, 20}, "", 0,
     typing("needle") + keys("Enter"), {5, 20}, "NEEDLE", 6},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FindText, ::testing::ValuesIn(kFindCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FindNext, SearchesFromTheLineAfterTheTopWithTheFieldAsItStands) {
  struct Case {
    const char* name;
    std::map<int, std::string> lines;
    View view;
    std::string field;
    int length;
    View view_after;
  };
  // clang-format off
  const Case cases[] = {
      {"NextLineHolding", {{10, "needle"}, {20, "Needle"}}, {10, 30}, "NEEDLE", 6, {20, 0}},
      {"WrapsAround", {{10, "needle"}, {20, "Needle"}}, {20, 0}, "NEEDLE", 6, {10, 0}},
      {"TheTopLineAlone", {{20, "needle needle"}}, {20, 0}, "NEEDLE", 6, {20, 0}},
      {"FromTheLastLine", {{0, "needle"}, {99, "needle"}}, {99, 0}, "NEEDLE", 6, {0, 0}},
      {"BeforeAnyFind", {{1, "needle"}}, {5, 20}, "", 0, {5, 20}},
      {"AfterEscAtTheFindPrompt", {{1, "needle"}}, {5, 20}, "", 6, {5, 20}},
      {"AfterARefusedText", {{30, "NEEDLE"}}, {5, 0}, "needle", 6, {5, 0}},
      {"AfterARefusedTextWithNoLength", {{30, "Q"}}, {5, 0}, "Q" + std::string(62, 'x'), 0,
       {30, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestViewer t(numbered_document(100, c.lines));
    ProgramSegment& segment = t.segment();
    segment.set_top_line(static_cast<std::int16_t>(c.view.top_line));
    segment.set_column_offset(static_cast<std::int16_t>(c.view.column_offset));
    set_search(segment, c.field, c.length);
    const std::string field_before = field_record(segment, image_map::search_field.address);

    EXPECT_EQ(find_next(t.viewer()), LoopEntry::full_redraw);
    EXPECT_EQ((View{segment.top_line(), segment.column_offset()}), c.view_after);
    EXPECT_EQ(field_record(segment, image_map::search_field.address), field_before);
    EXPECT_EQ(segment.search_length(), c.length);
  }
}

}  // namespace
}  // namespace selfview
