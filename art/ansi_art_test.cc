/*
 * Checks the conversion between ANSI art files and the viewer's text with ~ colour codes, in both
 * directions. Two tables of named cases drive the reading tests: one pairs a file with the text it
 * must become, and also sends that text through the writer and back; the other adds the warnings
 * that must come out, with their places. Single tests then pin the refusals, the use of the SAUCE
 * record and the exact bytes that the writer makes. Helpers build the files in memory, and the
 * tests share nothing but constants, so they can run in any order.
 */
#include "art/ansi_art.h"

#include <gtest/gtest.h>

#include <string>

namespace selfview::art {

// How a failing test shows a warning.
void PrintTo(const ArtWarning& w, std::ostream* out) {
  *out << w.at.line << ":" << w.at.column << ": " << w.message;
}

namespace {

// The view carries a length, so the NUL bytes of a record joined on by with_record survive. A bare
// literal passed here would end at its first NUL.
std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::string string_of(const std::vector<std::uint8_t>& b) {
  return {b.begin(), b.end()};
}

std::string repeated(std::size_t n, char c) {
  return std::string(n, c);
}

// The art followed by its end-of-file byte and a SAUCE record.
std::string with_record(std::string art, sauce::Record record, std::string comments = {}) {
  // Both types are overwritten whatever the caller set, so a record of another kind has to be
  // built with sauce::record_bytes directly, as the test of carries_art_record does.
  record.data_type = sauce::kCharacterData;
  record.file_type = sauce::kAnsiFile;
  // Zero counts as not given: the size becomes that of the art before its end-of-file byte, such
  // as 3 for abc. A caller that wants a wrong size sets another value, and that one is kept.
  if (record.file_size == 0) record.file_size = static_cast<std::uint32_t>(art.size());
  const auto bytes = sauce::record_bytes(record);
  // find_record looks for a comment block right in front of the record, so the comments go between
  // the end-of-file byte and the record. The caller passes them with their COMNT ID and sets
  // comment_lines itself.
  return art + "\x1a" + comments + std::string(bytes.begin(), bytes.end());
}

// The size stays 0 here, which lets with_record fill in the real one.
sauce::Record record_of_width(std::uint16_t width, std::uint8_t flags = 0) {
  sauce::Record r;
  r.width = width;
  r.flags = flags;
  return r;
}

// One file and the text it must be read as. In the text, ~ and two hex digits set the colours,
// background digit first, and ~~ is a plain tilde. The name becomes part of the test's name, so it
// must be unique in its table and hold letters, digits and underscores alone.
struct ReadCase {
  std::string name;
  std::string file;
  std::string text;
};

class ReadArt : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadArt, DrawsTheScreenIntoLinesWithColourCodes) {
  const ReadCase& c = GetParam();
  const AnsiArt art = read_ansi_art(bytes(c.file));
  // The streamed message is evaluated only if the assertion fails, so an empty error is not
  // dereferenced.
  ASSERT_FALSE(art.error) << art.error->message;
  EXPECT_EQ(string_of(art.text), c.text);
}

// Reads the case, writes the text out and reads that file again, which must give the same text and
// no warning. A case added to the table must therefore also be writable without loss: a character
// that the writer replaces would fail here even if it reads well.
TEST_P(ReadArt, ComesBackTheSameThroughAWrittenFile) {
  const ReadCase& c = GetParam();
  const AnsiArt art = read_ansi_art(bytes(c.file));
  ASSERT_FALSE(art.error);
  for (const bool sauce : {true, false}) {
    // Without its record, art wider than the screen wraps at 80 columns when read again.
    if (!sauce && art.width > kDefaultWidth) continue;
    const WrittenArt written = write_ansi_art(art.text, {bytes("t"), {}, sauce});
    EXPECT_TRUE(written.warnings.empty());
    const AnsiArt again = read_ansi_art(written.bytes);
    ASSERT_FALSE(again.error);
    EXPECT_EQ(string_of(again.text), c.text) << "with a record: " << sauce;
    EXPECT_TRUE(again.warnings.empty());
  }
}

// Exactly one row at the default width, so the cases built on it meet the wrap at the 80th cell.
const std::string kFull = repeated(80, 'A');

// In cursor_up the cursor stands behind r2, in column 3 of row 3. One row up it writes u there,
// and the move of 5 stops at row 1, where v lands in column 4 and leaves a blank behind r0. In
// erase_line_in_colour the erase fills columns 3 to 80 with blue, and c then takes the first of
// those 78 cells, so 77 blanks stay. In reverse_keeps_the_intensity_in_front, 1C turns into 49:
// the colours 1 and 4 change places while the bright bit stays in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadArt,
    ::testing::Values(
        ReadCase{"line_ends", "ab\r\ncd\nef", "ab\r\ncd\r\nef\r\n"},
        ReadCase{"carriage_return_alone", "abcdef\rXY", "XYcdef\r\n"},
        ReadCase{"tab_stops", "\tX\tY\r\nab\tZ", "        X       Y\r\nab      Z\r\n"},
        // A character in the last column moves on at once: CR LF then leaves an empty row.
        ReadCase{"full_row_then_line_end", kFull + "\r\nB", kFull + "\r\n\r\nB\r\n"},
        ReadCase{"full_row_wraps", kFull + "XY", kFull + "\r\nXY\r\n"},
        ReadCase{"cursor_up", "r0\r\nr1\r\nr2\x1b[Au\x1b[5Av", "r0 v\r\nr1u\r\nr2\r\n"},
        ReadCase{"cursor_down", "r0\x1b[Bd\x1b[2Be", "r0\r\n  d\r\n\r\n   e\r\n"},
        ReadCase{"cursor_forward_stops_past_the_last_column", "a\x1b[3Cb\x1b[100Cc",
                 "a   b\r\nc\r\n"},
        ReadCase{"cursor_back", "abcdef\x1b[2DX\x1b[DY\x1b[99DZ", "ZbcdYf\r\n"},
        ReadCase{"cursor_position",
                 "xxxxxxxx\r\nxxxxxxxx\r\nxxxxxxxx\x1b[2;3HA\x1b[HB\x1b[1;5fC\x1b[;7HD\x1b[3HE",
                 "BxxxCxDx\r\nxxAxxxxx\r\nExxxxxxx\r\n"},
        ReadCase{"save_and_restore", "abc\x1b[sdef\r\nghi\x1b[uXYZ", "abcXYZ\r\nghi\r\n"},
        ReadCase{"erase_screen", "abc\r\ndef\x1b[2Jghi", "ghi\r\n"},
        ReadCase{"erase_line", "abcdefgh\x1b[5D\x1b[Kx\r\nabcdef\x1b[3D\x1b[1Kx\r\nabc\x1b[2Kd",
                 "abcx\r\n   xef\r\n   d\r\n"},
        ReadCase{"erase_line_in_colour", "ab\x1b[44m\x1b[Kc",
                 "ab~17c" + repeated(77, ' ') + "~07\r\n"},
        // ANSI's red, blue, yellow and cyan are the PC's 4, 1, 6 and 3.
        ReadCase{"colour_order", "\x1b[31mR\x1b[34mB\x1b[33mY\x1b[36mC\x1b[41;32mg",
                 "~07~04R~01B~06Y~03C~42g~07\r\n"},
        ReadCase{"bold_and_its_end", "\x1b[1;32mab\x1b[22mcd\x1b[1mef\x1b[0mgh",
                 "~07~0Aab~02cd~0Aef~07gh\r\n"},
        ReadCase{"blink_and_its_end", "\x1b[5;44mBL\x1b[25mNB", "~07~97BL~17NB~07\r\n"},
        ReadCase{"reverse_keeps_the_intensity_in_front",
                 "\x1b[1;31;44mab\x1b[7mcd\x1b[27mef\x1b[0;7mgh", "~07~1Cab~49cd~1Cef~70gh~07\r\n"},
        ReadCase{"default_colours_and_empty_reset",
                 "\x1b[33;41mab\x1b[39mcd\x1b[49mef\x1b[31;42m\x1b[mgh",
                 "~07~46ab~47cd~07efgh\r\n"},
        ReadCase{"tilde", "~x~~", "~~x~~~~\r\n"},
        ReadCase{"trailing_blanks", "ab   \r\nab   \x1b[44m  \x1b[0m\r\n   \r\n\r\n",
                 "ab\r\nab   ~17  ~07\r\n"},
        ReadCase{"end_of_file_byte",
                 "abc\x1a"
                 "def",
                 "abc\r\n"},
        // After a row of 80 cells the viewer stands in the 80th cell's colour, whatever came
        // after it in the text.
        ReadCase{"line_after_a_full_row", "\x1b[44m" + kFull + "\x1b[0mc",
                 "~07~17" + kFull + "~07\r\n~07c\r\n"},
        ReadCase{"each_line_starts_in_its_own_colour", "\x1b[44ma\r\nb\r\n\x1b[0mc",
                 "~07~17a~07\r\n~17b~07\r\nc\r\n"},
        ReadCase{"record_sets_the_width", with_record("abcdefghij", record_of_width(4)),
                 "abcd\r\nefgh\r\nij\r\n"},
        ReadCase{"wide_art", with_record(repeated(100, 'w') + "\r\nx", record_of_width(160)),
                 repeated(100, 'w') + "\r\nx\r\n"},
        ReadCase{"comment_block",
                 with_record("art", record_of_width(80),
                             "COMNT" + repeated(sauce::kCommentLineSize, 'c')),
                 "art\r\n"}),
    [](const auto& test) { return test.param.name; });

