// Whole screens of the four prompt commands run through the viewer loop: the prompt as it shows,
// and the full redraw after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using namespace selfview::testing;

const std::string kTitleText = std::string(16, ' ') + std::string(kTitle);

// A whole screen from its 25 rows of text and of attribute runs.
void expect_rows(const BiosScreen& actual, const std::vector<std::string>& text,
                 const std::vector<std::string>& attributes, Cursor cursor) {
  std::string t, a;
  for (const std::string& row : text)
    t += row + "\n";
  for (const std::string& row : attributes)
    a += row + "\n";
  expect_screen(actual, t, a, cursor);
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A screen showing a page view with a prompt on the status row: the page's rows 0 to 23 in
// 0x07, and row 24 as given.
void expect_status_prompt(const BiosScreen& actual, const std::vector<std::string>& page,
                          const std::string& row24, const std::string& row24_attributes,
                          Cursor cursor) {
  std::vector<std::string> text = {kTitleText};
  for (std::size_t r = 0; r < 23; ++r)
    text.push_back(r < page.size() ? page[r] : "");
  text.push_back(trimmed(row24));
  std::vector<std::string> attributes(25, "07*80");
  attributes[0] = "0F*80";
  attributes[24] = row24_attributes;
  expect_rows(actual, text, attributes, cursor);
}

// Fifty lines, each long enough to show a sideways shift; line 25 holds the word searched for.
std::vector<std::string> long_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "Line %04d ", i);
    lines.push_back(head + std::string(40, '-') + (i == 25 ? " a needle" : " end"));
  }
  return lines;
}

const std::string kFindRow = "Enter string:  ";
const std::string kFindAttributes = "0F*15 70*63 0F*2";
const std::string kGotoRow = "Enter line number: ";
const std::string kGotoAttributes = "0F*19 70*4 0F*57";

