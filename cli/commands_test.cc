// What every command shares: usage errors, --help, and saying what a file is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/check.h"
#include "cli/cli_test_support.h"
#include "cli/pack.h"
#include "cli/unpack.h"

namespace selfview::cli {
namespace {

// Runs the pack, unpack and check commands in-process on files made in the test's own folder, and
// compares exit codes and messages with exact expected texts. The two larger tests set up their
// input files first, then walk a table whose rows hold a command, its arguments and the expected
// outcome. Messages are compared whole, so rewording one in a command means changing its row here.
// What the loop cannot see, such as stray files or the text that comes back, is checked after it.
TEST_F(CliTest, CommandsExplainUsageErrors) {
  write("in.txt", "x\n");
  // Both inputs are real and readable, so the rows that use them fail for the reason under test,
  // such as a bad output name, and not because the input is missing.
  write("in.EXE", packaged("x\r\n", {}));
  struct Case {
    CommandMain command;
    std::vector<std::string> args;
    std::string err;
  };
  // Only mistakes in the arguments end with this hint. Rows about a file that cannot be read or
  // written expect the path and ": error:" instead, with no pointer to the help.
  const std::string pack_hint = "\nTry 'selfview pack --help'.\n";
  const std::string unpack_hint = "\nTry 'selfview unpack --help'.\n";
  // The operand "a" is not a file this test makes: those rows expect the complaint about the
  // arguments, so the arguments must be judged before the input is opened.
  const Case cases[] = {
      {run_pack, {}, "selfview pack: no input file given" + pack_hint},
      {run_pack, {"a", "b"}, "selfview pack: more than one input file given" + pack_hint},
      {run_pack, {"a", "--frobnicate"}, "selfview pack: unknown option '--frobnicate'" + pack_hint},
      {run_pack, {"a", "-x"}, "selfview pack: unknown option '-x'" + pack_hint},
      {run_pack, {"a", "-o"}, "selfview pack: option '-o' needs a value" + pack_hint},
      {run_pack, {"a", "--cp437=yes"}, "selfview pack: option --cp437 takes no value" + pack_hint},
      {run_pack,
       {"a", "--tab-size", "0"},
       "selfview pack: --tab-size needs a number from 1 to 80, not '0'" + pack_hint},
      {run_pack,
       {"a", "--tab-size=8x"},
       "selfview pack: --tab-size needs a number from 1 to 80, not '8x'" + pack_hint},
      {run_pack, {"-"}, "selfview pack: reading standard input needs -o OUTPUT" + pack_hint},
      {run_pack,
       {"a", "--split", "-o", "-"},
       "selfview pack: --split writes its parts as files beside OUTPUT, so OUTPUT cannot be "
       "standard output or a device" +
           pack_hint},
      {run_pack,
       {"a", "--split", "-o", "/dev/null"},
       "selfview pack: --split writes its parts as files beside OUTPUT, so OUTPUT cannot be "
       "standard output or a device" +
           pack_hint},
      {run_pack,
       {path("missing.txt")},
       path("missing.txt") + ": error: cannot read: No such file or directory\n"},
      {run_pack,
       {dir_.path().string(), "-o", path("d.EXE")},
       dir_.path().string() + ": error: cannot read: it is a directory\n"},
      {run_pack,
       {path("in.txt"), "-o", path("in.txt")},
       path("in.txt") +
           ": error: this is the input file itself; choose another output name with -o\n"},
      {run_pack,
       {path("in.txt"), "-o", dir_.path().string()},
       dir_.path().string() + ": error: cannot write: it is a directory\n"},
      {run_pack,
       {path("in.txt"), "-o", path("no/such/dir.EXE")},
       path("no/such/dir.EXE") + ": error: cannot write: cannot open the folder it is in: No "
                                 "such file or directory\n"},
      {run_unpack, {}, "selfview unpack: no packaged document given" + unpack_hint},
      {run_unpack,
       {path("in.EXE"), "-o", path("in.EXE")},
       path("in.EXE") + ": error: this is the packaged document itself; choose another output "
                        "name with -o\n"},
      {run_unpack,
       {"--utf8=1", "x"},
       "selfview unpack: option --utf8 takes no value" + unpack_hint},
      {run_unpack,
       {path("in.txt")},
       path("in.txt") + ": error: not a packaged document but a text; selfview pack makes one "
                        "of it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Run r = run(c.command, c.args);
    EXPECT_EQ(r.code, kExitError);
    // A refused command must leave standard output empty, since a caller may be piping it onward.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // No failed run may leave an output such as d.EXE or a partial file behind. The names come
  // sorted by byte value, so "in.EXE" precedes "in.txt" ('E' is 0x45, 't' is 0x74).
  EXPECT_EQ(files(), (std::vector<std::string>{"in.EXE", "in.txt"}));
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  for (const CommandMain command : {run_pack, run_unpack, run_check}) {
    // No operand is given, so this also holds --help to being answered before a missing input is
    // reported.
    const Run r = run(command, {"--help"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_TRUE(r.out.starts_with("Usage: selfview "));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliTest, CommandsSayWhatAFileIs) {
  write("doc.EXE", packaged("x\r\n", {}));
  std::string damaged = packaged("x\r\n", {});
  // The field is two bytes, low byte first, so 0x0100 is stored as 00 01 from offset 0x14.
  // Clearing the byte at 0x15 makes it 0x0000, the value the check row below expects to see
  // reported.
  damaged[0x15] = 0;  // e_ip: still a packaged document by its banner
  write("damaged.EXE", damaged);
  // The length 10 is needed because the literal holds zero bytes; without it the string would end
  // after "MZ\x90".
  write("program.exe", std::string("MZ\x90\0\x03\0\0\0\x04\0", 10) + std::string(200, '\0'));
  // A text that opens with the same two letters as a program: the rows below expect it to be taken
  // as text.
  write("mz.txt", "MZ is how a DOS program starts.\n");
  // Byte order mark FF FE, then "ok" and a newline as two-byte units, low byte first: 2 + 3 * 2 =
  // 8 bytes. Its zero bytes must not make it pass for binary.
  write("utf16.txt", std::string("\xFF\xFEo\0k\0\n\0", 8));
  const std::string program = ": error: this is an MS-DOS or Windows program, not ";
  struct Case {
    CommandMain command;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Rows run in order, and the one that packs mz.txt leaves mz.EXE for the check after the loop.
  // The last row forces a packaged document to be read as text, so it fails on a byte that is not
  // UTF-8.
  const Case cases[] = {
      {run_pack,
       {path("doc.EXE"), "-o", path("again.EXE")},
       kExitError,
       path("doc.EXE") +
           ": error: this is already a packaged document; selfview unpack gives its text\n"},
      {run_pack,
       {path("damaged.EXE"), "-o", path("again.EXE")},
       kExitError,
       path("damaged.EXE") +
           ": error: this is already a packaged document; selfview unpack gives its text\n"},
      {run_check,
       {path("damaged.EXE")},
       kExitError,
       path("damaged.EXE") + ": error: not a sound packaged document: e_ip (file offset 0x14) is "
                             "0x0000, but a packaged document of this size needs 0x0100 there; "
                             "pack its text again to make a sound one\n"},
      {run_pack,
       {path("program.exe"), "-o", path("again.EXE")},
       kExitError,
       path("program.exe") + program + "a text (--text reads it as one)\n"},
      {run_check,
       {path("program.exe")},
       kExitError,
       path("program.exe") + program +
           "a packaged document or a text (--text reads it as a text)\n"},
      {run_unpack,
       {path("program.exe")},
       kExitError,
       path("program.exe") + program + "a packaged document\n"},
      {run_check, {path("mz.txt")}, kExitOk, ""},
      {run_pack, {path("mz.txt"), "-o", path("mz.EXE")}, kExitOk, ""},
      {run_unpack,
       {path("mz.txt")},
       kExitError,
       path("mz.txt") + ": error: not a packaged document but a text; selfview pack makes one of "
                        "it\n"},
      {run_check, {path("utf16.txt")}, kExitOk, ""},
      {run_check,
       {path("doc.EXE"), "--text"},
       kExitError,
       path("doc.EXE") + ":1:13: error: this text is not UTF-8 (here is byte 0xFF); name its "
                         "encoding with --from ENCODING (iconv -l lists them), or --cp437 for a "
                         "DOS text in code page 437\n"},
  };
  for (const Case& c : cases) {
    // The first argument labels a failure, so every row needs at least one argument, with the
    // file's path first.
    SCOPED_TRACE(c.args[0]);
    const Run r = run(c.command, c.args);
    EXPECT_EQ(r.code, c.code);
    // Standard output is not compared here, because a successful check prints a summary there.
    EXPECT_EQ(r.err, c.err);
  }
  // The source line ended in "\n" but comes back with "\r\n": packing changes the line ending and
  // unpacking keeps it.
  EXPECT_EQ(run(run_unpack, {path("mz.EXE")}).out, "MZ is how a DOS program starts.\r\n");
  EXPECT_EQ(run(run_check, {path("utf16.txt")}).out,
            path("utf16.txt") + ": 1 line, 0 warnings, 0 bookmarks\n");
}

}  // namespace
}  // namespace selfview::cli
