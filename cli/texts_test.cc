// Real texts as people have them, through the commands: each case a small file, the whole of
// what the command says on standard error and the screen it shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/command.h"
#include "cli/command_run.h"
#include "cli/html.h"
#include "cli/pack.h"
#include "cli/unpack.h"
#include "cli/view.h"
#include "posix/temporary_folder.h"
#include "web/page_template.h"

namespace selfview::cli {
namespace {

// Closes every screen that screen() builds; row 1 and column 1 hold because only first screens are
// compared.
constexpr const char* kStatusRow =
    "(Esc) to Exit     (T) to Print     \u2190\u2192 \u2191\u2193 PgUp PgDn Home End    Row 0001 "
    "Col 001";

// "hello, world\n" compressed by gzip -n, xz and bzip2.
const std::string kGzip(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\xd7\x51\x28\xcf\x2f\xca\x49\xe1"
    "\x02\x00\x53\x74\x24\xf4\x0d\x00\x00\x00",
    33);
// The length is given because the data holds NUL bytes: built from the bare literal, the string
// would end after its first 5 bytes.
const std::string kXz(
    "\xfd\x37\x7a\x58\x5a\x00\x00\x04\xe6\xd6\xb4\x46\x02\x00\x21\x01\x16\x00\x00\x00\x74\x2f\xe5"
    "\xa3\x01\x00\x0c\x68\x65\x6c\x6c\x6f\x2c\x20\x77\x6f\x72\x6c\x64\x0a\x00\x00\x00\x00\x7b\x46"
    "\x5a\x81\xc9\x12\xb8\xea\x00\x01\x25\x0d\x71\x19\xc4\xb6\x1f\xb6\xf3\x7d\x01\x00\x00\x00\x00"
    "\x04\x59\x5a",
    72);
// Here too the length is needed, as the first NUL stands at offset 14 of the 51 bytes.
const std::string kBzip2(
    "\x42\x5a\x68\x39\x31\x41\x59\x26\x53\x59\x54\xa4\x97\x84\x00\x00\x02\xd1\x80\x00\x10\x40\x04"
    "\x06\x44\x90\x80\x20\x00\x31\x00\x30\x20\x68\x62\x00\x49\xd4\xb2\x1f\x3f\x17\x72\x45\x38\x50"
    "\x90\x54\xa4\x97\x84",
    51);
// The start of a PNG file: its signature and the header chunk of a 1 x 1 picture.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);

// Every test gets a fixture object of its own. The helpers take bare file names and place them in
// its folder, and the expected messages are built from the same path(), so they can be compared
// whole.
class Texts : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& content) const {
    // Binary mode keeps each byte as given, CR, NUL and invalid UTF-8 included. The stream is a
    // temporary, so the file is flushed and closed when the statement ends, before a command opens
    // it.
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, with no failure of its own.
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  using Run = CommandRun;
  // Runs a command inside the test process. Only the test of binary output passes true for
  // terminal; the two places that need the real program fork and execute it instead.
  static Run run(CommandMain command, std::vector<std::string> args, bool terminal = false) {
    return run_command(command, std::move(args), "", terminal);
  }

  // The first screen of a short text: its title centred, its lines, the status row.
  static std::string screen(const std::string& title, const std::vector<std::string>& lines) {
    // The division rounds down, so an odd remainder puts the spare space on the right: "hello.txt"
    // has 9 characters and gets 71 / 2 = 35 spaces. A title over 80 characters would wrap the
    // unsigned subtraction.
    std::string shown = std::string((80 - title.size()) / 2, ' ') + title + "\n";
    for (const std::string& line : lines)
      shown += line + "\n";
    // Row 0 is the title and row 24 the status row, so blank rows fill up to row 23. One line of
    // text takes row 1 and leaves 22 blank rows, 25 rows in all. More than 23 lines would make the
    // expected screen too long.
    for (std::size_t row = 1 + lines.size(); row < 24; ++row)
      shown += "\n";
    return shown + kStatusRow + "\n";
  }

  // Every "FILE" in a message replaced by the file's path.
  std::string named(std::string message, const std::string& file) const {
    // The search goes on after the path just put in, not at its start, so a path that itself
    // contained "FILE" would not be replaced again and again.
    for (auto at = message.find("FILE"); at != std::string::npos;
         at = message.find("FILE", at + path(file).size()))
      message.replace(at, 4, path(file));
    return message;
  }