// The comment block above was counted in its record only by the block; this one says so.
TEST(ReadArtRecord, ReadsNeitherTheCommentsNorTheRecord) {
  sauce::Record r = record_of_width(80);
  // One line makes find_record look for a block of 5 + 64 bytes before the record. The
  // comment_block case leaves the count at 0, where find_record gives the record's own offset as
  // the start and the comments still lie before it.
  r.comment_lines = 1;
  r.title = bytes("t");
  const AnsiArt art =
      read_ansi_art(bytes(with_record("art", r, "COMNT" + repeated(sauce::kCommentLineSize, 'c'))));
  EXPECT_EQ(string_of(art.text), "art\r\n");
  EXPECT_TRUE(art.warnings.empty());
  // ASSERT ends the test here if there is no record, before the next line would dereference it.
  ASSERT_TRUE(art.record);
  EXPECT_EQ(art.record->title, bytes("t"));
}

// Like ReadCase, with the expected warnings in order. A place counts lines from 1 and columns from
// 1 in the file's bytes, escape sequences included; an empty place belongs to a warning about the
// record.
struct WarnCase {
  std::string name;
  std::string file;
  std::string text;
  std::vector<ArtWarning> warnings;
};

class ArtWarnings : public ::testing::TestWithParam<WarnCase> {};

