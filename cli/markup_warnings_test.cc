/*
 * Builds document images from short stored texts and compares the markup warnings found in them,
 * as whole strings, with the expected place, kind and wording. The texts go through image_of, and
 * the findings come back through listed, so a failed comparison shows readable lines. Fixed
 * examples cover the wording, the effect of the literal flag and the filter by trouble. A
 * generated text then checks that reading the whole at once agrees with reading line by line. The
 * bookmark markers, which markup_warnings does not return, are checked by calling read_markup
 * directly.
 */
#include "cli/markup_warnings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check.h"
#include "dos/code_region.h"
#include "image/document_image.h"

namespace selfview::cli {
namespace {

// Takes the text in its stored form: nothing here turns "\n" into CR LF or expands tabs, so
// callers write "\r\n" themselves. The title row is all zero bytes.
std::vector<std::uint8_t> image_of(std::string_view stored) {
  const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
  return build_image(bytes, viewer_code_region(), std::array<std::uint8_t, kTitleRowSize>{});
}

// Has two labels for three troubles: whatever is not looks_unintended reads as "wrong", so
// hides_its_text does too, as for ~11 at 3:8 in the first test.
std::vector<std::string> listed(const std::vector<MarkupWarning>& warnings) {
  std::vector<std::string> out;
  for (const MarkupWarning& w : warnings) {
    out.push_back(std::to_string(w.at.line) + ":" + std::to_string(w.at.column) +
                  (w.trouble == MarkupTrouble::looks_unintended ? " unintended: " : " wrong: ") +
                  markup_message(w));
  }
  return out;
}

// What the commands that pack a text print: each warning placed in the text and told apart by
// whether the markup looks unintended or goes wrong.
TEST(MarkupWarnings, PlacesEachWarningAndSaysWhetherTheMarkupLooksUnintended) {
  const auto image = image_of(
      "~1fTitle~07 and Chapter~#1\r\n"
      "version 1~deb12u1 and x~#2y\r\n"
      "~~~~~~ ~11 ~ ~#z\r\n"
      "~~~~~ ~~~~~#1 ~~~~~1\r\n");
  const std::string hint = "; write ~~ for a tilde that shows, or pack the text with --literal";
  // The stray tilde at 4:5 has no entry of its own here, since the row's warning already counts it
  // among the 3 that show. With literal set the row is not reported, and 4:5 appears by itself.
  EXPECT_EQ(listed(markup_warnings(image, false)),
            (std::vector<std::string>{
                "2:10 unintended: colour code ~de stands inside a word or a version number, "
                "where a tilde is likely meant to show: it hides \"~de\" and colours the text "
                "after it" +
                    hint,
                "2:24 unintended: this bookmark marker stands inside a word, where a tilde is "
                "likely meant to show: it hides \"~#2\"" +
                    hint,
                "3:1 unintended: these 6 tildes show as 3 (two tildes make one)" + hint,
                "3:8 wrong: colour code ~11 gives the text the colour of its background, so it "
                "cannot be seen",
                "3:12 wrong: this tilde opens no markup and shows; write ~~ for a tilde",
                "3:14 wrong: this bookmark marker is named \"z\", which no key reaches: F1 to F9 "
                "find the markers named 1 to 9, F10 the one named 0",
                // An odd run's last tilde shows, opens a bookmark marker, or loses its digit.
                "4:1 unintended: these 5 tildes show as 3 (two tildes make one)" + hint,
                "4:7 unintended: these 5 tildes show as 2 (two tildes make one)" + hint,
                "4:15 unintended: these 5 tildes show as 2 (two tildes make one)" + hint,
                "4:19 wrong: this tilde and the one hexadecimal digit after it make no colour "
                "code, which needs two: the tilde vanishes and the digit shows; write ~~ for a "
                "tilde",
            }));
  // With --literal every tilde was meant to show: only markup that goes wrong is left.
  EXPECT_EQ(listed(markup_warnings(image, true)),
            (std::vector<std::string>{
                "3:8 wrong: colour code ~11 gives the text the colour of its background, so it "
                "cannot be seen",
                "3:12 wrong: this tilde opens no markup and shows; write ~~ for a tilde",
                "3:14 wrong: this bookmark marker is named \"z\", which no key reaches: F1 to F9 "
                "find the markers named 1 to 9, F10 the one named 0",
                "4:5 wrong: this tilde opens no markup and shows; write ~~ for a tilde",
                "4:19 wrong: this tilde and the one hexadecimal digit after it make no colour "
                "code, which needs two: the tilde vanishes and the digit shows; write ~~ for a "
                "tilde",
            }));
}

// A text with more warnings than pack lists: the whole list, those that look unintended, and
// what pack lists of them, each worded only when listed.
TEST(MarkupWarnings, ListsTheFirstThatLookUnintendedOfATextWithMoreThanPackLists) {
  // Six lines with two warnings each and three more with two each make 18 in all. The ~#z markers
  // go wrong rather than look unintended, which leaves 12 for the filtered list.
  std::string stored;
  for (int i = 0; i < 6; ++i)
    stored += "1~deb12u1 ~#z\r\n";
  for (int i = 0; i < 3; ++i)
    stored += "~~~~ x~1\r\n";
  const auto image = image_of(stored);
  const std::string hint = "; write ~~ for a tilde that shows, or pack the text with --literal";
  const std::string inside_word =
      ":2 unintended: colour code ~de stands inside a word or a version number, where a tilde is "
      "likely meant to show: it hides \"~de\" and colours the text after it" +
      hint;
  const std::string no_key =
      ":11 wrong: this bookmark marker is named \"z\", which no key reaches: F1 to F9 find the "
      "markers named 1 to 9, F10 the one named 0";
  const std::string row = ":1 unintended: these 4 tildes show as 2 (two tildes make one)" + hint;
  // The fault that the first test expects as "wrong" at 4:19 is "unintended" here, because this
  // tilde follows the letter x and that one follows a tilde. The wording is the same for both.
  const std::string lost =
      ":7 unintended: this tilde and the one hexadecimal digit after it make no colour code, "
      "which needs two: the tilde vanishes and the digit shows; write ~~ for a tilde";
  std::vector<std::string> all;
  std::vector<std::string> unintended;
  for (int line = 1; line <= 6; ++line) {
    all.push_back(std::to_string(line) + inside_word);
    all.push_back(std::to_string(line) + no_key);
    unintended.push_back(std::to_string(line) + inside_word);
  }
  for (int line = 7; line <= 9; ++line) {
    // The row at column 1 comes before the lost tilde at column 7, as warnings keep the order of
    // the text.
    for (const std::string& w : {row, lost}) {
      all.push_back(std::to_string(line) + w);
      unintended.push_back(std::to_string(line) + w);
    }
  }
  EXPECT_EQ(listed(markup_warnings(image, false)), all);
  EXPECT_EQ(listed(markup_warnings(image, false, MarkupTrouble::looks_unintended)), unintended);

  // The count covers all 12 unintended warnings, however few of them are listed.
  const MarkupFindings findings = unintended_markup(image, kListedMarkupWarnings);
  EXPECT_EQ(findings.count, unintended.size());
  std::vector<std::string> shown;
  // A listed warning is compared by its place and finished message, so the label is written out
  // here to match the form that listed gives.
  for (const Warning& w : findings.listed) {
    shown.push_back(std::to_string(w.at.line) + ":" + std::to_string(w.at.column) +
                    " unintended: " + w.message);
  }
  // kListedMarkupWarnings must not exceed the 12 entries of unintended, or the end iterator would
  // pass the end of the vector.
  EXPECT_EQ(shown, std::vector<std::string>(unintended.begin(),
                                            unintended.begin() + kListedMarkupWarnings));
}

// A document's markup is read over its whole text at once, each line end ending a line as the
// end of a line's own bytes does: what it finds is what reading each line alone finds, on lines
// of tildes, number signs, digits and letters ending anywhere among them.
TEST(MarkupWarnings, ReadsAWholeTextAsItsLinesOneByOne) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same lines
  // on every run and with every standard library.
  std::mt19937 random(22);
  // Four of the ten characters are tildes, so runs and broken codes come up often. The 1, f and a
  // can form colour codes, while z is a letter that is no hexadecimal digit.
  const std::string_view alphabet = "~~~~#1fza ";
  std::vector<std::string> lines;
  std::string stored;
  for (int k = 0; k < 2000; ++k) {
    // Lengths run from 0 to 8, so empty lines occur as well.
    std::string line(random() % 9, ' ');
    for (char& c : line)
      c = alphabet[random() % alphabet.size()];
    lines.push_back(line);
    stored += line + "\r\n";
  }
  const auto image = image_of(stored);
  for (const bool literal : {false, true}) {
    TextMarkup by_lines;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // The line is passed without its CR LF, so markup cut short here ends at the end of the
      // span, where in the whole text it meets a line end.
      const std::vector<std::uint8_t> line(lines[k].begin(), lines[k].end());
      // Findings pile up in by_lines over the calls, and k + 1 gives each line the number it has
      // in the whole text.
      read_markup(line, k + 1, literal, std::nullopt, by_lines);
    }
    // Guards against an empty comparison: two lists with hardly any warnings would agree without
    // proving much.
    ASSERT_GT(by_lines.warnings.size(), 1000u);
    EXPECT_EQ(listed(markup_warnings(image, literal)), listed(by_lines.warnings));
    TextMarkup whole;
    read_markup(image_text(image), 1, literal, std::nullopt, whole);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same k.
    ASSERT_EQ(whole.markers.size(), by_lines.markers.size());
    for (std::size_t k = 0; k < whole.markers.size(); ++k) {
      EXPECT_EQ(whole.markers[k].at.line, by_lines.markers[k].at.line);
      EXPECT_EQ(whole.markers[k].at.column, by_lines.markers[k].at.column);
      EXPECT_EQ(whole.markers[k].digit, by_lines.markers[k].digit);
    }
  }
}

TEST(MarkupWarnings, ListsTheMarkersNamedByAKeyDigit) {
  // The tildes stand at columns 1, 5 and 8. The marker named x is left out of the list because x
  // is no digit, and ~#0 is listed although it follows a letter directly.
  const std::vector<std::uint8_t> line{'~', '#', '1', 'a', '~', '#', '0', '~', '#', 'x'};
  TextMarkup markup;
  read_markup(line, 7, false, std::nullopt, markup);
  ASSERT_EQ(markup.markers.size(), 2u);
  EXPECT_EQ(markup.markers[0].at.line, 7u);
  EXPECT_EQ(markup.markers[0].at.column, 1u);
  // The digit is kept as its character, '1', not as the number 1.
  EXPECT_EQ(markup.markers[0].digit, '1');
  EXPECT_EQ(markup.markers[1].at.column, 5u);
  EXPECT_EQ(markup.markers[1].digit, '0');
}

}  // namespace
}  // namespace selfview::cli