TEST(FindPrompt, ShowsOnTheStatusRowKeepsTheTextInCapitalsAndEndsInAFullRedraw) {
  const auto lines = long_lines();
  TestViewer t(document_of(lines));
  t.run(keys("Right Right F") + typing("needle") + keys("Enter F Esc Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), 13u);
  expect_status_prompt(screens[3], page_rows(lines, 0, 40), kFindRow, kFindAttributes, {24, 15});
  expect_status_prompt(screens[9], page_rows(lines, 0, 40), kFindRow + "needle", kFindAttributes,
                       {24, 21});
  const Page found{.rows = page_rows(lines, 25), .row = "0026", .col = "001"};
  expect_page(screens[10], found);
  expect_status_prompt(screens[11], page_rows(lines, 25), kFindRow + "NEEDLE", kFindAttributes,
                       {24, 15});
  expect_page(screens[12], found);
}

TEST(FindPrompt, ARefusedTextAndASearchThatFailsRedrawTheSameView) {
  const auto lines = long_lines();
  TestViewer t(document_of(lines));
  t.run(keys("PgDn F") + typing(std::string(63, 'x')) + keys("Enter F Home") + typing("nothing") +
        keys("Enter C Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), 2u + 64u + 1u + 9u + 1u + 1u);
  const Page same{.rows = page_rows(lines, 22), .row = "0023"};
  expect_status_prompt(screens[65], page_rows(lines, 22), kFindRow + std::string(63, 'x'),
                       kFindAttributes, {24, 78});
  expect_page(screens[66], same);
  expect_status_prompt(screens[67], page_rows(lines, 22), kFindRow + std::string(63, 'x'),
                       kFindAttributes, {24, 15});
  expect_page(screens[76], same);
  expect_page(screens[77], same);
  EXPECT_EQ(t.segment().search_length(), 7);
}

TEST(GoToLinePrompt, ShowsTheLastNumberAndKeepsTheSidewaysShift) {
  const auto lines = long_lines();
  TestViewer t(document_of(lines));
  t.run(keys("Right Right N 5 Enter N Esc N 5 1 Enter N 5 0 Enter Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), 16u);
  expect_status_prompt(screens[3], page_rows(lines, 0, 40), kGotoRow, kGotoAttributes, {24, 19});
  expect_status_prompt(screens[4], page_rows(lines, 0, 40), kGotoRow + "5", kGotoAttributes,
                       {24, 20});
  const Page line5{.rows = page_rows(lines, 4, 40), .row = "0005", .col = "041"};
  expect_page(screens[5], line5);
  expect_status_prompt(screens[6], page_rows(lines, 4, 40), kGotoRow + "5", kGotoAttributes,
                       {24, 19});
  expect_page(screens[7], line5);
  expect_status_prompt(screens[8], page_rows(lines, 4, 40), kGotoRow, kGotoAttributes, {24, 19});
  expect_page(screens[11], line5);  // 51 lies beyond the last line
  expect_page(screens[15], {.rows = page_rows(lines, 49, 40), .row = "0050", .col = "041"});
}

// The write command on a document whose second line leaves the colour 0x1F behind.
const std::string kWriteText = "Plain line\r\n~1FBlue line\r\nLast ~#1line\r\n";
const std::vector<std::string> kWriteRows = {"Plain line", "Blue line", "Last line"};
const std::string kShown =
    R"(display_string "  If you want to write to a file enter the file name.\r\n)"
    R"(  If you want to print the file enter LPT1 or LPT2\r\n\n  ENTER: ")";

// The write prompt: the text area cleared in the attribute the page left, the prompt from row 2,
// the field on row 5 from column 9, and the status row as it was.
void expect_write_prompt(const BiosScreen& actual, const std::string& field, int p) {
  std::vector<std::string> text(25, "");
  text[0] = kTitleText;
  text[2] = "  If you want to write to a file enter the file name.";
  text[3] = "  If you want to print the file enter LPT1 or LPT2";
  text[5] = trimmed("  ENTER: " + field);
  text[24] = status_text("0001", "001");
  std::vector<std::string> attributes(25, "1F*80");
  attributes[0] = attributes[24] = "0F*80";
  attributes[5] = "1F*9 70*64 1F*7";
  expect_rows(actual, text, attributes, {5, static_cast<std::uint8_t>(9 + p)});
}

struct WriteCase {
  const char* name;
  std::function<void(MemoryDosServices&)> setup;
  std::vector<Keystroke> keys;  // at the prompt
  std::vector<std::string> calls;
  std::string file;  // a name to look at afterwards
  std::optional<std::string> contents;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class WritePrompt : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritePrompt, WritesTheStoredTextAsItStandsAndRedrawsTheSamePage) {
  const WriteCase& c = GetParam();
  TestViewer t(kWriteText);
  if (c.setup) c.setup(t.dos());
  t.run(keys("T") + c.keys + keys("Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), c.keys.size() + 2);
  expect_write_prompt(screens[1], "", 0);
  expect_page(screens.back(), {.rows = kWriteRows, .clear = 0x1F});
  std::vector<std::string> calls = {kShown};
  calls.insert(calls.end(), c.calls.begin(), c.calls.end());
  EXPECT_EQ(t.dos().calls(), calls);
  EXPECT_EQ(t.dos().open_handles(), 0u);
  const auto contents = t.dos().contents(c.file);
  EXPECT_EQ(contents ? std::optional<std::string>(std::string(contents->begin(), contents->end()))
                     : std::nullopt,
            c.contents);
}

const std::string kLength = std::to_string(kWriteText.size());
const std::string kWrite = "write_file 5 " + kLength + " -> " + kLength;
const std::string kOld(2000, 'z');

// clang-format off
const WriteCase kWriteCases[] = {
    {"EscWritesNothing", nullptr, keys("a Esc"), {}, "A", std::nullopt},
    {"AnEmptyNameWritesNothing", nullptr, keys("Enter"),
     {R"(create_file "" -> failed)", R"(open_file "" 2 -> failed)"}, "", std::nullopt},
    {"ANewFile", nullptr, typing("out.txt") + keys("Enter"),
     {R"(create_file "out.txt" -> 5)", kWrite, "close_file 5"}, "OUT.TXT", kWriteText},
    {"AnOldFileThatCanBeCreatedIsReplaced",
     [](MemoryDosServices& dos) { dos.add_file("OLD.TXT", bytes(kOld)); },
     typing("old.txt") + keys("Enter"),
     {R"(create_file "old.txt" -> 5)", kWrite, "close_file 5"}, "OLD.TXT", kWriteText},
    {"ALongerOldFileThatCanOnlyBeOpenedKeepsItsTail",
     [](MemoryDosServices& dos) { dos.add_file("OLD.TXT", bytes(kOld), FileAccess::open_only); },
     typing("old.txt") + keys("Enter"),
     {R"(create_file "old.txt" -> failed)", R"(open_file "old.txt" 2 -> 5)", kWrite,
      "close_file 5"},
     "OLD.TXT", kWriteText + kOld.substr(kWriteText.size())},
    {"ANameThatCanBeNeitherCreatedNorOpened",
     [](MemoryDosServices& dos) { dos.add_file("LOCKED", bytes("keep"), FileAccess::neither); },
     typing("locked") + keys("Enter"),
     {R"(create_file "locked" -> failed)", R"(open_file "locked" 2 -> failed)"}, "LOCKED", "keep"},
    {"ThePrinterGetsTheMarkupToo", [](MemoryDosServices& dos) { dos.add_device("LPT1"); },
     typing("LPT1") + keys("Enter"),
     {R"(create_file "LPT1" -> 5)", kWrite, "close_file 5"}, "LPT1", kWriteText},
    {"ASixtyFourCharacterName", nullptr, typing(std::string(64, 'n')) + keys("Enter"),
     {"create_file \"" + std::string(64, 'n') + "\" -> 5", kWrite, "close_file 5"},
     std::string(64, 'N'), kWriteText},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, WritePrompt, ::testing::ValuesIn(kWriteCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WritePrompt, TheSecondCommandShowsTheFirstName) {
  TestViewer t(kWriteText);
  t.run(keys("T") + typing("out.txt") + keys("Enter T Enter Esc"));
  const auto& screens = t.screens();
  ASSERT_EQ(screens.size(), 12u);
  expect_write_prompt(screens[8], "out.txt", 7);
  expect_page(screens[9], {.rows = kWriteRows, .clear = 0x1F});
  expect_write_prompt(screens[10], "out.txt", 0);
  expect_page(screens[11], {.rows = kWriteRows, .clear = 0x1F});
  const std::vector<std::string> calls = {
      kShown, R"(create_file "out.txt" -> 5)", kWrite, "close_file 5",
      kShown, R"(create_file "out.txt" -> 5)", kWrite, "close_file 5"};
  EXPECT_EQ(t.dos().calls(), calls);
  EXPECT_EQ(t.dos().contents("OUT.TXT"), bytes(kWriteText));
}

}  // namespace
}  // namespace selfview