// Warnings are compared whole, so place, wording and order all count. The text is checked too,
// because a skipped sequence must leave the characters around it drawn.
TEST_P(ArtWarnings, SaysWhatItCouldNotDrawAndWhere) {
  const WarnCase& c = GetParam();
  const AnsiArt art = read_ansi_art(bytes(c.file));
  ASSERT_FALSE(art.error) << art.error->message;
  EXPECT_EQ(string_of(art.text), c.text);
  EXPECT_EQ(art.warnings, c.warnings);
}

// A repeated warning comes once, at its first place and with its count, as for the two ESC[?25h. A
// 24-bit colour is reported where its sequence starts, but a bright background at the first cell
// drawn in it: ESC[102m takes columns 1 to 6, so that warning stands at column 7. The parameter 38
// drops the rest of its sequence, or the 5 behind it would turn on blinking. In ice_colours the 5
// asks for a bright background instead, so yellow (E) falls back to brown (6) and the cell reads
// 67.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtWarnings,
    ::testing::Values(
        WarnCase{
            "other_sequences",
            "a\x1b[?25hb\r\n\x1b(Bc\x1b[4md\x1b[?25h\x1b[38;5;9me\x1b[12",
            "ab\r\ncde\r\n",
            {{{1, 2},
              "skipped the escape sequence ESC[?25h: it is not one that draws art (2 times, "
              "the first here)"},
             {{2, 1}, "skipped the escape sequence ESC(B: art draws with ESC [ sequences alone"},
             {{2, 5},
              "skipped the escape sequence ESC[4m: its parameter 4 is not one that draws "
              "art"},
             {{2, 16},
              "skipped the escape sequence ESC[38;5;9m: its parameter 38 is not one that "
              "draws art, nor are those after it"},
             {{2, 26}, "skipped the escape sequence ESC[12: it is cut short"}}},
        WarnCase{"sequence_cut_by_a_line_end",
                 "a\x1b[3\r\nb",
                 "a\r\nb\r\n",
                 {{{1, 2}, "skipped the escape sequence ESC[3: it is cut short"}}},
        WarnCase{
            "true_colour",
            "\x1b[1;255;0;0tR\x1b[0;0;0;170tB\x1b[1;255;0;0tR\x1b[2;1;1;1tx",
            "~07~04R~14BRx~07\r\n",
            {{{1, 1},
              "the 24-bit foreground colour #FF0000 (ESC[1;255;0;0t) is drawn in red, the "
              "nearest of the screen's colours (2 times, the first here)"},
             {{1, 14},
              "the 24-bit background colour #0000AA (ESC[0;0;0;170t) is drawn in blue, the "
              "nearest of the screen's colours"},
             {{1, 40}, "skipped the escape sequence ESC[2;1;1;1t: it is not one that draws art"}}},
        WarnCase{"bright_background",
                 "\x1b[102mGG\x1b[91;40mR\x1b[0;107mW",
                 "~07~27GG~0CR~37W~07\r\n",
                 {{{1, 7},
                   "the bright background light green (SGR 100 to 107) is drawn as green: the "
                   "viewer's top attribute bit blinks, so its backgrounds are the 8 dark colours "
                   "(2 times, the first here)"},
                  // Light grey on light grey would hide the character.
                  {{1, 26},
                   "the bright background white (SGR 100 to 107) is drawn as cyan: the viewer's "
                   "top attribute bit blinks, so its backgrounds are the 8 dark colours"}}},
        WarnCase{"ice_colours",
                 with_record("\x1b[5;43mX", record_of_width(80, sauce::kIceColours)),
                 "~07~67X~07\r\n",
                 {{{1, 8},
                   "the bright background yellow (iCE colours, where the blink attribute means "
                   "it) is drawn as brown: the viewer's top attribute bit blinks, so its "
                   "backgrounds are the 8 dark colours"}}},
        WarnCase{"file_size_against_the_end_of_file_byte",
                 [] {
                   sauce::Record r = record_of_width(80);
                   // Not 0, so with_record keeps it although the art is 3 bytes long.
                   r.file_size = 99;
                   return with_record("abc", r);
                 }(),
                 "abc\r\n",
                 {{{},
                   "the SAUCE record gives the art's size as 99 bytes, but it is 3 bytes up to "
                   "its end-of-file byte (0x1A), which is trusted more"}}},
        WarnCase{"comments_counted_but_missing",
                 [] {
                   sauce::Record r = record_of_width(80);
                   // No comments are passed, so 4 bytes stand before the record where a block of 3
                   // lines would need 5 + 3 * 64 = 197. find_record then sets comments_missing.
                   r.comment_lines = 3;
                   return with_record("abc", r);
                 }(),
                 "abc\r\n",
                 {{{},
                   "the SAUCE record counts 3 comment lines, but no comment block (COMNT) "
                   "stands before it"}}}),
    [](const auto& test) { return test.param.name; });

