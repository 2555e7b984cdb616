/*
 * Runs `selfview view` in-process with scripted keys and compares its exit code, standard output
 * and standard error with text built by hand. The fixture gives each test a folder holding
 * small.txt, and each test passes its arguments through view(), so no terminal is needed. Most
 * expected screens come from first_screen(), which the dump tests extend with colours, cell
 * attributes or markup. The PNG and T command tests also read back the files that were written.
 * The series test takes its expected output from the command itself: the same document shown
 * alone, packed beforehand with run_pack where the case names an .EXE.
 */
#include "cli/view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_run.h"
#include "cli/pack.h"
#include "picture/screen_png.h"
#include "posix/temporary_folder.h"

namespace selfview::cli {
namespace {

namespace fs = std::filesystem;

// The row is 79 columns wide, one short of the screen, so the colour and HTML dumps below add one
// blank after it. Its four arrows take three bytes each in UTF-8, so its size in bytes is not its
// width.
constexpr const char* kStatusRow =
    "(Esc) to Exit     (T) to Print     \u2190\u2192 \u2191\u2193 PgUp PgDn Home End    Row 0001 "
    "Col 001";

// A fresh folder for each test, removed afterwards; the command runs in-process.
class ViewCommand : public ::testing::Test {
 protected:
  // The text covers a plain line, a colour code (~1E) and a doubled tilde that shows as a single
  // one. The stream is a temporary, so the file is flushed and closed before the test body runs.
  void SetUp() override { std::ofstream(path("small.txt"), std::ios::binary) << "one\n~1Etwo~~\n"; }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  using Run = CommandRun;
  // The arguments are those that follow `selfview view`. The result keeps the exit code and the
  // two output streams apart, so a test can require that one of them stays empty.
  static Run view(std::vector<std::string> args) { return run_command(run_view, std::move(args)); }

  // The screen of small.txt as it is first drawn, with the given status row.
  static std::string first_screen(const std::string& status_row) {
    // The title is centred with the odd column on the right: (80 - 9) / 2 gives 35 blanks before
    // small.txt. Blanks at the end of a row are not part of the plain dump.
    std::string screen = std::string(35, ' ') + "small.txt\none\ntwo~\n";
    // Rows 0 to 2 are the title and the two lines of text, and the status row is row 24, so 21
    // empty rows (3 to 23) lie between them.
    for (int row = 3; row < 24; ++row)
      screen += "\n";
    return screen + status_row + "\n";
  }