  const testing::TemporaryFolder dir_{"selfview-texts"};
};

// Runs view --dump on a table of small files and compares all of standard error and all of the
// screen. An empty err therefore demands silence, and a case without lines demands that the file
// is refused.
TEST_F(Texts, ViewShowsEachAsWrittenOrSaysWhatItIs) {
  // Follows the warnings of each case whose markup is reported. Both of its "FILE" words are
  // filled in by named().
  const std::string literal_hint =
      "FILE: note: in a text, ~ starts markup; --literal takes the text as written, and selfview "
      "check FILE lists every finding\n";
  std::string elf;
  {
    // The sample is the machine's own program, so the message expected below holds where /bin/true
    // is a 64-bit little-endian position-independent executable.
    std::ifstream f("/bin/true", std::ios::binary);
    elf.assign(std::istreambuf_iterator<char>(f), {});
  }
  struct Case {
    const char* what;
    std::string file, content;
    std::vector<std::string> options;
    std::string err;
    std::vector<std::string> lines;  // the text rows shown; none when the file is refused
  };
  // In "1.6~beta1" the tilde is column 9 and takes the hexadecimal digits "be", which leaves
  // "1.6ta1" on the screen. Where a literal breaks off after \xe9 or \x9f and resumes with "e",
  // the break ends the escape, which would otherwise take the letter as a further digit. The text
  // with a NUL gives its length, 8, for the same reason as the compressed samples.
  const Case cases[] = {
      {"a version with a tilde",
       "NEWS",
       "apt (1.6~beta1) unstable; urgency=medium\n",
       {},
       "FILE:1:9: warning: colour code ~be stands inside a word or a version number, where a "
       "tilde is likely meant to show: it hides \"~be\" and colours the text after it; write ~~ "
       "for a tilde that shows, or pack the text with --literal\n" +
           literal_hint,
       {"apt (1.6ta1) unstable; urgency=medium"}},
      {"the same, --literal",
       "NEWS",
       "apt (1.6~beta1) unstable\n",
       {"--literal"},
       "",
       {"apt (1.6~beta1) unstable"}},
      {"a compiler's caret line",
       "cc.log",
       "a.c:1:5: error\n    ^" + std::string(6, '~') + "\n",
       {},
       "FILE:2:6: warning: these 6 tildes show as 3 (two tildes make one); write ~~ for a tilde "
       "that shows, or pack the text with --literal\n" +
           literal_hint,
       {"a.c:1:5: error", "    ^~~~"}},
      {"gzip", "hello.txt.gz", kGzip, {}, "", {"hello, world"}},
      {"xz", "hello.txt.xz", kXz, {}, "", {"hello, world"}},
      {"bzip2", "hello.txt.bz2", kBzip2, {}, "", {"hello, world"}},
      {"a cut gzip file",
       "cut.gz",
       kGzip.substr(0, 20),
       {},
       "FILE: error: cannot read its gzip content: the gzip data ends early (the file is cut "
       "short)\n",
       {}},
      {"an ELF program",
       "true",
       elf,
       {},
       "FILE: error: this is not a text but an ELF 64-bit LSB pie executable\n",
       {}},
      {"a PNG picture",
       "logo.png",
       kPng,
       {},
       "FILE: error: this is not a text but a PNG image\n",
       {}},
      {"a NUL byte",
       "nul.txt",
       std::string("abc\0def\n", 8),
       {},
       "FILE: error: this is not a text but binary data\n",
       {}},
      {"Latin-1",
       "latin1.txt",
       "caf\xe9 cr\xe8me br\xfbl\xe9"
       "e\n",
       {},
       "FILE:1:4: error: this text is not UTF-8 (here is byte 0xE9); it looks like ISO-8859-1 "
       "(windows-1252): use --from WINDOWS-1252, or --cp437 for a DOS text in code page 437\n",
       {}},
      {"Latin-1, --from",
       "latin1.txt",
       "caf\xe9 cr\xe8me br\xfbl\xe9"
       "e\n",
       {"--from", "latin1"},
       "",
       {"caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
        "e"}},
      {"windows-1252 with curly quotes",
       "quotes.txt",
       "\x93quoted\x94 \x96 dash\n",
       {},
       "FILE:1:1: error: this text is not UTF-8 (here is byte 0x93); it looks like WINDOWS-1252: "
       "use --from WINDOWS-1252, or --cp437 for a DOS text in code page 437\n",
       {}},
      {"windows-1252, --from",
       "quotes.txt",
       "\x93quoted\x94 \x96 dash\n",
       {"--from", "WINDOWS-1252"},
       "FILE: note: 3 characters without a glyph in code page 437 shown replaced, the first at "
       "1:1 (U+201C (\xe2\x80\x9c) as \"\"\"); pack needs --translit for them, and view --strict "
       "refuses them as pack does\n",
       {"\"quoted\" - dash"}},
      {"UTF-8 with two Latin-1 lines",
       "mixed.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e\ncaf\xe9\nna\xefve\n",
       {},
       "FILE:2:4: error: this text is UTF-8 but for 2 lines, the first of them here (byte 0xE9); "
       "they look like ISO-8859-1 (windows-1252): --from utf-8,windows-1252 reads the UTF-8 as "
       "it is and only the bytes that are not UTF-8 as windows-1252\n",
       {}},
      {"the same, --from utf-8,windows-1252",
       "mixed.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e\ncaf\xe9\nna\xefve\n",
       {"--from", "utf-8,windows-1252"},
       "",
       {"Gr\xc3\xbc\xc3\x9f"
        "e",
        "caf\xc3\xa9", "na\xc3\xafve"}},
      {"a decomposed accent", "nfd.txt", "e\xcc\x81t\xc3\xa9\n", {}, "", {"\xc3\xa9t\xc3\xa9"}},
      {"look-alikes",
       "shapes.txt",
       "\xe2\x96\xb6 \xe2\x94\x81 \xe2\x94\x8f \xe2\x9c\x93\n",
       {},
       "FILE: note: 4 characters without a glyph in code page 437 shown replaced, the first at "
       "1:1 (U+25B6 (\xe2\x96\xb6) as \"\xe2\x96\xba\"); pack needs --translit for them, and "
       "view --strict refuses them as pack does\n",
       {"\xe2\x96\xba \xe2\x95\x90 \xe2\x95\x94 \xe2\x88\x9a"}},
      {"an em dash",
       "dash.txt",
       "one \xe2\x80\x94 two\n",
       {},
       "FILE: note: 1 character without a glyph in code page 437 shown replaced, the first at "
       "1:5 (U+2014 (\xe2\x80\x94) as \"\xe2\x94\x80\"); pack needs --translit for them, and "
       "view --strict refuses them as pack does\n",
       {"one \xe2\x94\x80 two"}},
      {"an em dash, --strict",
       "dash.txt",
       "one \xe2\x80\x94 two\n",
       {"--strict"},
       "FILE:1:5: error: U+2014 (\xe2\x80\x94) has no glyph in code page 437\n"
       "FILE: note: --translit replaces each character without a glyph by its closest form, or "
       "by \"?\" when it has none\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.file, c.content);
    // The case's options come after the file and --dump, which also tries the parser with options
    // behind the operand.
    std::vector<std::string> args{path(c.file), "--dump"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Run r = run(run_view, args);
    EXPECT_EQ(r.err, named(c.err, c.file));
    // A refusal must leave standard output empty as well as fail, so that a caller who pipes the
    // dump gets no part of a screen. The screen check below is then skipped.
    if (c.lines.empty()) {
      EXPECT_EQ(r.code, kExitError);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.code, kExitOk);
    // The title shown is the file's name without its compression suffix: "hello.txt.gz" is titled
    // "hello.txt", while "logo.png" would keep its whole name.
    std::string title = c.file;
    for (const char* suffix : {".gz", ".xz", ".bz2"}) {
      if (title.ends_with(suffix)) title.resize(title.size() - std::string(suffix).size());
    }
    EXPECT_EQ(r.out, screen(title, c.lines));
  }
}

// Compares output files byte by byte: packing the gzip file must give what packing the plain text
// gives, with nothing left in it of the compression or of the ".gz" name.
TEST_F(Texts, APackedCompressedTextIsTheDocumentOfTheTextItHolds) {
  write("hello.txt", "hello, world\n");
  write("hello.txt.gz", kGzip);
  // The plain text is packed under another name because the run after it writes hello.EXE by
  // default, and the two files must exist side by side.
  ASSERT_EQ(run(run_pack, {path("hello.txt"), "-o", path("plain.EXE")}).code, kExitOk);
  const Run r = run(run_pack, {path("hello.txt.gz")});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
  // The default output drops the ".gz" with the extension.
  EXPECT_EQ(read("hello.EXE"), read("plain.EXE"));

  // The skip stands here and not at the top, so that the pack half is still tested in a build
  // without the page.
  if (!web::page_template()) GTEST_SKIP() << web::page_missing();
  // So does html's.
  ASSERT_EQ(run(run_html, {path("hello.txt.gz"), "-o", path("named.html")}).code, kExitOk);
  ASSERT_EQ(run(run_html, {path("hello.txt.gz")}).code, kExitOk);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pages into the test log.
  EXPECT_TRUE(read("hello.html") == read("named.html"));
}

// In "1.2~exp1" the tilde is column 4; "e" is a hexadecimal digit and "x" is not, so each of the
// 12 lines gives one warning for a code one digit short.
TEST_F(Texts, PackAndHtmlWarnOfMarkupAtMostTenTimes) {
  std::string text;
  for (int i = 0; i < 12; ++i)
    text += "1.2~exp1\n";
  write("versions.txt", text);
  std::string expected;
  for (int line = 1; line <= 10; ++line) {
    expected += "FILE:" + std::to_string(line) +
                ":4: warning: this tilde and the one hexadecimal digit after it make no colour "
                "code, which needs two: the tilde vanishes and the digit shows; write ~~ for a "
                "tilde\n";
  }
  expected +=
      "FILE: note: 2 more such warnings are not listed\n"
      "FILE: note: in a text, ~ starts markup; --literal takes the text as written, and selfview "
      "check FILE lists every finding\n";
  const Run packed = run(run_pack, {path("versions.txt"), "-o", path("V.EXE")});
  EXPECT_EQ(packed.code, kExitOk);
  EXPECT_EQ(packed.err, named(expected, "versions.txt"));
  // With --literal the same tildes are plain text, so neither the warnings nor the closing hint
  // may appear.
  const Run literal = run(run_pack, {path("versions.txt"), "-o", path("V.EXE"), "--literal"});
  EXPECT_EQ(literal.err, "");
  // A packaged document's markup is as its maker meant it.
  EXPECT_EQ(run(run_view, {path("V.EXE"), "--dump"}).err, "");
  const Run page = run(run_html, {path("versions.txt"), "-o", path("v.html")});
  // (A build without the web page refuses html, saying so.)
  if (page.code == kExitOk) {
    EXPECT_EQ(page.err, named(expected, "versions.txt"));
  }
}

// The notes of a series are worded once the viewer is done, each file's in the order named:
// its replaced characters, then its markup, placed by the line of the whole text in every part.
TEST_F(Texts, ViewSaysTheNotesOfEachFileInTheOrderNamed) {
  // The snowman is three bytes but one character, so the tilde is expected at column 7: columns
  // are counted in characters. It has no close form in the code page and shows as "?".
  write("first.txt", "caf\xe2\x98\x83 1~deb12u1\n");
  std::string long_text;
  for (int line = 1; line <= 2500; ++line)
    long_text += line == 2400 ? "version 2~deb12u1\n" : "a plain line of some thirty bytes\n";
  write("second.txt", long_text);
  const std::string hint = "; write ~~ for a tilde that shows, or pack the text with --literal\n";
  // Everything that follows the file, line and column, shared by both files because each has
  // "~deb12u1", whose "de" reads as a colour code.
  const std::string inside_word =
      ": warning: colour code ~de stands inside a word or a version number, where a tilde is "
      "likely meant to show: it hides \"~de\" and colours the text after it" +
      hint;
  // Takes the path as shown in messages and uses it twice, since the note names the file again in
  // the command it suggests.
  const auto last_note = [](const std::string& name) {
    return name +
           ": note: in a text, ~ starts markup; --literal takes the text as written, and "
           "selfview check " +
           name + " lists every finding\n";
  };
  const Run r = run(run_view, {path("first.txt"), path("second.txt"), "--dump"});
  EXPECT_EQ(r.code, kExitOk);
  // One comparison of the whole text fixes the order: all the notes of the first file, then those
  // of the second. The second has no replaced characters, so it starts with its markup.
  EXPECT_EQ(r.err, path("first.txt") +
                       ": note: 1 character without a glyph in code page 437 shown replaced, the "
                       "first at 1:4 (U+2603 (\xe2\x98\x83) as \"?\"); pack needs --translit for "
                       "them, and view --strict refuses them as pack does\n" +
                       path("first.txt") + ":1:7" + inside_word + last_note(path("first.txt")) +
                       path("second.txt") + ":2400:10" + inside_word +
                       last_note(path("second.txt")));
}

// Asks two commands to write binary output to "-" while the output counts as a terminal. Both must
// fail before any byte goes out, and each refusal names that command's own option for a file.
TEST_F(Texts, NothingBinaryIsWrittenToATerminal) {
  write("notes.txt", "notes\n");
  // Without -o the document goes to notes.EXE, which the view run below reads.
  ASSERT_EQ(run(run_pack, {path("notes.txt")}).code, kExitOk);
  const std::string refusal = "<stdout>: error: binary data is not written to a terminal; use ";
  const Run pack = run(run_pack, {path("notes.txt"), "-o", "-"}, true);
  EXPECT_EQ(pack.code, kExitError);
  EXPECT_EQ(pack.out, "");
  EXPECT_EQ(pack.err, refusal + "-o FILE or a pipe\n");
  const Run png = run(run_view, {path("notes.EXE"), "--png", "-"}, true);
  EXPECT_EQ(png.code, kExitError);
  EXPECT_EQ(png.out, "");
  EXPECT_EQ(png.err, refusal + "--png FILE or a pipe\n");
}

// In code page 437 the left arrow is byte 0x1B (ESC) and the bullet 0x07 (BEL), so packing these
// glyphs stores real control bytes. The test shows both sides: the bytes as they are when the
// output is no terminal, and glyphs when it is one.
TEST_F(Texts, UnpackWritesGlyphsToATerminalAndNoControlByteReachesIt) {
  // A text that would set a terminal's title and colour if its bytes reached one.
  write("title.txt", "\xe2\x86\x90]0;PWNED\xe2\x80\xa2 \xe2\x86\x90[31mred\n");
  ASSERT_EQ(run(run_pack, {path("title.txt"), "-o", path("T.EXE")}).code, kExitOk);
  // The in-process run does not count as a terminal, so the stored bytes come out unchanged, with
  // the line ending as CR LF.
  ASSERT_EQ(run(run_unpack, {path("T.EXE")}).out, "\x1b]0;PWNED\x07 \x1b[31mred\r\n");

  // The program on a pseudo-terminal: everything it writes there is read back.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The slave side can be opened only after the master has been granted and unlocked, in this
  // order.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // Copied into a string at once, because ptsname returns a pointer to storage that a later call
  // may overwrite.
  const std::string terminal = ::ptsname(master);
  // Held open here too, so that the terminal keeps what the program wrote after it ends.
  const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child only redirects its output and replaces itself with the program. _exit keeps it from
  // running the test process's exit handlers if the program cannot be started, and 127 then shows
  // up as the status.
  if (child == 0) {
    ::dup2(slave, STDOUT_FILENO);
    ::execl(SELFVIEW_PROGRAM, SELFVIEW_PROGRAM, "unpack", path("T.EXE").c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit status means something only when the child ended by itself and not by a signal, so
  // this is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Because the slave is still open here, a read of the drained master would wait for ever rather
  // than report an end. In non-blocking mode it fails instead, which ends the loop. Nothing is
  // read until the child has ended, so its output must fit the terminal's buffer, as this one line
  // does.
  std::string seen;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char chunk[256];
  for (ssize_t got; (got = ::read(master, chunk, sizeof chunk)) > 0;)
    seen.append(chunk, static_cast<std::size_t>(got));
  ::close(slave);
  ::close(master);
  // The terminal turns LF into CR LF; the ESC and BEL bytes come as their glyphs.
  EXPECT_EQ(seen, "\xe2\x86\x90]0;PWNED\xe2\x80\xa2 \xe2\x86\x90[31mred\r\n");
  // States the rule by itself, apart from the exact text: no ESC byte may arrive, whatever else is
  // shown.
  EXPECT_EQ(seen.find('\x1b'), std::string::npos);
}

// What the program itself said on standard error when it showed the file (view FILE --dump), and
// the libraries it loaded meanwhile, by the stems of their sonames ("libz"), as the dynamic
// loader reports them (LD_DEBUG=files): those it loads itself when a text needs one, not those
// the C library loads for iconv. The program is run rather than the command in-process, since
// it links the C++ runtime as the tests do not, and uchardet brings the shared one beside it.
struct LoadingRun {
  // In the order the loader reports them, repeats included, so a comparison checks the order of
  // loading too.
  std::vector<std::string> loaded;
  std::string err;
};

// Runs the program on file in a child process. log is the prefix of the loader's report and err
// the file that takes standard error; both are read only after the child has ended, when they are
// complete.
LoadingRun run_loading(const std::string& file, const std::string& log, const std::string& err) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LD_DEBUG", "files", 1);
    ::setenv("LD_DEBUG_OUTPUT", log.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    // Truncated on opening, since the cases share this path and a shorter message must not keep
    // the tail of an earlier one.
    const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::execl(SELFVIEW_PROGRAM, SELFVIEW_PROGRAM, "view", file.c_str(), "--dump",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  LoadingRun run;
  {
    std::ifstream f(err, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(f), {});
  }
  // The loader writes to LOG.PID.
  const std::string written = log + "." + std::to_string(child);
  std::ifstream in(written);
  for (std::string line; std::getline(in, line);) {
    const auto name = line.find("file=");
    // Libraries the program is linked with are reported as "needed by" another object, so looking
    // for this phrase leaves just those opened while it runs. The C library is then searched for
    // from here on, to match the loading object and not the loaded one.
    const auto by = line.find("dynamically loaded by ");
    // (Under the sanitizers, their runtime makes the program's calls of dlopen.)
    if (name == std::string::npos || by == std::string::npos ||
        line.find("/libc.so", by) != std::string::npos)
      continue;
    const auto stem = line.find(".so", name);
    // The 5 is the length of "file=". For "file=libz.so.1" the ".so" is found 9 characters after
    // the start of "file=", and 9 - 5 = 4 characters give "libz".
    run.loaded.push_back(line.substr(name + 5, stem - name - 5));
  }
  ::unlink(written.c_str());
  return run;
}

// Checks both what each file loads and what is said of it, so a library cannot be dropped at the
// cost of a message, or a message kept by loading more.
TEST_F(Texts, EachFileLoadsOnlyTheLibrariesItsReadingNeeds) {
  write("notes.txt", "notes\n");
  // Packed in-process beforehand, so that the runs measured below only view the document.
  ASSERT_EQ(run(run_pack, {path("notes.txt"), "-o", path("NOTES.EXE")}).code, kExitOk);
  std::string elf;
  {
    std::ifstream f("/bin/true", std::ios::binary);
    elf.assign(std::istreambuf_iterator<char>(f), {});
  }
  struct Case {
    const char* what;
    std::string file, content;  // the file written, unless its content is empty
    std::vector<std::string> loaded;
    std::string err;
  };
  // Tab, form feed and ESC count as bytes of ordinary texts, while 0x01 and DEL bring in libmagic,
  // which still finds a text, hence the empty messages. In the UTF-8 line the check mark is the
  // 10th character though it lies further on in bytes, so 1:10 again counts characters.
  const Case cases[] = {
      {"a packaged document", "NOTES.EXE", "", {}, ""},
      {"ASCII", "notes.txt", "", {}, ""},
      {"UTF-8 that composes with nothing",
       "shapes.txt",
       "caf\xc3\xa9 \xe2\x95\x90 \xce\xa3 \xe2\x9c\x93\n",
       {},
       "FILE: note: 1 character without a glyph in code page 437 shown replaced, the first at "
       "1:10 (U+2713 (\xe2\x9c\x93) as \"\xe2\x88\x9a\"); pack needs --translit for them, and "
       "view --strict refuses them as pack does\n"},
      {"the control bytes of texts",
       "controls.txt",
       "a\tb\x0c\n\x1b[1mbold\x1b[0m and more\n",
       {},
       ""},
      {"another control byte", "odd.txt", "some words, then \x01 one\n", {"libmagic"}, ""},
      {"DEL", "delete.txt", "some words, then \x7f\n", {"libmagic"}, ""},
      {"gzip", "hello.txt.gz", kGzip, {"libz"}, ""},
      {"xz", "hello.txt.xz", kXz, {"liblzma"}, ""},
      {"bzip2", "hello.txt.bz2", kBzip2, {"libbz2"}, ""},
      {"a decomposed accent", "nfd.txt", "e\xcc\x81t\xc3\xa9\n", {"libutf8proc"}, ""},
      {"an ELF program",
       "true",
       elf,
       {"libmagic"},
       "FILE: error: this is not a text but an ELF 64-bit LSB pie executable\n"},
      {"Latin-1",
       "latin1.txt",
       "caf\xe9 cr\xe8me br\xfbl\xe9"
       "e\n",
       {"libmagic", "libuchardet"},
       "FILE:1:4: error: this text is not UTF-8 (here is byte 0xE9); it looks like ISO-8859-1 "
       "(windows-1252): use --from WINDOWS-1252, or --cp437 for a DOS text in code page 437\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases have no content because their files were written above; writing here
    // would empty them.
    if (!c.content.empty()) write(c.file, c.content);
    // All cases may share the "loader" prefix, since the loader adds the process number and the
    // report is removed after reading.
    const LoadingRun r = run_loading(path(c.file), path("loader"), path("err"));
    EXPECT_EQ(r.loaded, c.loaded);
    EXPECT_EQ(r.err, named(c.err, c.file));
  }
}

// The 150,000 bytes are cut into 4 parts. "CHANGELOG_V8-1" has 14 characters where DOS allows 8,
// so the warning offers "CHANGE-1", shortened to exactly 8 with the part's number kept so that the
// names stay distinct.
TEST_F(Texts, SplitNamesEachPartOnceWithADistinctShortName) {
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += "line\n";
  write("CHANGELOG_V8.md", text);
  const Run r = run(run_pack, {path("CHANGELOG_V8.md"), "--split"});
  EXPECT_EQ(r.code, kExitOk);
  const std::string first = path("CHANGELOG_V8-1.EXE");
  const std::string last = path("CHANGELOG_V8-4.EXE");
  // The parts are named as one range, first to last, in the warning and again in the note; a long
  // text thus gives two messages, not two for each part.
  EXPECT_EQ(r.err, first + " to " + last +
                       ": warning: DOS runs a program typed by its name only when it is a DOS "
                       "8.3 name (at most 8 characters, a dot and 3) ending in .EXE or .COM; "
                       "names that run as typed: CHANGE-1.EXE to CHANGE-4.EXE\n" +
                       path("CHANGELOG_V8.md") +
                       ": note: the text is written as 4 packaged "
                       "documents, " +
                       first + " to " + last + "\n");
}

// The lone byte 0xE9 is not valid UTF-8, so check can succeed only if --from reaches its reader.
TEST_F(Texts, CheckAndHtmlReadTheEncodingNamed) {
  write("latin1.txt", "caf\xe9\n");
  const Run checked = run(run_check, {path("latin1.txt"), "--from", "latin1"});
  EXPECT_EQ(checked.code, kExitOk) << checked.err;
  EXPECT_EQ(checked.out, path("latin1.txt") + ": 1 line, 0 warnings, 0 bookmarks\n");
  const Run page = run(run_html, {path("latin1.txt"), "--from", "latin1", "-o", path("p.html")});
  // Looks only for the encoding error, because a build without the web page refuses html for
  // another reason, and that must not fail this test.
  EXPECT_EQ(page.err.find("not UTF-8"), std::string::npos) << page.err;
}

TEST_F(Texts, SplitWritesAsManyPartsAsTheTextNeeds) {
  // Two such lines do not fit one document: each part holds one, 70 parts in all.
  std::string text;
  // Each line is 40,001 bytes with its newline, so two come to 80,002, above the 65,536 of a
  // segment.
  for (int i = 0; i < 70; ++i)
    text += std::string(40000, 'x') + "\n";
  write("long.txt", text);
  const Run r = run(run_pack, {path("long.txt"), "-o", path("L.EXE"), "--split"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The lines are alike, so the last part must be as large as the first. The names also show that
  // part numbers are not padded with zeros: L-1 stands beside L-70.
  EXPECT_EQ(read("L-70.EXE").size(), read("L-1.EXE").size());
}

// Covers the help of all five commands. The lines are measured as the reader sees them, so a
// message names the line that is too wide.
TEST_F(Texts, EveryHelpLineFitsEightyColumns) {
  for (const CommandMain command : {run_pack, run_unpack, run_check, run_view, run_html}) {
    const Run r = run(command, {"--help"});
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are left
      // out, so an arrow of three bytes adds 1. This equals the width as long as each character
      // takes one column.
      std::size_t columns = 0;
      for (const char c : line)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << line;
    }
  }
}

}  // namespace
}  // namespace selfview::cli