// A refusal must leave the text empty and give its reason in error. The place is empty where the
// reason lies in the record or in the art as a whole.
TEST(ReadArtErrors, RefusesArtTooLargeOrEmpty) {
  // Gives a readable value when no error came, so that a comparison fails with both sides shown
  // instead of dereferencing nothing.
  const auto error = [](const std::string& file) {
    const AnsiArt art = read_ansi_art(bytes(file));
    EXPECT_TRUE(art.text.empty());
    return art.error.value_or(ArtWarning{{}, "no error"});
  };
  EXPECT_EQ(error(with_record("x", record_of_width(1101))),
            (ArtWarning{{},
                        "the SAUCE record gives the art's width as 1101 columns; the viewer's "
                        "Right reaches 1100 at most"}));
  // From row 1, 9999 rows down is row 10000, one too far. The place is that of x, the ninth byte
  // of the file's first line, not that of the move.
  EXPECT_EQ(error("a\x1b[9999Bx"),
            (ArtWarning{{1, 9},
                        "the art is taller than 9999 rows, the most that the viewer's line "
                        "numbers count"}));
  // A reset, a line end and blanks in the default colours leave no cell to show.
  EXPECT_EQ(error("\x1b[0m\r\n  \x1a"), (ArtWarning{{}, "the art draws nothing"}));
  // The last row that a line number reaches still takes art.
  EXPECT_FALSE(read_ansi_art(bytes("a\x1b[9998Bx")).error);
}

TEST(ArtRecord, TellsTextArtFromOtherFiles) {
  // Even an empty Record will do, because with_record sets the types of ANSI art.
  EXPECT_TRUE(carries_art_record(bytes(with_record("x", {}))));
  // with_record would overwrite data_type, so this file is the bare 128 bytes of a record.
  const auto record = sauce::record_bytes([] {
    sauce::Record r;
    r.data_type = 2;  // a bitmap
    return r;
  }());
  EXPECT_FALSE(carries_art_record(std::vector<std::uint8_t>(record.begin(), record.end())));
  EXPECT_FALSE(carries_art_record(bytes("plain text\n")));
}

