/*
 * Runs the check command in memory and compares its exit code and the exact text of its two output
 * streams with what a user should see. Most tests hand a text, or a packaged document built here,
 * to a helper that feeds it through standard input, so loading, line checks and report writing are
 * exercised together. The last test calls the command directly on files it has written. Many tests
 * walk a table of cases, with the row's name or input traced so that a failure shows which one
 * broke. The expected strings fix the order of the report as well as its wording: line warnings,
 * then warnings about the whole file, the summary, and the notes.
 */
#include "cli/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "dos/code_region.h"
#include "image/document_image.h"
#include "image/packaged_file.h"
#include "posix/temporary_folder.h"

namespace selfview::cli {
namespace {

constexpr std::array<std::uint8_t, kTitleRowSize> kNoTitle{};

// Takes the text in its stored form: lines must already end in CR LF and hold no tabs to expand,
// because nothing here converts them as reading a plain text would. The image is built on the same
// viewer_code_region() that check compares against, so an unchanged result gives no warnings about
// its fixed part.
std::string packaged(std::string_view stored) {
  const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
  const auto file = packaged_file(build_image(bytes, viewer_code_region(), kNoTitle));
  return {file.begin(), file.end()};
}

// The two streams are kept apart because findings, even warnings, belong on standard output, while
// a file that cannot be loaded writes to standard error and leaves standard output empty.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs `selfview check -` on a text given on standard input.
Outcome check(const std::string& input, std::vector<std::string_view> options = {}) {
  StringSource in(input);
  StringOutput out, err;
  Streams io{in, out, err};
  // The operand "-" makes the command read the StringSource, and the report then names the file
  // <stdin>. The vector is the function's own copy, so adding to it leaves the caller's options
  // alone.
  options.push_back("-");
  const int code = run_check(options, io);
  return {code, out.text(), err.text()};
}

TEST(Check, ACleanDocumentListsItsBookmarksByKey) {
  // The marker ~#0 stands on the first line but is listed last, since bookmarks are grouped by key
  // from F1 to F10 and ordered by place within a key. Its column 13 counts stored bytes: 3 for
  // ~1f, 5 for Intro, 3 for ~07 and 1 for the space come before it. The empty third line still
  // counts as a line.
  const Outcome r = check("~1fIntro~07 ~#0\nChapter~#1 one ~~ ok\n\n~#1~#2 again\n");
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out,
            "<stdin>: 4 lines, 0 warnings, 4 bookmarks\n"
            "<stdin>:2:8: note: bookmark 1 (F1)\n"
            "<stdin>:4:1: note: bookmark 1 (F1)\n"
            "<stdin>:4:4: note: bookmark 2 (F2)\n"
            "<stdin>:1:13: note: bookmark 0 (F10)\n");
  EXPECT_EQ(r.err, "");
}

TEST(Check, WarnsOfMarkupThatGoesWrong) {
  // Drawing and a key's search can read the same tildes differently. In ~#~~#5 drawing sees two
  // markers, but F5's search pairs the two middle tildes as a literal one and misses the second
  // marker, hence the warning at column 12. In ~#~#2 drawing takes ~#~ as a marker and shows #2 as
  // text, yet F2's search stops at column 3, so that line yields both a warning and a bookmark.
  // The codes ~88 and ~80 are the two cases that hide text under just one meaning of the top
  // attribute bit.
  const Outcome r = check(
      "a ~ b ~1x ~11 ~88 ~80 ~1f fine ~\n"
      "~#a ~#1 ~#~~#5 ~#\n"
      "~#~#2\n");
  EXPECT_EQ(r.code, kExitWarnings);
  EXPECT_EQ(r.out,
            "<stdin>:1:3: warning: this tilde opens no markup and shows; write ~~ for a tilde\n"
            "<stdin>:1:7: warning: this tilde and the one hexadecimal digit after it make no "
            "colour code, which needs two: the tilde vanishes and the digit shows; write ~~ for a "
            "tilde\n"
            "<stdin>:1:11: warning: colour code ~11 gives the text the colour of its background, "
            "so it cannot be seen\n"
            "<stdin>:1:15: warning: colour code ~88 gives the text the colour of its background "
            "where the top attribute bit means a bright background, so it cannot be seen there\n"
            "<stdin>:1:19: warning: colour code ~80 gives the text the colour of its background "
            "where the top attribute bit means blinking (the usual setting), so it cannot be seen "
            "there\n"
            "<stdin>:1:32: warning: this tilde at the end of the line opens no markup and shows; "
            "write ~~ for a tilde\n"
            "<stdin>:2:1: warning: this bookmark marker is named \"a\", which no key reaches: F1 "
            "to F9 find the markers named 1 to 9, F10 the one named 0\n"
            "<stdin>:2:9: warning: this bookmark marker is named \"~\", which no key reaches: F1 "
            "to F9 find the markers named 1 to 9, F10 the one named 0\n"
            "<stdin>:2:12: warning: F5 never stops at this bookmark marker: its search reads the "
            "tilde that names the marker before it as the first of a literal tilde\n"
            "<stdin>:2:16: warning: this bookmark marker at the end of the line takes the line "
            "end as its name, so no key reaches it\n"
            "<stdin>:3:1: warning: this bookmark marker is named \"~\", which no key reaches: F1 "
            "to F9 find the markers named 1 to 9, F10 the one named 0\n"
            "<stdin>: 3 lines, 11 warnings, 2 bookmarks\n"
            "<stdin>:2:5: note: bookmark 1 (F1)\n"
            "<stdin>:3:3: note: bookmark 2 (F2)\n");
}

TEST(Check, MeasuresLinesByWhatTheScreenShows) {
  struct Case {
    const char* what;
    std::string line;
    std::string warnings;
  };
  const std::string x80(80, 'x');
  const std::string wide =
      "the line is 81 columns wide; the screen shows 80, the rest only after "
      "Right shifts the view\n";
  const std::string never =
      "Right cannot bring the text from here on into view: it shifts the view by at most 1020 "
      "bytes, and 80 characters show from there\n";
  // Width counts what shows, not bytes. The second row is 90 bytes long but 80 columns wide: 40
  // letters, one literal tilde from ~~, and 39 letters, while its colour codes and bookmark marker
  // show nothing. The limit for Right is 1020 + 80 = 1100 columns when each byte shows as one
  // character, so the character at column 1101 is the first out of reach. Markup after column 1100
  // raises no such warning because it has no character to bring into view.
  const Case cases[] = {
      {"80 columns", x80, ""},
      {"80 columns and markup", "~1f" + x80.substr(40) + "~~~#1" + x80.substr(41) + "~07", ""},
      {"81 columns", x80 + "y", "<stdin>:1:81: warning: " + wide},
      {"81 with a literal tilde last", x80 + "~~", "<stdin>:1:81: warning: " + wide},
      {"1100 columns: the widest view shows the last", std::string(1100, 'x'),
       "<stdin>:1:81: warning: the line is 1100 columns wide; the screen shows 80, the rest only "
       "after Right shifts the view\n"},
      {"1101 columns", std::string(1101, 'x'),
       "<stdin>:1:81: warning: the line is 1101 columns wide; the screen shows 80, the rest only "
       "after Right shifts the view\n<stdin>:1:1101: warning: " +
           never},
      {"markup only past the widest view", std::string(1100, 'x') + "~07~#3",
       "<stdin>:1:81: warning: the line is 1100 columns wide; the screen shows 80, the rest only "
       "after Right shifts the view\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = check(c.line + "\n");
    EXPECT_EQ(r.code, c.warnings.empty() ? kExitOk : kExitWarnings);
    // Cutting at the summary leaves the warnings alone and drops the notes after it, such as the
    // bookmark that the ~#3 row produces. If no one-line summary is found, find returns npos and
    // the whole output is compared, so a wrong line count does not slip through unless the output
    // has nothing else in it.
    EXPECT_EQ(r.out.substr(0, r.out.find("<stdin>: 1 line")), c.warnings);
  }
}

TEST(Check, CountsLinesUpTo9999) {
  std::string lines;
  for (int i = 0; i < 9999; ++i)
    lines += "\n";
  EXPECT_EQ(check(lines).out, "<stdin>: 9999 lines, 0 warnings, 0 bookmarks\n");
  EXPECT_EQ(check(lines + "\n\n").out,
            "<stdin>:10000:1: warning: the document has 10001 lines; the status row shows line "
            "numbers with four digits and go-to-line reaches line 9999 at most\n"
            "<stdin>: 10001 lines, 1 warning, 0 bookmarks\n");
}

TEST(Check, WarnsOfAFileSizeThatStopsATextListingInTheHeader) {
  // A text of n lines of "x" makes a file of 3127 + 5n bytes. Each size word of the header holds
  // 0x1A for one of these n, and for its neighbour none does.
  struct Case {
    int lines;
    const char* field;  ///< the word that holds 0x1A, or nothing
  };
  // Each line costs 5 bytes: x, CR, LF and 2 more for the line itself. For 199 lines, 4122 = 8 *
  // 512 + 26, and 26 is 0x1A. For 1935 lines, 12802 bytes are 2 more than 25 full pages, so a 26th
  // page is counted. In the last two rows the image without its 64-byte header takes 998 and 997
  // paragraphs, and with e_minalloc either makes 4096, so one paragraph less of text moves the
  // word from 0x0C1A to 0x0C1B.
  const Case cases[] = {
      {199, "e_cblp"},       // 4122 bytes: 26 in the last page
      {200, nullptr},        //
      {1935, "e_cp"},        // 12802 bytes: 26 pages
      {1934, nullptr},       // 12797 bytes: 25 pages
      {2578, "e_minalloc"},  // 16017 bytes: 0x0C1A paragraphs more
      {2577, nullptr},       // 16012 bytes: 0x0C1B
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string lines;
    for (int i = 0; i < c.lines; ++i)
      lines += "x\n";
    const std::string summary = "<stdin>: " + std::to_string(c.lines) + " lines, " +
                                (c.field ? "1 warning" : "0 warnings") + ", 0 bookmarks\n";
    const std::string warning =
        c.field ? "<stdin>: warning: the file's header holds the end-of-text byte 0x1A in " +
                      std::string(c.field) +
                      " (set by the file's size), so listing the file with TYPE stops before "
                      "its banner; a slightly longer or shorter text avoids it\n"
                : "";
    // The whole output is compared, so this also proves that one word holding 0x1A gives one
    // warning and that no line of the text adds another. The warning has no line and column, as it
    // concerns the file.
    EXPECT_EQ(check(lines).out, warning + summary);
  }
}

TEST(Check, ReadsAPackagedDocumentLikeTheTextItHolds) {
  // Columns count the stored bytes, so they follow the tab expansion.
  const std::string text = "tab\there ~\r\n";
  // The tab after three letters reaches the next multiple of 8 with 5 spaces, so the tilde follows
  // 8 + 4 + 1 = 13 bytes and stands in column 14. With a tab size of 2 the tab is a single space,
  // and the tilde moves to column 10.
  const std::string stored = "tab     here ~\r\n";
  const auto warning = [](int column) {
    return "<stdin>:1:" + std::to_string(column) +
           ": warning: this tilde at the end of the line opens no markup and shows; write ~~ for "
           "a tilde\n<stdin>: 1 line, 1 warning, 0 bookmarks\n";
  };
  EXPECT_EQ(check(text).out, warning(14));
  EXPECT_EQ(check(packaged(stored)).out, warning(14));
  EXPECT_EQ(check(text, {"--tab-size", "2"}).out, warning(10));
}

// What the loader cannot check, check compares with what this selfview writes: the banner, the
// code region, the fixed data and the header words that DOS does not need. One warning for each
// part that differs, naming its first differing byte.
TEST(Check, WarnsOfAFixedPartOrHeaderThatThisSelfviewDidNotWrite) {
  const std::string good = packaged("x\r\n");
  const std::string tail =
      " the file was changed after it was made, or made by another tool or version, and its DOS "
      "program may not work as this one\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, char>> changes;  // file offset, new byte
    std::string warnings;
  };
  // Offsets are written as 0x40, the length of the file's header, plus the offset in the image,
  // and the messages give the sum: 0x40 + 0x0200 is reported as 0x0240. The second row changes the
  // notice byte last but expects it first, so warnings follow the order of the parts, not of the
  // changes. In the header row each change hits the low byte of a little-endian word, which is why
  // clearing the byte at 0x0C turns 0xFFFF into 0xFF00.
  const Case cases[] = {
      {"one code byte",
       {{0x40 + 0x0200, '\x90'}},
       "<stdin>: warning: the code region differs from what this selfview writes in 1 byte, first "
       "at file offset 0x0240 (in code_region):" +
           tail},
      {"the dispatch table and a notice byte",
       {{0x40 + 0x056C, 0}, {0x40 + 0x056D, 0}, {0x40 + 0x0010, 'Q'}},
       "<stdin>: warning: the entry pair and banner differs from what this selfview writes in 1 "
       "byte, first at file offset 0x0050 (in notice_area):" +
           tail +
           "<stdin>: warning: the code region differs from what this selfview writes in 2 bytes, "
           "first at file offset 0x05AC (in dispatch_table):" +
           tail},
      {"a prompt and top_line",
       {{0x40 + 0x0B99, 'e'}, {0x40 + 0x0BE9, 1}},
       "<stdin>: warning: the fixed data differs from what this selfview writes in 1 byte, first "
       "at "
       "file offset 0x0BD9 (in find_prompt):" +
           tail +
           "<stdin>: warning: the DocumentHeader differs from what this selfview writes in 1 byte, "
           "first at file offset 0x0C29 (in top_line):" +
           tail},
      {"the unchecked header words",
       {{0x0C, 0}, {0x12, 1}, {0x18, 0x1C}, {0x1A, 2}, {0x30, 7}},
       "<stdin>: warning: the header's e_maxalloc (file offset 0x0C) is 0xFF00, not the 0xFFFF "
       "that this selfview writes; DOS loads the file the same, but it was changed after it was "
       "made, or made by another tool\n"
       "<stdin>: warning: the header's e_csum (file offset 0x12) is 0x0001, not the 0x0000 that "
       "this selfview writes; DOS loads the file the same, but it was changed after it was made, "
       "or made by another tool\n"
       "<stdin>: warning: the header's e_lfarlc (file offset 0x18) is 0x001C, not the 0x0040 "
       "that this selfview writes; DOS loads the file the same, but it was changed after it was "
       "made, or made by another tool\n"
       "<stdin>: warning: the header's e_ovno (file offset 0x1A) is 0x0002, not the 0x0000 that "
       "this selfview writes; DOS loads the file the same, but it was changed after it was made, "
       "or made by another tool\n"
       "<stdin>: warning: the header's zero fill (file offsets 0x1C to 0x3F) holds "
       "0x07 at file offset 0x30; DOS loads the file the same, but it was changed after it was "
       "made, or made by another tool\n"},
  };
  // The unchanged document must be free of warnings first; otherwise a warning below could come
  // from the way it was built rather than from the bytes a case changes.
  EXPECT_EQ(check(good).out, "<stdin>: 1 line, 0 warnings, 0 bookmarks\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so changes do not pile up from one row to the next.
    std::string file = good;
    for (const auto& [at, byte] : c.changes)
      file[at] = byte;
    const Outcome r = check(file);
    EXPECT_EQ(r.code, kExitWarnings);
    // Each expected warning ends in exactly one newline, so counting newlines gives the number,
    // and the plural, that the summary must show.
    const auto count = std::count(c.warnings.begin(), c.warnings.end(), '\n');
    EXPECT_EQ(r.out, c.warnings + "<stdin>: 1 line, " + std::to_string(count) +
                         (count == 1 ? " warning" : " warnings") + ", 0 bookmarks\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Check, WarnsOfMarkupThatLooksMeantAsPlainTildes) {
  const std::string hint = "write ~~ for a tilde that shows, or pack the text with --literal\n";
  struct Case {
    std::string line;
    std::string warnings;
    std::vector<std::string_view> options = {};
  };
  // The first four rows must warn and the rest must stay silent. In ~~~1f the first two tildes
  // make a literal one and the third opens a colour code, and three in a row are below the four
  // that count as suspicious. The last row repeats the suspicious forms with --literal, where they
  // are plain text and draw no warning.
  const Case cases[] = {
      {"Version: 1~deb12u1",
       "<stdin>:1:11: warning: colour code ~de stands inside a word or a version number, where a "
       "tilde is likely meant to show: it hides \"~de\" and colours the text after it; " +
           hint},
      {"openjdk 17.0.15~5ea-1",
       "<stdin>:1:16: warning: colour code ~5e stands inside a word or a version number, where a "
       "tilde is likely meant to show: it hides \"~5e\" and colours the text after it; " +
           hint},
      {"~~~~~~ and ~~~~",
       "<stdin>:1:1: warning: these 6 tildes show as 3 (two tildes make one); " + hint +
           "<stdin>:1:12: warning: these 4 tildes show as 2 (two tildes make one); " + hint},
      {"x~#1y",
       "<stdin>:1:2: warning: this bookmark marker stands inside a word, where a tilde is likely "
       "meant to show: it hides \"~#1\"; " +
           hint},
      // Markup used on purpose: at a word's start or end, or between two pieces of markup.
      {"~1fA short guide~07", ""},
      {"Chapter~#1 one, ~1EF1~1F keys, ~1F~1Ebold~07", ""},
      {"~~4F gives ~4F red, ~~~1f", ""},
      {"1~deb12u1 ~~~~ x~#1y", "", {"--literal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome r = check(c.line + "\n", c.options);
    EXPECT_EQ(r.out.substr(0, r.out.find("<stdin>: 1 line")), c.warnings);
  }
}

TEST(Check, IsQuietAboutTildesOnTheSampleDocument) {
  // Binary mode hands over the sample's bytes and line ends unchanged. If the file cannot be
  // opened the text is empty, check refuses it with nothing on standard output, and the comparison
  // below fails instead of passing unnoticed.
  std::ifstream sample(SELFVIEW_SAMPLE_DOCUMENT, std::ios::binary);
  const Outcome r = check({std::istreambuf_iterator<char>(sample), {}});
  // What matters is also what is absent: no warning about a tilde inside a word or about a row of
  // tildes. The search text fixes the sample at 54 lines, so adding or removing lines there means
  // updating this test.
  EXPECT_EQ(r.out.substr(0, r.out.find("<stdin>: 54 lines")),
            "<stdin>:29:7: warning: colour code ~11 gives the text the colour of its background, "
            "so it cannot be seen\n"
            "<stdin>:32:72: warning: this tilde opens no markup and shows; write ~~ for a tilde\n"
            "<stdin>:32:78: warning: this tilde opens no markup and shows; write ~~ for a tilde\n"
            "<stdin>:46:81: warning: the line is 295 columns wide; the screen shows 80, the rest "
            "only after Right shifts the view\n"
            "<stdin>:47:81: warning: the line is 125 columns wide; the screen shows 80, the rest "
            "only after Right shifts the view\n");
}

TEST(Check, NotesEachReplacementAndWherePackSplitWouldCut) {
  // These columns count characters of the input, not stored bytes: the tab is one, and e with its
  // combining accent is one, which puts the euro sign at column 6. The accented letter gets no
  // note because it needs no replacement. Replacements are notes, so the exit code stays at
  // success.
  const Outcome replaced =
      check("\xE2\x80\x9Cok\xE2\x80\x9D\n\t\xC2\xA9 e\xCC\x81 \xE2\x82\xAC\n", {"--translit"});
  EXPECT_EQ(replaced.code, kExitOk);
  EXPECT_EQ(replaced.out,
            "<stdin>: 2 lines, 0 warnings, 0 bookmarks\n"
            "<stdin>:1:1: note: U+201C (\xE2\x80\x9C) is replaced by \"\"\"\n"
            "<stdin>:1:4: note: U+201D (\xE2\x80\x9D) is replaced by \"\"\"\n"
            "<stdin>:2:2: note: U+00A9 (\xC2\xA9) is replaced by \"(C)\"\n"
            "<stdin>:2:6: note: U+20AC (\xE2\x82\xAC) is replaced by \"EUR\"\n");

  // 12341 lines of "x" are one line more than an image holds; the last marks a bookmark.
  std::string lines;
  // An image of n such lines takes 3063 + 5n bytes, so 12340 lines make 64763 and still fit in
  // 64766. The bookmark line adds 3 bytes of text, its CR LF and 2 more, which gives the 64770 in
  // the message, 4 too many.
  for (int i = 0; i < 12340; ++i)
    lines += "x\n";
  const Outcome cut = check(lines + "~#1\n");
  EXPECT_EQ(cut.code, kExitWarnings);
  EXPECT_EQ(cut.out,
            "<stdin>:10000:1: warning: the document has 12340 lines; the status row shows line "
            "numbers with four digits and go-to-line reaches line 9999 at most\n"
            "<stdin>: warning: the text is too large for one packaged document: its image would be "
            "64770 bytes, 4 more than the 64766 that fit; pack --split writes it as 2 packaged "
            "documents, cut where the notes below say\n"
            "<stdin>: 12341 lines, 2 warnings, 1 bookmark\n"
            "<stdin>:12341:1: note: pack --split starts part 2 of 2 here\n"
            "<stdin>:12341:1: note: bookmark 1 (F1)\n");
}

TEST(Check, RefusesWhatItCannotRead) {
  std::string file = packaged("x\r\n");
  file.pop_back();
  // The search field's maximum length raised from 63 to 255: typing would run over the
  // DocumentHeader.
  std::string wide_field = packaged("x\r\n");
  wide_field[0x40 + 0x0B00] = '\xFF';
  struct Case {
    std::string input;
    std::string err;
  };
  // The whole file is 3132 bytes, 6 * 512 + 60, so its header says 60 in the last page; with one
  // byte removed the length gives 59, and the two disagree. Load errors are found before any of
  // the report is written, which is why standard output must be empty for each row.
  const Case cases[] = {
      {file,
       "<stdin>: error: not a sound packaged document: e_cblp (file offset 0x02) is 60, but the "
       "file is 3131 bytes long, which makes it 59: the file was cut short or has bytes after its "
       "image; pack its text again to make a sound one\n"},
      {wide_field,
       "<stdin>: error: not a sound packaged document: its document image is damaged: the maximum "
       "length of search_field (image offset 0x0B00) is 255, but the field has room for 63 "
       "characters; pack its text again to make a sound one\n"},
      {"ok\n\xFF\n",
       "<stdin>:2:1: error: this text is not UTF-8 (here is byte 0xFF); it looks like "
       "WINDOWS-1252: use --from WINDOWS-1252, or --cp437 for a DOS text in code page 437\n"},
      {"", "<stdin>:1:1: error: the text is empty; a packaged document needs at least one line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome r = check(c.input);
    EXPECT_EQ(r.code, kExitError);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Several files are each checked in turn, whatever became of the ones before; the exit code is
// the worst of theirs.
TEST(Check, ChecksEachOfSeveralFiles) {
  const testing::TemporaryFolder dir("selfview-check");
  const std::string clean = (dir / "clean.txt").string();
  const std::string tilde = (dir / "tilde.txt").string();
  const std::string missing = (dir / "missing.txt").string();
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before check reads it. The path in missing is deliberately never created.
  std::ofstream(clean, std::ios::binary) << "fine\n";
  std::ofstream(tilde, std::ios::binary) << "a ~ b\n";
  struct Case {
    std::vector<std::string> files;
    int code;
    std::string out, err;
  };
  // The missing file comes first in its row to show that the next file is still checked and that
  // its clean result does not lower the exit code: the command keeps the largest code seen. Errors
  // and reports go to separate streams, so their order relative to each other is not tested.
  const Case cases[] = {
      {{clean, tilde},
       kExitWarnings,
       clean + ": 1 line, 0 warnings, 0 bookmarks\n" + tilde +
           ":1:3: warning: this tilde opens no markup and shows; write ~~ for a tilde\n" + tilde +
           ": 1 line, 1 warning, 0 bookmarks\n",
       ""},
      {{missing, clean},
       kExitError,
       clean + ": 1 line, 0 warnings, 0 bookmarks\n",
       missing + ": error: cannot read: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    StringSource in("");
    StringOutput out, err;
    Streams io{in, out, err};
    const std::vector<std::string_view> args(c.files.begin(), c.files.end());
    EXPECT_EQ(run_check(args, io), c.code);
    EXPECT_EQ(out.text(), c.out);
    EXPECT_EQ(err.text(), c.err);
  }
}

}  // namespace
}  // namespace selfview::cli