  // GoogleTest builds a new fixture object for each test, so names such as big.txt can be used in
  // several tests without meeting each other's files.
  const testing::TemporaryFolder dir_{"selfview-view"};
};

TEST_F(ViewCommand, DumpsTheScreenWhereTheKeysRunOutOrAtEsc) {
  const Run first = view({path("small.txt"), "--dump"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, first_screen(kStatusRow));
  EXPECT_EQ(first.err, "");

  // Keys that do nothing on a short text, then Esc: the status row is blank at exit.
  const Run esc = view({path("small.txt"), "--keys", "Down PgDn Esc", "--dump"});
  EXPECT_EQ(esc.code, 0);
  EXPECT_EQ(esc.out, first_screen(""));
}

TEST_F(ViewCommand, DumpsInColourWithAnsi) {
  const Run run = view({path("small.txt"), "--dump=ansi"});
  EXPECT_EQ(run.code, 0);
  // Attribute 07, light grey on black, becomes 37;40; the bright white title (0F) becomes 97;40
  // and ~1E, yellow on blue, becomes 93;44.
  const std::string grey = "\x1b[0;37;40m";
  const std::string blank_row = grey + std::string(80, ' ') + "\x1b[0m\n";
  // Unlike the plain dump, each row is filled to 80 columns and ends with a reset: 35 + 9 + 36 for
  // the title, 4 + 76 for the coloured line. The colour of ~1E stops with the text, and the rest
  // of that row is grey again.
  std::string expected = "\x1b[0;97;40m" + std::string(35, ' ') + "small.txt" +
                         std::string(36, ' ') + "\x1b[0m\n" + grey + "one" + std::string(77, ' ') +
                         "\x1b[0m\n" + "\x1b[0;93;44mtwo~" + grey + std::string(76, ' ') +
                         "\x1b[0m\n";
  for (int row = 3; row < 24; ++row)
    expected += blank_row;
  expected += "\x1b[0;97;40m" + std::string(kStatusRow) + " \x1b[0m\n";
  EXPECT_EQ(run.out, expected);
}

TEST_F(ViewCommand, DumpsAnHtmlFragment) {
  const Run run = view({path("small.txt"), "--dump=html"});
  EXPECT_EQ(run.code, 0);
  const std::string white = "<span style=\"color:#ffffff;background:#000000\">";
  const std::string grey = "<span style=\"color:#aaaaaa;background:#000000\">";
  const std::string blank_row = grey + std::string(80, ' ') + "</span>\n";
  // The same colour runs as in the ANSI dump, as one span each. Rows are separated by line feeds
  // inside the pre element, so the last row has none before the closing tag.
  std::string expected =
      "<pre class=\"selfview-screen\" style=\"display:inline-block;margin:0;padding:0;"
      "font-family:monospace\">" +
      white + std::string(35, ' ') + "small.txt" + std::string(36, ' ') + "</span>\n" + grey +
      "one" + std::string(77, ' ') + "</span>\n" +
      "<span style=\"color:#ffff55;background:#0000aa\">two~</span>" + grey + std::string(76, ' ') +
      "</span>\n";
  for (int row = 3; row < 24; ++row)
    expected += blank_row;
  expected += white + std::string(kStatusRow) + " </span></pre>\n";
  EXPECT_EQ(run.out, expected);
}

TEST_F(ViewCommand, DumpsTheCellsAndTheCursor) {
  const Run run = view({path("small.txt"), "--keys", "N", "--dump=cells"});
  EXPECT_EQ(run.code, 0);
  // After the text come the attributes of each row as runs of attribute*count that add up to 80,
  // such as 1E*4 07*76 for the coloured line.
  std::string expected =
      first_screen("Enter line number:") + "attributes:\n0F*80\n07*80\n1E*4 07*76\n";
  for (int row = 3; row < 24; ++row)
    expected += "07*80\n";
  // N opens a prompt of 18 characters and a blank, then an input field of four cells in attribute
  // 70: 19 + 4 + 57 = 80. Rows and columns count from 0, so the cursor stands on the first cell of
  // the field.
  expected += "0F*19 70*4 0F*57\ncursor: row 24, column 19\n";
  EXPECT_EQ(run.out, expected);
}

std::string read(const std::string& path) {
  // A file that cannot be opened reads as an empty string rather than failing, so a comparison of
  // two files proves something only if one of them is known to have content.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ViewCommand, WritesThePictureOfTheScreenTheKeysLeadTo) {
  if (const auto missing = missing_png_support()) GTEST_SKIP() << *missing;
  // The PNG signature and the IHDR chunk's length, name, width and height.
  const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\xd0\0\0\x01\x90", 24);
  const Run first = view({path("small.txt"), "--png", path("first.png")});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "");
  // The explicit length of 24 keeps the zero bytes in the expected header. The width 0x02d0 and
  // height 0x0190 are 720 x 400 pixels, which is 9 x 16 for each of the 80 x 25 cells.
  EXPECT_EQ(read(path("first.png")).substr(0, header.size()), header);

  // With the keys of a prompt, a picture of the prompt; with --dump, its text as well.
  const Run prompt =
      view({path("small.txt"), "--keys", "N 1", "--png", path("prompt.png"), "--dump"});
  EXPECT_EQ(prompt.code, 0);
  EXPECT_EQ(prompt.out, first_screen("Enter line number: 1"));
  EXPECT_EQ(read(path("prompt.png")).substr(0, header.size()), header);
  EXPECT_NE(read(path("prompt.png")), read(path("first.png")));

  // Equality with the earlier file also requires that the same screen gives the same bytes on
  // every run, and that nothing else is mixed into standard output.
  const Run to_stdout = view({path("small.txt"), "--png", "-"});
  EXPECT_EQ(to_stdout.code, 0);
  EXPECT_EQ(to_stdout.out, read(path("first.png")));

  // A picture that cannot be written fails the command, which then prints nothing either.
  const std::string nowhere = path("missing/first.png");
  const Run failed = view({path("small.txt"), "--png", nowhere, "--dump"});
  EXPECT_EQ(failed.code, kExitError);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            nowhere +
                ": error: cannot write the picture: cannot open the folder it is in: No "
                "such file or directory\n");
}

TEST_F(ViewCommand, ReadsATextAsPackDoesAndTitlesItWhateverItsName) {
  const std::string long_name = std::string(90, 'n') + ".txt";
  // Both files hold the same line, so the cases differ only by name and options. The em dash and
  // the first name's r with caron are the characters that --translit has to replace.
  for (const std::string& name : {std::string("Ji\xC5\x99\xC3\xAD.txt"), long_name})
    std::ofstream(path(name), std::ios::binary) << "1~deb12u1 \xE2\x80\x94\n";
  struct Case {
    std::vector<std::string> args;
    std::string title_row, first_line;
  };
  // Without --literal, ~de is taken as a colour code and disappears, leaving 1b12u1; with it the
  // tilde and the digits stay. The titles show centring by characters, not bytes (8 characters
  // give 36 blanks, 3 give 38), and a 94-character name cut to 80.
  const Case cases[] = {
      {{path("Ji\xC5\x99\xC3\xAD.txt"), "--translit"},
       std::string(36, ' ') + "Jir\xC3\xAD.txt",
       "1b12u1 \xE2\x94\x80"},
      {{path(long_name), "--translit", "--literal"},
       std::string(80, 'n'),
       "1~deb12u1 \xE2\x94\x80"},
      {{path("small.txt"), "--title", "\xC3\x89t\xC3\xA9", "--literal"},
       std::string(38, ' ') + "\xC3\x89t\xC3\xA9",
       "one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.push_back("--dump");
    const Run run = view(args);
    EXPECT_EQ(run.code, 0) << run.err;
    // The inner find gives the end of the title row and the outer one the end of the next row, so
    // exactly the first two rows are compared.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1)),
              c.title_row + "\n" + c.first_line);
  }
}

TEST_F(ViewCommand, RefusesBadArgumentsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string small = path("small.txt");
  // Mistakes in the arguments end with this hint; errors about a particular file start with its
  // path and go without it.
  const std::string hint = "\nTry 'selfview view --help'.\n";
  // F4294967297 is 2^32 + 1, which would wrap round to F1 if the number were kept in 32 bits. The
  // path with /./ is another spelling of small.txt, so the check for a shown document cannot rest
  // on comparing strings.
  const Case cases[] = {
      {{}, "selfview view: no document given" + hint},
      {{small, "-", "-"}, "selfview view: standard input (-) can be read only once" + hint},
      {{small, small, "--title", "Two"},
       "selfview view: --title names the title of one document; give it with one FILE" + hint},
      {{small, "--keys", "Down"},
       "selfview view: --keys needs --dump or --png, which show the screen the keys lead to" +
           hint},
      {{small, "--keys", "Down Sideways", "--dump"},
       "selfview view: in --keys: unknown key \"Sideways\"" + hint},
      {{small, "--keys", "F4294967297", "--dump"},
       "selfview view: in --keys: unknown key \"F4294967297\"" + hint},
      {{small, "--dump=svg"},
       "selfview view: unknown dump format 'svg'; use --dump, --dump=ansi, --dump=html or "
       "--dump=cells" +
           hint},
      {{small, "--dump", "--png", "-"},
       "selfview view: --png - and --dump would both write to standard output; give --png a "
       "file name" +
           hint},
      {{small, "--png", dir_.path().string() + "/./small.txt"},
       dir_.path().string() + "/./small.txt: error: this is a document shown; choose another name "
                              "for the picture\n"},
      {{small, "--png"}, "selfview view: option '--png' needs a value" + hint},
      {{small, "--bogus"}, "selfview view: unknown option '--bogus'" + hint},
      {{small, "--keys"}, "selfview view: option '--keys' needs a value" + hint},
      {{path("missing.txt"), "--dump"},
       path("missing.txt") + ": error: cannot read: No such file or directory\n"},
      // A series is shown only when every file of it can be.
      {{small, path("missing.txt"), path("gone.txt"), "--dump"},
       path("missing.txt") + ": error: cannot read: No such file or directory\n" +
           path("gone.txt") + ": error: cannot read: No such file or directory\n"},
      {{small, "--tab-size", "81"},
       "selfview view: --tab-size needs a number from 1 to 80, not '81'" + hint},
  };
  for (const Case& c : cases) {
    // The whole list is printed because the first case has no arguments, so there is no args[0] to
    // name it by.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Run run = view(c.args);
    EXPECT_EQ(run.code, kExitError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

// The keys of a T command that writes the text to `name`, typed one character at a time.
std::string t_command_keys(const std::string& name) {
  // For a.txt the result is "T a . t x t Enter", and for an empty name "T Enter". The name is
  // split into bytes, so it has to be ASCII.
  std::string keys = "T";
  for (const char c : name) {
    keys += ' ';
    keys += c;
  }
  keys += " Enter";
  return keys;
}

TEST_F(ViewCommand, TWritesTheStoredTextButNeverTheShownFile) {
  const Run copy = view({path("small.txt"), "--keys", t_command_keys(path("copy.txt")), "--dump"});
  EXPECT_EQ(copy.code, 0);
  EXPECT_EQ(copy.out, first_screen(kStatusRow));
  // What T writes is the stored form: the colour code and the doubled tilde are kept as typed,
  // while each LF has become CR LF.
  EXPECT_EQ(read(path("copy.txt")), "one\r\n~1Etwo~~\r\n");

  // Both spellings lead to the shown file. The refusal is reported on standard error only; the
  // exit code stays 0 and the screen is that of a T command that worked.
  for (const std::string& own_name : {path("small.txt"), dir_.path().string() + "/./small.txt"}) {
    SCOPED_TRACE(own_name);
    const Run run = view({path("small.txt"), "--keys", t_command_keys(own_name), "--dump"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, first_screen(kStatusRow));
    // The bare LF line ends show that the file was left alone, since a T command would have
    // written CR LF.
    EXPECT_EQ(read(path("small.txt")), "one\n~1Etwo~~\n");
    EXPECT_EQ(run.err, path("small.txt") + ": T to " + own_name +
                           ": not written: this is a document being shown\n");
  }
}

// The screen says nothing of a T command's fate, as on DOS; standard error does once the viewer
// ends: each failed or short write, and with -v every write.
TEST_F(ViewCommand, TellsOnStandardErrorWhatBecameOfEachTCommand) {
  // 100 lines of 50 characters: 5200 bytes stored, more than a small pipe takes at once.
  std::string big;
  for (int i = 0; i < 100; ++i)
    big += std::string(50, 'x') + "\n";
  std::ofstream(path("big.txt"), std::ios::binary) << big;
  // Nobody opens this pipe for reading, so the command has to report that instead of waiting for a
  // reader.
  ASSERT_EQ(::mkfifo(path("unread").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(path("slow").c_str(), 0600), 0);
  // A reader that never reads, behind a pipe of one page.
  const int reader = ::open(path("slow").c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the open above return without a writer on the other end. The descriptor must
  // stay open until the loop is over, or the slow case would turn into the case without a reader.
  ASSERT_GE(reader, 0);
  // The kernel may give more than was asked for and returns the real capacity, so the expected
  // message uses that value: with 4096 it reads "wrote 4096 of 5200 bytes".
  const int page = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(page, 0);

  struct Case {
    std::string target;
    std::vector<std::string> options;
    std::string err;
  };
  const std::string t = path("big.txt") + ": T to ";
  // A successful write is reported only with -v, failed and short ones without it too. An empty
  // name writes nothing, so even -v has nothing to tell.
  const Case cases[] = {
      {path("copy.txt"), {}, ""},
      {"", {"-v"}, ""},
      {path("copy.txt"), {"-v"}, t + path("copy.txt") + ": wrote 5200 bytes\n"},
      {path("missing/copy.txt"),
       {"--verbose"},
       t + path("missing/copy.txt") + ": cannot create or open it: No such file or directory\n"},
      {path("unread"),
       {},
       t + path("unread") + ": cannot create or open it: no process reads from it\n"},
      {path("slow"),
       {},
       t + path("slow") + ": wrote " + std::to_string(page) +
           " of 5200 bytes: its reader took no more without waiting\n"},
      {"/dev/full", {}, t + "/dev/full: wrote 0 of 5200 bytes: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (c.target == "/dev/full" && !fs::exists("/dev/full")) continue;
    // The closing Esc ends the viewer, after which the reports appear. The exit code is 0 in each
    // case, whatever became of the write.
    std::vector<std::string> args{path("big.txt"), "--keys", t_command_keys(c.target) + " Esc",
                                  "--dump"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Run run = view(args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, c.err);
  }
  ::close(reader);
}

// A series: two documents and a text of three parts, moved through with Ctrl+PgDn and Ctrl+PgUp
// at any command key wait. Each screen is the one that the document alone, packed as pack
// --split packs it, shows for the keys pressed since it was shown from its start.
TEST_F(ViewCommand, MovesThroughASeriesOfDocumentsAndTheirParts) {
  std::ofstream(path("a.txt"), std::ios::binary) << "~1Ffirst document~07\nits second line\n";
  std::ofstream(path("b.txt"), std::ios::binary) << "second document\n";
  // 3000 lines of 40 characters: 126,000 bytes stored, three parts.
  std::string big;
  // The dots shrink as the number grows, so the lines are equally long, and the number makes each
  // line unique, so a screen from the wrong part or position cannot pass for the right one.
  for (int i = 0; i < 3000; ++i)
    big += "line " + std::to_string(i + 1) + std::string(34 - std::to_string(i + 1).size(), '.') +
           "\n";
  std::ofstream(path("big.txt"), std::ios::binary) << big;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{path("a.txt")}, {path("big.txt"), "--split"}}) {
    const Run r = run_command(run_pack, args);
    ASSERT_EQ(r.code, kExitOk) << r.err;
  }
  // The key sequences below count on exactly three parts: the order is a.EXE, b.txt, then big-1,
  // big-2 and big-3.
  ASSERT_TRUE(fs::exists(path("big-3.EXE")));
  ASSERT_FALSE(fs::exists(path("big-4.EXE")));

  struct Case {
    std::string keys;
    std::string alone;       // the document shown at the end, alone
    std::string alone_keys;  // the keys it was given since it was shown from its start
  };
  // Two Ctrl+PgDn lead from a.EXE over b.txt to big-1, and two more to big-3. At either end of the
  // series a further step leaves the document where it is, without a restart: End still counts in
  // big-3. Moving to a document does restart it, so the Down pressed before leaving a.EXE is not
  // in effect on return.
  const Case cases[] = {
      {"Down", "a.EXE", "Down"},
      {"Ctrl+PgUp", "a.EXE", ""},
      {"Down Ctrl+PgDn", "b.txt", ""},
      {"Ctrl+PgDn Ctrl+PgDn PgDn", "big-1.EXE", "PgDn"},
      {"Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn End Ctrl+PgDn", "big-3.EXE", "End Ctrl+PgDn"},
      {"Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn", "big-3.EXE", "Ctrl+PgDn"},
      {"Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn Ctrl+PgUp", "big-2.EXE", ""},
      {"Ctrl+PgDn Ctrl+PgDn Ctrl+PgDn End Ctrl+PgDn", "big-3.EXE", ""},
      {"Ctrl+PgDn Down Ctrl+PgUp Down", "a.EXE", "Down"},
      // In a prompt the keys do nothing; after it they move again.
      {"Ctrl+PgDn f x Ctrl+PgDn", "b.txt", "f x Ctrl+PgDn"},
      {"Ctrl+PgDn n 2 Ctrl+PgUp Enter Ctrl+PgUp", "a.EXE", ""},
      {"Ctrl+PgDn T Ctrl+PgUp", "b.txt", "T Ctrl+PgUp"},
      // Esc leaves the whole series.
      {"Ctrl+PgDn Esc Ctrl+PgDn", "b.txt", "Esc"},
  };
  const std::vector<std::string> series{path("a.EXE"), path("b.txt"), path("big.txt")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<std::string> args = series;
    args.insert(args.end(), {"--keys", c.keys, "--dump=cells"});
    const Run run = view(args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> alone{path(c.alone), "--dump=cells"};
    // An empty alone_keys stands for the document as first drawn, so the option is left out.
    if (!c.alone_keys.empty()) alone.insert(alone.end(), {"--keys", c.alone_keys});
    // The cells format also compares attributes and the cursor, so anything left over from the
    // document shown before would make the two differ.
    EXPECT_EQ(run.out, view(alone).out);
  }
}

TEST_F(ViewCommand, NamesTheDocumentOfEachTCommandInTheSeries) {
  std::string big;
  // Each line is stored as 42 bytes with its CR LF, 126,000 in all, which the viewer shows as the
  // three parts named in the messages below.
  for (int i = 0; i < 3000; ++i)
    big += std::string(40, 'x') + "\n";
  std::ofstream(path("big.txt"), std::ios::binary) << big;
  // The keys write from small.txt, move two steps to part 2 of big.txt, fail there, step back to
  // part 1 and try to overwrite big.txt itself.
  const std::string keys = t_command_keys(path("one.txt")) + " Ctrl+PgDn Ctrl+PgDn " +
                           t_command_keys(path("missing/two.txt")) + " Ctrl+PgUp " +
                           t_command_keys(path("big.txt")) + " Esc";
  const Run run = view({path("small.txt"), path("big.txt"), "--keys", keys, "--dump", "-v"});
  EXPECT_EQ(run.code, 0);
  // A document in one part is named by its path alone, a split one with its part as well. The 15
  // bytes are 5 for "one" and 10 for "~1Etwo~~", each with CR LF. Writing to big.txt is refused
  // although only a part of it is on the screen.
  EXPECT_EQ(run.err, path("small.txt") + ": T to " + path("one.txt") + ": wrote 15 bytes\n" +
                         path("big.txt") + " (2 of 3): T to " + path("missing/two.txt") +
                         ": cannot create or open it: No such file or directory\n" +
                         path("big.txt") + " (1 of 3): T to " + path("big.txt") +
                         ": not written: this is a document being shown\n");
}

}  // namespace
}  // namespace selfview::cli