TEST(ArtRecord, MakesTheTitleOfTitleAuthorAndGroup) {
  sauce::Record r;
  // Captures r by reference, so each call sees the fields as they were changed since the last one.
  const auto title = [&] { return string_of(title_of(r, bytes("harbour.ans"))); };
  EXPECT_EQ(title(), "harbour.ans");
  r.title = bytes("Harbour");
  EXPECT_EQ(title(), "Harbour");
  r.group = bytes("Blocktronics");
  EXPECT_EQ(title(), "Harbour / Blocktronics");
  r.author = bytes("Mira");
  EXPECT_EQ(title(), "Harbour by Mira / Blocktronics");
  // With the title gone the file name takes its place, while author and group still follow it.
  r.title.clear();
  EXPECT_EQ(title(), "harbour.ans by Mira / Blocktronics");
}

// The file is compared byte by byte up to its end-of-file byte; the record behind that is read
// back with find_record and checked field by field.
TEST(WriteArt, WritesResetColoursLineEndsAndRecord) {
  const std::string line80 = repeated(80, 'x');
  const WrittenArt written = write_ansi_art(
      bytes("~1fAB~07\r\n" + line80 + "\r\n\r\n~8eC~0ED~~\r\n"), {bytes("Title"), {}, true});
  EXPECT_TRUE(written.warnings.empty());
  // Colours are written when the next character needs them: the ~07 that closes the first line
  // shows up as ESC[0m after the line end. ~1f takes just 1 and 44, because the reset left light
  // grey and bold makes it white. Going from 8E to 0E has to switch blinking off, so that sequence
  // starts again from 0. The row of 80 moves on by itself, so the single CR LF behind it makes the
  // empty third line.
  const std::string art =
      "\x1b[0m\x1b[1;44mAB\r\n\x1b[0m" + line80 + "\r\n\x1b[1;5;33mC" + "\x1b[0;1;33mD~\r\n";
  const std::string file = string_of(written.bytes);
  // One end-of-file byte and the record follow the art, with no comment block between them.
  ASSERT_EQ(file.size(), art.size() + 1 + sauce::kRecordSize);
  EXPECT_EQ(file.substr(0, art.size() + 1), art + "\x1a");
  const auto found = sauce::find_record(written.bytes);
  ASSERT_TRUE(found);
  // The record starts right behind the end-of-file byte, while file_size leaves that byte out.
  EXPECT_EQ(found->start, art.size() + 1);
  const sauce::Record& r = found->record;
  EXPECT_EQ(string_of(r.title), "Title");
  EXPECT_EQ(r.file_size, art.size());
  EXPECT_EQ(r.data_type, sauce::kCharacterData);
  EXPECT_EQ(r.file_type, sauce::kAnsiFile);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(r.lines, 4);
  // The iCE bit stays clear, so the top bit of an attribute means blinking, as it does in the
  // viewer.
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(string_of(r.font), "IBM VGA");

  // A row as wide as the art needs no line end: the next starts there by itself.
  EXPECT_EQ(string_of(write_ansi_art(bytes(line80 + "\r\nx\r\n"), {{}, {}, false}).bytes),
            "\x1b[0m" + line80 + "x\r\n\x1a");
  // The width is the widest line's.
  const WrittenArt wide = write_ansi_art(bytes(repeated(90, 'w') + "\r\n"), {{}, {}, true});
  // Asserted first, because the next line dereferences the result.
  ASSERT_TRUE(sauce::find_record(wide.bytes));
  EXPECT_EQ(sauce::find_record(wide.bytes)->record.width, 90);
}

