// pack: the packaged file it writes, its names, its refusals and its split.
#include "cli/pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <tuple>

#include "cli/check.h"
#include "cli/cli_test_support.h"
#include "cli/file_io.h"
#include "cli/load_document.h"
#include "cli/unpack.h"

namespace selfview::cli {
namespace {

TEST(WithExtension, ReplacesTheExtensionOfTheLastComponent) {
  // A dot that starts the last component does not start an extension, so .profile gains .EXE,
  // while a dot at the very end does and is replaced. Dots in directory names do not count.
  const std::pair<std::string, std::string> cases[] = {
      {"notes.txt", "notes.EXE"},     {"notes", "notes.EXE"},
      {"a.b/notes", "a.b/notes.EXE"}, {"dir/guide.tar.txt", "dir/guide.tar.EXE"},
      {".profile", ".profile.EXE"},   {"dir/.hidden", "dir/.hidden.EXE"},
      {"READ.ME.", "READ.ME.EXE"},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(with_extension(input, ".EXE"), output);
}

TEST(DosNameWarning, SaysWhatDosShowsAndANameThatRunsAsTyped) {
  const std::string long_name =
      "this is no DOS 8.3 name (at most 8 characters, a dot and 3, without blanks or further "
      "dots): DOS shows it as ";
  const std::string not_run =
      "DOS runs a program typed by its name only when it ends in .EXE or .COM: DOS shows it as ";
  const std::string other = " (or with ~2 and on, when such a name exists)";
  // An empty warning stands for no warning at all. The split literals keep the "e" after \x9F from
  // being read as another hex digit. That name also shows the two conversions apart: the short
  // name has one "_" for each accented character, the suggestion spells them out as U and SS.
  const std::pair<std::string, std::string> cases[] = {
      {"NOTES.EXE", ""},
      {"dir.d/notes.exe", ""},
      {"A-1_{x}.com", ""},
      {"my notes.v2.EXE", "my notes.v2.EXE: warning: " + long_name + "MYNOTE~1.EXE" + other +
                              "; a name that runs as typed: MYNOTESV.EXE"},
      {"d/changelog.EXE", "d/changelog.EXE: warning: " + long_name + "CHANGE~1.EXE" + other +
                              "; a name that runs as typed: CHANGELO.EXE"},
      {"Ji\xC5\x99\xC3\xAD.EXE", "Ji\xC5\x99\xC3\xAD.EXE: warning: " + long_name + "JI__~1.EXE" +
                                     other + "; a name that runs as typed: JIRI.EXE"},
      {"gr\xC3\xBC\xC3\x9F"
       "e.EXE",
       "gr\xC3\xBC\xC3\x9F"
       "e.EXE: warning: " +
           long_name + "GR__E~1.EXE" + other + "; a name that runs as typed: GRUSSE.EXE"},
      {"notes.bin",
       "notes.bin: warning: " + not_run + "NOTES.BIN; a name that runs as typed: NOTES.EXE"},
      {"README", "README: warning: " + not_run + "README; a name that runs as typed: README.EXE"},
  };
  for (const auto& [name, warning] : cases) {
    SCOPED_TRACE(name);
    // value_or turns a missing warning into the empty string of the table, so sound and unsound
    // names go through the same check.
    EXPECT_EQ(dos_name_warning(name).value_or(""), warning);
  }
}

TEST_F(CliTest, PackWritesTheWholePackagedFileTitledWithTheInputName) {
  // The empty line at the end has to survive: each LF becomes CR LF and nothing is trimmed.
  write("two.txt", "AB\n\n");
  const Run r = run(run_pack, {path("two.txt")});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
  // Column 36 centres the 7 characters of two.txt in a row of 80: (80 - 7) / 2 = 36, rounded down.
  EXPECT_EQ(read("two.EXE"), packaged("AB\r\n\r\n", row_with("two.txt", 36)));
  // The whole directory is compared, so a temporary file left behind would fail the test.
  EXPECT_EQ(files(), (std::vector<std::string>{"two.EXE", "two.txt"}));
}

TEST_F(CliTest, PackTakesTitleOutputAndImportOptions) {
  // The accented letter is 2 bytes but one column. The tab after it therefore runs from column 1
  // to the stop at 4 and becomes three spaces, where counting bytes would give two.
  write("in.txt", "\xC3\xA9\ta\n");
  const Run r = run(run_pack, {path("in.txt"), "--title=R\xC3\xA9sum\xC3\xA9", "-o",
                               path("out.exe"), "--tab-size", "4"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(read("out.exe"), packaged("\x82   a\r\n", row_with("R\x82sum\x82", 37)));

  // Has no line end, so the expected output also shows that the last line is given its CR LF.
  write("raw.txt", "\x82\tb");
  // An empty --title is a given title of no characters, not a missing one, so the input's name
  // must not take its place.
  EXPECT_EQ(run(run_pack, {"--cp437", "--keep-tabs", path("raw.txt"), "--title", ""}).code,
            kExitOk);
  EXPECT_EQ(read("raw.EXE"), packaged("\x82\tb\r\n", {}));
}

TEST_F(CliTest, PackFromStandardInputIsTitledWithTheOutputName) {
  const Run r = run(run_pack, {"-", "-o", path("GUIDE.EXE")}, "hello\n");
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(read("GUIDE.EXE"), packaged("hello\r\n", row_with("GUIDE.EXE", 35)));

  // Standard input to standard output: no name to take, so no title.
  const Run piped = run(run_pack, {"-", "-o", "-"}, "hello\n");
  EXPECT_EQ(piped.code, kExitOk) << piped.err;
  EXPECT_EQ(piped.out, packaged("hello\r\n", {}));
  // The directory still holds only the first run's file: packing to standard output leaves nothing
  // on disk.
  EXPECT_EQ(files(), std::vector<std::string>{"GUIDE.EXE"});
}

TEST_F(CliTest, PackRefusesBadInputsAndLeavesTheOldOutputAlone) {
  struct Case {
    std::string input;
    std::vector<std::string> extra;
    // The path is left out because it is known only at run time. Where a case expects several
    // lines, it adds the path for the later ones itself.
    std::string message;  // after the input's path
  };
  // Columns count characters and not bytes: the second missing glyph is at column 3 although it
  // starts at byte 5. The size message must add up, 73067 - 64766 = 8301. The same 70000
  // characters fail differently with --split, since one line cannot be cut. The program header
  // needs an explicit length of 10 because it contains zero bytes.
  const Case cases[] = {
      {"", {}, ":1:1: error: the text is empty; a packaged document needs at least one line"},
      {"ok\nab\rc\n",
       {},
       ":2:3: error: a CR that is not followed by LF; lines must end with LF or CR LF"},
      {"a\xFF",
       {},
       ":1:2: error: this text is not UTF-8 (here is byte 0xFF); it looks like WINDOWS-1252: "
       "use --from WINDOWS-1252, or --cp437 for a DOS text in code page 437"},
      {"\xE2\x82\xAC \xC5\x99",
       {},
       ":1:1: error: U+20AC (\xE2\x82\xAC) has no glyph in code page 437\n" + path("in.txt") +
           ":1:3: error: U+0159 (\xC5\x99) has no glyph in code page 437\n" + path("in.txt") +
           ": note: --translit replaces each character without a glyph by its closest form, or "
           "by \"?\" when it has none"},
      {std::string(70000, 'x'),
       {},
       ":1:1: error: the text is too large: its document image would "
       "be 73067 bytes, 8301 more than the 64766 that fit below the "
       "viewer's stack; this is the first line that does not fit, and pack --split writes the "
       "text as several packaged documents"},
      {std::string(70000, 'x'),
       {"--split"},
       ":1:1: error: this line alone is too large for a packaged document, so the text cannot "
       "be cut into parts that fit; break it into shorter lines"},
      {packaged("x\r\n", {}),
       {},
       ": error: this is already a packaged document; selfview unpack gives its text"},
      {std::string("MZ\x90\0\x03\0\0\0\x04\0", 10) + std::string(200, '\0'),
       {},
       ": error: this is an MS-DOS or Windows program, not a text (--text reads it as one)"},
      {"x",
       {"--title", std::string(81, 'T')},
       ": error: the title \"" + std::string(81, 'T') +
           "\" is 81 characters long, but the title "
           "row holds 80; choose a shorter one with --title"},
      {"x",
       {"--title", "\xE2\x82\xAC"},
       ": error: the title \"\xE2\x82\xAC\": U+20AC (\xE2\x82\xAC) has no glyph in code page "
       "437; use --translit, or choose another with --title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write("in.txt", c.input);
    // Written anew for each case, so that an output replaced or removed by a refused run shows up
    // below.
    write("in.EXE", "old");
    std::vector<std::string> args{path("in.txt")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Run r = run(run_pack, args);
    EXPECT_EQ(r.code, kExitError);
    // The whole of the error output is compared, so a refusal may not add warnings or notes of its
    // own.
    EXPECT_EQ(r.err, path("in.txt") + c.message + "\n");
    EXPECT_EQ(read("in.EXE"), "old");
    EXPECT_EQ(files(), (std::vector<std::string>{"in.EXE", "in.txt"}));
  }
}

TEST_F(CliTest, PackSplitsATextTooLargeIntoDocumentsThatEachLoad) {
  // One line more than an image holds (see
  // ImportText.LargestTextThatFitsAndTheSmallestThatDoesNot), and a bookmark in each part.
  std::string text = "~#1x\n";
  // Adds 12339 lines to the first one, which makes 12340, as many as one image holds. The line
  // after the loop is the one too many.
  for (int i = 1; i < 12340; ++i)
    text += "x\n";
  text += "~#1\n";
  write("big.txt", text);
  // Without --split the same text is refused, which proves that the runs below really need a
  // second part.
  const Run refused = run(run_pack, {path("big.txt")});
  EXPECT_EQ(refused.code, kExitError);

  // Two ways to call it: the default output name, and -o with a lower-case extension that the
  // parts must keep. The option stands after the input in one and before it in the other.
  for (const auto& [args, first, second] :
       {std::tuple{std::vector<std::string>{path("big.txt"), "--split"}, "big-1.EXE", "big-2.EXE"},
        std::tuple{std::vector<std::string>{"--split", path("big.txt"), "-o", path("book.exe")},
                   "book-1.exe", "book-2.exe"}}) {
    const Run r = run(run_pack, args);
    EXPECT_EQ(r.code, kExitOk);
    // Compared in full, so the part names must also bring no warning about DOS names.
    EXPECT_EQ(r.err, path("big.txt") + ": note: the text is written as 2 packaged documents, " +
                         path(first) + " to " + path(second) + "\n");
    std::string together;
    for (const auto& [part, title] :
         {std::pair{first, "big.txt (1 of 2)"}, std::pair{second, "big.txt (2 of 2)"}}) {
      SCOPED_TRACE(part);
      const Run stored = run(run_unpack, {path(part)});
      // An assertion rather than an expectation: without a readable part, the text gathered and
      // the checks after it would mean nothing.
      ASSERT_EQ(stored.code, kExitOk) << stored.err;
      together += stored.out;
      EXPECT_EQ(run(run_unpack, {path(part), "--title"}).out, std::string(title) + "\r\n");
      const Run report = run(run_check, {path(part)});
      // Both parts define bookmark 1 on their first line. Each is a document of its own, so the
      // same number must be found in both.
      EXPECT_NE(report.out.find(":1:1: note: bookmark 1 (F1)\n"), std::string::npos) << report.out;
    }
    // The stored form of the input, with each LF as CR LF. Equality with the joined parts shows
    // that the cut neither loses nor repeats anything.
    std::string stored_text;
    for (const char c : text)
      stored_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(together, stored_text);
  }
  // The first part is filled before the second begins, so only the line that did not fit is left
  // for it.
  EXPECT_EQ(run(run_unpack, {path("big-2.EXE")}).out, "~#1\r\n");

  // No part is written over the input.
  write("big-2.txt", text);
  // OUTPUT itself is not the input, but its second part would be named big-2.txt, so the check has
  // to look at each part's name.
  const Run own = run(run_pack, {path("big-2.txt"), "--split", "-o", path("big.txt")});
  EXPECT_EQ(own.code, kExitError);
  EXPECT_EQ(own.err, path("big-2.txt") +
                         ": error: this part's name is the input file itself; choose another "
                         "output name with -o\n");
  EXPECT_EQ(read("big-2.txt"), text);

  // A text that fits is written as one document, as without --split.
  write("small.txt", "x\n");
  EXPECT_EQ(run(run_pack, {path("small.txt"), "--split"}).code, kExitOk);
  // The file is small.EXE with no number in its name, and its title has no part number either.
  EXPECT_EQ(read("small.EXE"), packaged("x\r\n", row_with("small.txt", 35)));
}

TEST_F(CliTest, LoadDocumentPacksAPlainTextAsPackWould) {
  write("notes.txt", "hi\n");
  // Must succeed first, as the file it writes is loaded below for comparison.
  ASSERT_EQ(run(run_pack, {path("notes.txt")}).code, kExitOk);
  // load_document takes a source for standard input; both documents are read by path, so an empty
  // one will do.
  StringSource no_input("");
  const LoadedDocument from_text = load_document(path("notes.txt"), no_input);
  const LoadedDocument from_file = load_document(path("notes.EXE"), no_input);
  ASSERT_TRUE(from_text.errors.empty());
  ASSERT_TRUE(from_file.errors.empty());
  EXPECT_FALSE(from_text.packaged);
  EXPECT_TRUE(from_file.packaged);
  const std::string file = read("notes.EXE");
  // A packaged file is the image behind a 64-byte header, so skipping 64 bytes of what pack wrote
  // must give the image made in memory.
  EXPECT_EQ(from_text.images,
            (std::vector<std::vector<std::uint8_t>>{{file.begin() + 64, file.end()}}));
  // Loading the packaged file has to undo the packaging exactly, so both routes end in the same
  // images.
  EXPECT_EQ(from_file.images, from_text.images);
}

}  // namespace
}  // namespace selfview::cli