// None of these losses stops the writer: it puts a look-alike in the file, or leaves the part out
// or cuts it, and tells of it in a warning.
TEST(WriteArt, SaysWhatTheFileCannotCarry) {
  const WrittenArt written =
      write_ansi_art(bytes("a\tb\x1a\x1b~#1c\r\n\x1b\r\n"), {bytes(repeated(40, 't')), {}, true});
  // The 16 bytes end with the end-of-file byte, which keeps the record out of the comparison. The
  // literal is split before c, because c is a hex digit and would be taken into the escape for
  // byte 0x11.
  EXPECT_EQ(string_of(written.bytes).substr(0, 16),
            "\x1b[0maob\x10\x11"
            "c\r\n\x11\r\n\x1a");
  EXPECT_EQ(written.warnings,
            (std::vector<ArtWarning>{
                {{1, 2},
                 "the circle of byte 0x09 (a tab in art) is written as its look-alike, byte 0x6F"},
                {{1, 4},
                 "the arrow of byte 0x1A (the end of the art in art) is written as its "
                 "look-alike, byte 0x10"},
                {{1, 5},
                 "the arrow of byte 0x1B (an escape in art) is written as its look-alike, byte "
                 "0x11 (2 times, the first here)"},
                {{1, 6}, "the bookmark marker is left out: ANSI art has no bookmarks"},
                {{}, "the title is cut to the 35 characters that the SAUCE record holds"}}));
}

TEST(WriteArt, KeepsALongTitleMadeOfTitleAuthorAndGroupInTheirFields) {
  // A warning here would mean that something was lost, such as the end of a title. value() throws
  // if the file has no record, which fails the test.
  const auto record_of = [](const std::string& title) {
    const WrittenArt written = write_ansi_art(bytes("x\r\n"), {bytes(title), {}, true});
    EXPECT_TRUE(written.warnings.empty()) << title;
    return sauce::find_record(written.bytes).value().record;
  };
  // These 52 characters do not fit the title's 35, so the text is split at its two joints into
  // fields of 29, 4 and 12 characters.
  const sauce::Record credited = record_of("Harbour at dusk, a long title by Mira / Blocktronics");
  EXPECT_EQ(string_of(credited.title), "Harbour at dusk, a long title");
  EXPECT_EQ(string_of(credited.author), "Mira");
  EXPECT_EQ(string_of(credited.group), "Blocktronics");
  // title_of puts the joints back, so the split loses nothing.
  EXPECT_EQ(string_of(title_of(credited, {})),
            "Harbour at dusk, a long title by Mira / Blocktronics");
  // With no author's joint in the text, only the group is split off and the author stays empty.
  const sauce::Record grouped = record_of("A title of thirty-three characters / Group");
  EXPECT_EQ(string_of(grouped.title), "A title of thirty-three characters");
  EXPECT_TRUE(grouped.author.empty());
  EXPECT_EQ(string_of(grouped.group), "Group");
  // Short enough, it stays whole, joints and all.
  EXPECT_EQ(string_of(record_of("Dusk by Mira / Blocktronics").title),
            "Dusk by Mira / Blocktronics");
}

// Every change of attribute is one short sequence that every reader takes alike, and reads back
// as the attribute it was written for.
TEST(WriteArt, WritesEveryChangeOfAttributeInAtMostTwelveBytes) {
  // Tries all 65536 pairs of attributes, from a cell showing a to one showing b. Neither letter is
  // an ESC or an m, so the search below meets the sequences alone.
  for (int from = 0; from < 256; ++from) {
    for (int to = 0; to < 256; ++to) {
      // The high four bits give the background digit and the low four the foreground digit: 0x1F
      // becomes ~1F.
      const std::string text = "~" + std::string(1, "0123456789ABCDEF"[from >> 4]) +
                               "0123456789ABCDEF"[from & 15] + "a~" + "0123456789ABCDEF"[to >> 4] +
                               "0123456789ABCDEF"[to & 15] + "b\r\n";
      const std::string file = string_of(write_ansi_art(bytes(text), {{}, {}, false}).bytes);
      std::size_t at = 0;
      // Goes from an ESC to the m that ends its sequence and searches on from there. The length
      // counts both of these bytes.
      while ((at = file.find('\x1b', at)) != std::string::npos) {
        const std::size_t end = file.find('m', at);
        ASSERT_LE(end - at + 1, 12u) << text;
        at = end;
      }
      const AnsiArt art = read_ansi_art(bytes(file));
      ASSERT_FALSE(art.error);
      // Read back, the cells carry the attributes they were written with.
      const std::vector<std::uint8_t> again = write_ansi_art(art.text, {{}, {}, false}).bytes;
      // Files are compared, not texts, because the reader may spell the same colours in another
      // way, such as with a closing ~07. ASSERT stops at the first bad pair instead of reporting
      // thousands.
      ASSERT_EQ(string_of(again), file) << text;
    }
  }
}

}  // namespace
}  // namespace selfview::art
