/*
 * Exercises the selfview commands and the helpers under them by running them inside the test
 * process on files in a temporary folder, then comparing exit code, output, messages and folder
 * contents with expected values. A typical test writes inputs with the fixture's write(), calls
 * run() with a command function and its arguments, and checks the result against packaged(), which
 * builds the expected file without going through a command. Cases that need a signal, a resource
 * limit or a second party on a pipe fork a child, which leaves with _exit and reports through its
 * wait status or a file in the folder. Listing the folder at the end shows that no temporary or
 * half-made file stays behind.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "cli/check.h"
#include "cli/command.h"
#include "cli/file_io.h"
#include "cli/html.h"
#include "cli/load_document.h"
#include "cli/pack.h"
#include "cli/unpack.h"
#include "cli/view.h"
#include "dos/code_region.h"
#include "image/packaged_file.h"
#include "posix/temporary_folder.h"

namespace selfview::cli {
namespace {

namespace fs = std::filesystem;

// The length comes from the view, so NUL bytes inside a std::string argument are kept; a plain
// literal would end at its first NUL.
std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// A fresh directory for each test, removed afterwards, and the commands run in-process on it.
class CliTest : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next line runs. Opening truncates an existing file and follows a symbolic
  // link, so a test that has put a link at this name must remove the link first.
  void write(std::string_view name, std::string_view content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, so comparing with non-empty content
  // also proves that the file exists.
  std::string read(std::string_view name) const {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // Lists the top level of the folder only: a subfolder appears by its name, without its contents.
  // Temporary files that a write left behind would show up here, which is why many tests end with
  // this list.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      names.push_back(e.path().filename());
    // Directory order is unspecified, so the names are sorted by byte value: capitals come before
    // small letters, and "P-1.EXE" before "P.txt" because '-' is less than '.'.
    std::sort(names.begin(), names.end());
    return names;
  }

  // What one command call gave: its exit code and all it wrote to the two output streams handed to
  // it.
  struct Run {
    int code;
    std::string out, err;
  };
  // Calls the command function directly, with string streams in place of the standard ones, so
  // nothing is parsed by a shell and the output can be compared byte for byte.
  Run run(CommandMain command, std::vector<std::string> args, std::string in = "") const {
    std::istringstream input(in);
    std::ostringstream out, err;
    Streams io{input, out, err};
    // The views point into args, which is held by value and outlives the call; the command must
    // not keep them after it returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    const int code = command(views, io);
    return {code, out.str(), err.str()};
  }

  const testing::TemporaryFolder dir_{"selfview-cli"};
};

// Builds the title row that a test expects: zero bytes except for the title at column `at`.
// Nothing checks the range, so `at` plus the title's length must not exceed kTitleRowSize. Callers
// pass the centred column rounded down, for example (80 - 7) / 2 = 36 for "two.txt".
std::array<std::uint8_t, kTitleRowSize> row_with(std::string_view title, std::size_t at) {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(title.begin(), title.end(), row.begin() + static_cast<long>(at));
  return row;
}

// Gives the bytes of a complete packaged file for a text already in its stored form, that is with
// CR LF line ends and code page 437 bytes. No conversion is done here, so a test spells out what
// the import should have made. An empty row, {}, stands for a document without a title.
std::string packaged(std::string_view stored, const std::array<std::uint8_t, kTitleRowSize>& row) {
  const auto file = packaged_file(build_image(bytes(stored), viewer_code_region(), row));
  return {file.begin(), file.end()};
}

// Only a dot in the last component starts an extension, and not when it is that component's first
// character: "a.b/notes" and ".profile" gain .EXE instead of losing a part. Only the last suffix
// goes, so "guide.tar.txt" keeps ".tar", and the lone final dot of "READ.ME." counts as an empty
// extension.
TEST(WithExtension, ReplacesTheExtensionOfTheLastComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"notes.txt", "notes.EXE"},     {"notes", "notes.EXE"},
      {"a.b/notes", "a.b/notes.EXE"}, {"dir/guide.tar.txt", "dir/guide.tar.EXE"},
      {".profile", ".profile.EXE"},   {"dir/.hidden", "dir/.hidden.EXE"},
      {"READ.ME.", "READ.ME.EXE"},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(with_extension(input, ".EXE"), output);
}

// The short name drops blanks and inner dots and keeps six characters before "~1", with one
// underscore for each non-ASCII letter. The suggested name keeps up to eight and spells such
// letters in ASCII: "my notes.v2.EXE" gives MYNOTE~1.EXE and MYNOTESV.EXE, and a sharp s becomes
// SS as in GRUSSE.EXE.
TEST(DosNameWarning, SaysWhatDosShowsAndANameThatRunsAsTyped) {
  const std::string long_name =
      "this is no DOS 8.3 name (at most 8 characters, a dot and 3, without blanks or further "
      "dots): DOS shows it as ";
  const std::string not_run =
      "DOS runs a program typed by its name only when it ends in .EXE or .COM: DOS shows it as ";
  const std::string other = " (or with ~2 and on, when such a name exists)";
  // An empty second string means that no warning is expected. The names are judged by their last
  // component, so the dot in "dir.d" does no harm, and small letters are accepted.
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
    EXPECT_EQ(dos_name_warning(name).value_or(""), warning);
  }
}

TEST_F(CliTest, PackWritesTheWholePackagedFileTitledWithTheInputName) {
  // The second LF makes an empty line, which must survive as its own CR LF in the stored text.
  write("two.txt", "AB\n\n");
  const Run r = run(run_pack, {path("two.txt")});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read("two.EXE"), packaged("AB\r\n\r\n", row_with("two.txt", 36)));
  // The output lands beside the input under the input's name with .EXE, and no temporary file
  // remains.
  EXPECT_EQ(files(), (std::vector<std::string>{"two.EXE", "two.txt"}));
}

TEST_F(CliTest, PackTakesTitleOutputAndImportOptions) {
  write("in.txt", "\xC3\xA9\ta\n");
  const Run r = run(run_pack, {path("in.txt"), "--title=R\xC3\xA9sum\xC3\xA9", "-o",
                               path("out.exe"), "--tab-size", "4"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The accented letter is one byte, 0x82, in column 0, so with tab stops every 4 columns the tab
  // becomes three blanks up to column 4. The title has six characters after conversion and starts
  // at (80 - 6) / 2 = 37.
  EXPECT_EQ(read("out.exe"), packaged("\x82   a\r\n", row_with("R\x82sum\x82", 37)));

  write("raw.txt", "\x82\tb");
  // With --cp437 the byte 0x82 passes through unchanged instead of failing as bad UTF-8, and
  // --keep-tabs leaves the tab in. The last line has no line end, so one is added, and the empty
  // title leaves the title row blank.
  EXPECT_EQ(run(run_pack, {"--cp437", "--keep-tabs", path("raw.txt"), "--title", ""}).code,
            kExitOk);
  EXPECT_EQ(read("raw.EXE"), packaged("\x82\tb\r\n", {}));
}

TEST_F(CliTest, OutputReplacesAFileButWritesThroughLinksAndIntoPipes) {
  // A replaced file keeps its permissions.
  write("doc.exe", "old");
  // The execute bits in 0751 are ones that an ordinary newly created file does not get, so finding
  // them afterwards shows that the mode was carried over from the old file.
  ASSERT_EQ(::chmod(path("doc.exe").c_str(), 0751), 0);
  // write_file_atomically returns nullopt on success and otherwise the reason for the failure as
  // text.
  EXPECT_EQ(write_file_atomically(path("doc.exe"), bytes("new")), std::nullopt);
  EXPECT_EQ(read("doc.exe"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path("doc.exe").c_str(), &st), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so an unexpected special
  // bit would fail the test too.
  EXPECT_EQ(st.st_mode & 07777, 0751u);

  // A link stays a link, and the file it names gets the bytes.
  fs::create_symlink("doc.exe", path("link.exe"));
  // The link's target is the relative name "doc.exe", which counts from the folder of the link,
  // not from the working directory of the test.
  EXPECT_EQ(write_file_atomically(path("link.exe"), bytes("linked")), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(path("link.exe")));
  EXPECT_EQ(read("doc.exe"), "linked");

  // A pipe (as a device would) takes the bytes and stays a pipe: nothing is renamed over it.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, and the writer is this same thread
  // further down. The reading end has to be open before the write, because a pipe that nobody
  // reads is refused.
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(write_file_atomically(path("pipe"), bytes("piped")), std::nullopt);
  // Zero-filled, so the five bytes read below are followed by a terminator and can be turned into
  // a string.
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  ::close(reader);
  EXPECT_EQ(std::string(got), "piped");
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  EXPECT_EQ(files(), (std::vector<std::string>{"doc.exe", "link.exe", "pipe"}));
}

TEST_F(CliTest, OutputMakesTheFileThatADanglingLinkNamesAndRefusesALoop) {
  // "made.exe" does not exist yet: the write has to create it rather than put a file in place of
  // the link.
  fs::create_symlink("made.exe", path("dangling.exe"));
  EXPECT_EQ(write_file_atomically(path("dangling.exe"), bytes("new")), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(path("dangling.exe")));
  EXPECT_EQ(read("made.exe"), "new");

  // A chain through another folder: the last link's target is relative to its own folder.
  fs::create_directory(path("sub"));
  // Resolved from "sub", this names final.exe in the test folder. Resolved from the folder of the
  // first link it would point one level above the test folder, and the read below would find
  // nothing.
  fs::create_symlink("../final.exe", path("sub/hop.exe"));
  fs::create_symlink("sub/hop.exe", path("chain.exe"));
  EXPECT_EQ(write_file_atomically(path("chain.exe"), bytes("far")), std::nullopt);
  EXPECT_EQ(read("final.exe"), "far");

  fs::create_symlink("loop-b", path("loop-a"));
  fs::create_symlink("loop-a", path("loop-b"));
  // The link names another link that names it again, so following never reaches a file. The limit
  // on the number of links turns that into an error instead of an endless walk.
  EXPECT_EQ(write_file_atomically(path("loop-a"), bytes("x")),
            "it is a symbolic link that loops (or a chain of more than 40 links); point it at "
            "a file");
  EXPECT_TRUE(fs::is_symlink(path("loop-a")));
  // Neither link of the loop was replaced by a file, and no temporary file was left.
  EXPECT_EQ(files(), (std::vector<std::string>{"chain.exe", "dangling.exe", "final.exe", "loop-a",
                                               "loop-b", "made.exe", "sub"}));
}

TEST_F(CliTest, OutputToAPipeThatNoProcessReadsFailsAtOnce) {
  // Nothing opens the reading end. An ordinary blocking open for writing would wait here for ever,
  // so the test would hang instead of failing if the command used one.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  write("in.txt", "x\n");
  const Run r = run(run_pack, {path("in.txt"), "-o", path("pipe")});
  EXPECT_EQ(r.code, kExitError);
  EXPECT_EQ(r.err,
            path("pipe") + ": error: cannot write: cannot open it: no process reads from it\n");
}

// Points standard input or output at a file while it lives, as a shell's "<" or ">>" does.
class Redirected {
 public:
  /// Nothing is redirected for a standard_fd of -1.
  Redirected(int standard_fd, const std::string& path, int flags)
      : standard_fd_(standard_fd), saved_(standard_fd < 0 ? -1 : ::dup(standard_fd)) {
    // Leaves both descriptors alone, which lets a caller declare the object unconditionally and
    // pick -1 at run time.
    if (standard_fd < 0) return;
    // No file mode is given, so flags must not contain O_CREAT: the file has to exist already.
    const int fd = ::open(path.c_str(), flags);
    EXPECT_GE(fd, 0);
    ::dup2(fd, standard_fd_);
    ::close(fd);
  }
  // Puts the saved duplicate back in place of the file. Results should be checked only after this
  // has run, or the test framework's own output would go into the file.
  ~Redirected() {
    if (standard_fd_ < 0) return;
    ::dup2(saved_, standard_fd_);
    ::close(saved_);
  }
  // A copy would restore the descriptor and close the saved one a second time.
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int standard_fd_;
  // A duplicate of the original descriptor, owned by this object; -1 when nothing is redirected.
  int saved_;
};

// No command writes over its input, however the two are named: the same name, another link
// to the file, standard input or output redirected to it, or /dev/stdin. Each refuses with exit
// 2 before it writes anything, and the file stays as it was.
TEST_F(CliTest, NoCommandWritesOverItsInputByAnyPath) {
  // One command with the way its output is named and the refusal it gives. It is combined below
  // with each Way of reaching the same file.
  struct Command {
    const char* what;
    CommandMain run;
    std::vector<std::string> options;  // before the input; the output follows as -o OUTPUT
    const char* output_option;         // "" where the output is always standard output
    std::string message;               // after "OUTPUT: error: "
  };
  const Command commands[] = {
      {"pack",
       run_pack,
       {},
       "-o",
       "this is the input file itself; choose another output name with -o"},
      {"unpack",
       run_unpack,
       {},
       "-o",
       "this is the packaged document itself; choose another output name with -o"},
      {"html",
       run_html,
       {},
       "-o",
       "this is a document of the page; choose another page name with -o"},
      {"view --dump",
       run_view,
       {"--dump"},
       "",
       "this is a document shown; print the screen elsewhere"},
      {"view --png",
       run_view,
       {},
       "--png",
       "this is a document shown; choose another name for the picture"},
  };
  // One way in which the input and output names lead to the same file F.
  struct Way {
    const char* what;
    std::string input;   // the operand
    std::string output;  // the output named, "-" for standard output
    int redirected;      // the standard descriptor pointed at F, or -1
  };
  const Way ways[] = {
      {"the same name", path("F"), path("F"), -1},
      {"a hard link", path("F"), path("hard"), -1},
      {"a symbolic link", path("F"), path("soft"), -1},
      {"- -o F < F", "-", path("F"), STDIN_FILENO},
      {"F -o - >> F", path("F"), "-", STDOUT_FILENO},
      {"/dev/stdin -o F < F", "/dev/stdin", path("F"), STDIN_FILENO},
  };
  for (const Command& c : commands) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(c.what) + ", " + w.what);
      // The input must be valid for the command, or it would fail for another reason: pack gets a
      // text, the others a packaged document.
      const std::string before = c.run == run_pack ? "notes\n" : packaged("x\r\n", {});
      write("F", before);
      // The links are made anew for each case, so a command that had replaced F with a new file
      // could not leave "hard" on the old one and spoil the cases after it. remove() does not mind
      // a missing file, which matters on the first round, while creating a link over an existing
      // name would throw.
      fs::remove(path("hard"));
      fs::remove(path("soft"));
      fs::create_hard_link(path("F"), path("hard"));
      fs::create_symlink("F", path("soft"));
      std::vector<std::string> args = c.options;
      args.push_back(w.input);
      // Where the output is always standard output, naming F means appending to it.
      const bool to_stdout = *c.output_option == '\0' || w.output == "-";
      // A command without an output option gets no output argument. For "view --dump" the named
      // output is used only as the file that standard output is appended to, so "a hard link"
      // means dumping F while standard output appends to "hard".
      if (*c.output_option != '\0') {
        args.push_back(c.output_option);
        args.push_back(w.output);
      }
      // Standard output appends to the output named (to F for "-") where it is the output.
      const bool stdout_redirected = to_stdout;
      // The "-" of the append case is no file name, so F itself is opened there.
      const std::string appended = w.output == "-" ? path("F") : w.output;
      Run r{};
      {
        // The inner block ends both redirections before the expectations below, so that failure
        // messages do not end up in F.
        const Redirected in(w.redirected == STDIN_FILENO ? STDIN_FILENO : -1, path("F"), O_RDONLY);
        // O_APPEND matches the shell's ">>" and does not truncate. Opening with truncation would
        // empty F before the command had a chance to refuse.
        const Redirected out(stdout_redirected ? STDOUT_FILENO : -1, appended, O_WRONLY | O_APPEND);
        // For "-" the text comes through the string stream, which knows no file. The refusal can
        // therefore only come from looking at what descriptor 0 is open on.
        r = run(c.run, args, w.input == "-" ? before : "");
      }
      EXPECT_EQ(r.code, kExitError);
      // Standard output has no name to print, so the message calls it "<stdout>".
      EXPECT_EQ(r.err,
                (to_stdout ? std::string("<stdout>") : w.output) + ": error: " + c.message + "\n");
      EXPECT_EQ(r.out, "");
      // F is compared whole, so a single appended byte would also be noticed.
      EXPECT_EQ(read("F"), before);
    }
  }
}

// A signal that ends pack while it writes takes the temporary file with it and leaves the old
// target as it was. The write is made long (a large output on a slow fsync) so that the signal
// surely lands inside it.
TEST_F(CliTest, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  // 64 MiB, shared by all rounds: a forked child gets it with the rest of the memory and need not
  // build it.
  const std::vector<std::uint8_t> large(64u << 20, 'x');
  for (const int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal_number));
    write("target.EXE", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the fixture's destructor or flushing buffers copied
    // from the parent; a normal return would go on with the test in two processes.
    if (child == 0) {
      write_file_atomically(path("target.EXE"), large);
      ::_exit(0);
    }
    // The temporary name contains the writer's process id, which the parent knows from fork. The
    // format has to match what write_file_atomically uses, or the wait below runs into its
    // deadline.
    const std::string temporary = path(".target.EXE.tmp-" + std::to_string(child) + "-0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls without sleeping, so the signal goes out as soon as the temporary file appears; a
    // pause could let the write finish first. The deadline keeps a child that never starts writing
    // from hanging the test.
    while (!fs::exists(temporary) && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(fs::exists(temporary)) << "the child never began its write";
    ::kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that finished its write leaves with exit code 0 instead, and that would mean the
    // signal tested nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before the signal came";
    // After tidying up, the process must still die of the same signal, so that its parent sees the
    // true cause rather than an ordinary exit.
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(read("target.EXE"), "old");
    EXPECT_EQ(files(), std::vector<std::string>{"target.EXE"});
  }
}

// Runs body in a child process with SIGPIPE and SIGXFSZ at their defaults (a test runner may
// have them ignored) and returns its wait status.
template <typename Body>
int in_child(Body body) {
  // The child works on a copy of the memory, so failed expectations or variables set in body are
  // lost to the parent. A body has to pass its findings on through a file or its exit.
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A write past the file-size limit, or into a pipe whose reader has gone, is reported and its
// temporary file removed; it does not end the program.
TEST_F(CliTest, AFileSizeLimitOrAReaderThatLeavesFailsTheWriteWithAReport) {
  // 2000 lines of 19 bytes make 38,000 bytes, or 40,000 once each LF is stored as CR LF. Both are
  // far above the limit of 8192 and the small pipe used below.
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "a line of the text\n";
  write("L.txt", text);
  write("target.EXE", "old");
  // The complete expected file. Its size appears in the messages, and it is also the document that
  // view opens further down.
  const std::string document = packaged(
      [&] {
        std::string stored;
        for (const char c : text)
          stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return stored;
      }(),
      row_with("L.txt", 37));
  const std::string size = std::to_string(document.size());
  constexpr rlim_t kLimit = 8192;
  // Runs one command under the file-size limit and returns its exit code, a line break and its
  // messages. The first argument selects pack or view, and the rest go to the command.
  const auto limited = [&](const std::vector<std::string>& args) {
    const int status = in_child([&] {
      // Both the soft and the hard limit are lowered, and an unprivileged process cannot raise a
      // hard limit again, so this must happen in a child. Going past the limit raises SIGXFSZ,
      // which by default kills the process; the command has to prevent that and report the failed
      // write.
      const rlimit limit{kLimit, kLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const Run r = run(args[0] == "pack" ? run_pack : run_view, {args.begin() + 1, args.end()});
      // The report itself is only a few lines and so stays below the limit that is still in force
      // here.
      std::ofstream(path("result")) << r.code << "\n" << r.err;
      ::_exit(0);
    });
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return read("result");
  };
  // The limit lets exactly 8192 bytes through, which makes the count in the message predictable.
  EXPECT_EQ(limited({"pack", path("L.txt"), "-o", path("target.EXE")}),
            "2\n" + path("target.EXE") + ": error: cannot write: wrote 8192 of " + size +
                " bytes: File too large\n");
  EXPECT_EQ(read("target.EXE"), "old");
  write("L.EXE", document);
  // Builds the key list for view: "t", then the path one character at a time, separated by blanks.
  // A path that starts with "/tmp" gives "t / t m p", and Enter is added at the call.
  std::string keys = "t";
  for (const char c : path("out.txt"))
    keys += std::string(" ") + c;
  // A failed T inside the viewer is reported but does not change the exit code, which stays 0. The
  // total is the text's size plus 2000, one CR for each line.
  EXPECT_EQ(limited({"view", path("L.EXE"), "--keys", keys + " Enter", "--dump"}),
            "0\n" + path("L.EXE") + ": T to " + path("out.txt") + ": wrote 8192 of " +
                std::to_string(text.size() + 2000) + " bytes: File too large\n");
  for (const char* made : {"result", "out.txt", "L.EXE"})
    fs::remove(path(made));

  // A reader that takes 100 bytes from a pipe made small, and leaves.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // With room for only 4096 bytes the writer cannot put the whole document in the pipe, so it is
  // still writing when the reader leaves.
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(reader);  // the parent's alone, or the pipe would never lose its reader
    std::signal(SIGPIPE, SIG_DFL);
    const Run r = run(run_pack, {path("L.txt"), "-o", path("pipe")});
    std::ofstream(path("result")) << r.code << "\n" << r.err;
    ::_exit(0);
  }
  char taken[100];
  std::size_t got = 0;
  // The reading end does not block, so a read can find the pipe empty or not yet opened by the
  // child. Each round waits up to 10 seconds for data and adds only what really came, until
  // exactly 100 bytes are taken.
  while (got < sizeof taken) {
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10'000), 1);
    const ssize_t n = ::read(reader, taken + got, sizeof taken - got);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  ::close(reader);
  int status = 0;
  // The reader is closed by now, so the child's next write fails with a broken pipe and the child
  // ends.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // How many bytes the pipe took before the reader left depends on timing, so the pattern accepts
  // any number there but demands the exact total.
  EXPECT_THAT(read("result"), ::testing::MatchesRegex("2\n" + path("pipe") +
                                                      ": error: cannot write: wrote [0-9]+ of " +
                                                      size + " bytes: Broken pipe\n"));
  fs::remove(path("result"));
  EXPECT_EQ(files(), (std::vector<std::string>{"L.txt", "pipe", "target.EXE"}));
}

// A split set replaces the earlier one whole: a failure in any part (here the third, on a full
// device) leaves every old part byte for byte, and parts of an earlier, longer split that the
// new set does not replace stay, named in a warning.
TEST_F(CliTest, ASplitSetReplacesTheEarlierOneWholeOrNotAtAll) {
  // 30,000 short lines are more than two documents hold and fit in three: a single image takes
  // about 12,340 lines of this kind.
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += "x\n";
  write("P.txt", text);
  // Writes numbered files with recognisable contents where the parts of an earlier split would be.
  const auto old_set = [&](int parts) {
    for (int k = 1; k <= parts; ++k)
      write("P-" + std::to_string(k) + ".EXE", "old part " + std::to_string(k));
  };
  old_set(3);
  fs::remove(path("P-3.EXE"));
  // Every write to /dev/full fails for lack of space. As outputs are written through links, the
  // third part fails after the first two have been prepared.
  fs::create_symlink("/dev/full", path("P-3.EXE"));
  const Run full = run(run_pack, {path("P.txt"), "--split"});
  EXPECT_EQ(full.code, kExitError);
  EXPECT_THAT(full.err, ::testing::MatchesRegex(path("P-3.EXE") + ": error: cannot write: wrote 0 "
                                                                  "of [0-9]+ bytes: No space left "
                                                                  "on device\n"));
  // Parts 1 and 2 still hold the old bytes although their own data could be written, so no part
  // may be put in place before all of them are complete.
  EXPECT_EQ(read("P-1.EXE"), "old part 1");
  EXPECT_EQ(read("P-2.EXE"), "old part 2");
  EXPECT_EQ(files(), (std::vector<std::string>{"P-1.EXE", "P-2.EXE", "P-3.EXE", "P.txt"}));

  // The link has to go before old_set writes this name again, or the text would be sent to
  // /dev/full.
  fs::remove(path("P-3.EXE"));
  // Five old parts against a new set of three: 1 to 3 are replaced, while 4 and 5 stay and are
  // named in the warnings.
  old_set(5);
  const Run fewer = run(run_pack, {path("P.txt"), "--split"});
  EXPECT_EQ(fewer.code, kExitOk);
  EXPECT_EQ(fewer.err, path("P.txt") + ": note: the text is written as 3 packaged documents, " +
                           path("P-1.EXE") + " to " + path("P-3.EXE") + "\n" + path("P-4.EXE") +
                           ": warning: this part of an earlier, longer split is not replaced by "
                           "the new set of 3; remove it if it belongs to that one\n" +
                           path("P-5.EXE") +
                           ": warning: this part of an earlier, longer split is not replaced by "
                           "the new set of 3; remove it if it belongs to that one\n");
  EXPECT_EQ(run(run_unpack, {path("P-3.EXE"), "--title"}).out, "P.txt (3 of 3)\r\n");
  EXPECT_EQ(read("P-4.EXE"), "old part 4");
}

// The system follows a link in a sticky folder that every user may write to (/tmp) only for
// the link's owner and the folder's: a link that another user planted there is refused, and
// the file it names stays as it was. Needs root, to give the link to another user.
TEST_F(CliTest, ALinkThatAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a link of another user";
  // Any id other than root's will do, with or without an account behind it; the message below
  // prints the number.
  constexpr uid_t kOtherUser = 4242;
  fs::create_directory(path("shared"));
  // Sticky and writable by everybody, the mode that /tmp usually has.
  ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
  write("victim", "precious");
  write("in.txt", "x\n");
  fs::create_symlink(path("victim"), path("shared/report.EXE"));
  // lchown changes the owner of the link itself; chown would follow it and change the victim file.
  ASSERT_EQ(::lchown(path("shared/report.EXE").c_str(), kOtherUser, kOtherUser), 0);
  const Run planted = run(run_pack, {path("in.txt"), "-o", path("shared/report.EXE")});
  EXPECT_EQ(planted.code, kExitError);
  EXPECT_EQ(planted.err, path("shared/report.EXE") +
                             ": error: cannot write: it is a symbolic link that another user "
                             "(uid 4242) made in a folder that every user may write to, and the "
                             "system follows such a link for its owner and the folder's owner "
                             "only; remove it, or choose another name\n");
  EXPECT_EQ(read("victim"), "precious");
  // The list covers the top folder only. That no file was put over the link shows below, where the
  // same link is followed to the victim.
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", "shared", "victim"}));

  // The same link of the folder's owner is followed.
  ASSERT_EQ(::lchown(path("shared/report.EXE").c_str(), 0, 0), 0);
  // The test runs as root, so root owns both the folder and now the link, and the write goes
  // through to the file it names.
  EXPECT_EQ(run(run_pack, {path("in.txt"), "-o", path("shared/report.EXE")}).code, kExitOk);
  EXPECT_EQ(read("victim"), packaged("x\r\n", row_with("in.txt", 37)));
}

// A named pipe as input is read from the writer that comes; one that no process writes to is
// given up on after 5 seconds instead of being waited on for ever.
TEST_F(CliTest, AnInputPipeIsReadFromItsWriterAndGivenUpOnWithoutOne) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    // Opening the pipe for writing blocks until pack opens it for reading, so it does not matter
    // which process gets there first.
    std::ofstream(path("pipe")) << "hello\n";
    ::_exit(0);
  }
  // The empty title keeps the name of the pipe out of the document, so it can be compared with an
  // untitled one.
  const Run fed = run(run_pack, {path("pipe"), "-o", "-", "--title", ""});
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(fed.code, kExitOk) << fed.err;
  EXPECT_EQ(fed.out, packaged("hello\r\n", {}));

  // The writer has been waited for and is gone, so nobody feeds the pipe now. This call takes the
  // full 5 seconds.
  const Run lonely = run(run_pack, {path("pipe"), "-o", path("out.EXE")});
  EXPECT_EQ(lonely.code, kExitError);
  EXPECT_EQ(lonely.err, path("pipe") +
                            ": error: cannot read: it is a pipe that no process wrote "
                            "to for 5 seconds\n");
  // The input is read before the output is created, so no out.EXE appears.
  EXPECT_EQ(files(), std::vector<std::string>{"pipe"});
}

// A pipe whose reader stops taking the output is given up on after 5 seconds, as T does.
TEST_F(CliTest, AnOutputPipeWhoseReaderStallsIsGivenUpOn) {
  // The text alone is far larger than the 4096 bytes that the pipe will hold.
  write("in.txt", std::string(20000, 'x') + "\n");
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Checked for equality because the message below counts exactly the bytes that fit: the reader
  // takes none, so the write stops at the pipe's capacity.
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  // The reading end stays open but is never read, so the write neither breaks nor goes on. Only
  // the time limit ends this call.
  const Run stalled = run(run_pack, {path("in.txt"), "-o", path("pipe")});
  ::close(reader);
  EXPECT_EQ(stalled.code, kExitError);
  EXPECT_THAT(stalled.err,
              ::testing::MatchesRegex(path("pipe") + ": error: cannot write: wrote 4096 of [0-9]+ "
                                                     "bytes: its reader took nothing more for 5 "
                                                     "seconds\n"));
}

// A name that holds control bytes could move the terminal's cursor or fake a line of its own:
// every message quotes it as a shell would read it back.
TEST_F(CliTest, NamesWithControlBytesAreQuotedInMessages) {
  // A line break and an ESC sequence that would clear a terminal's screen if it were printed as it
  // is.
  const std::string odd = path("a\nb\x1B[2J.txt");
  const Run missing = run(run_pack, {odd});
  EXPECT_EQ(missing.code, kExitError);
  // Ordinary stretches stand in plain single quotes and each control byte in its own $'...' piece:
  // the line break becomes $'\n' and ESC becomes $'\033'. Joined, the pieces are one shell word
  // that gives the original name.
  EXPECT_EQ(missing.err, "'" + path("a") +
                             "'$'\\n''b'$'\\033''[2J.txt': error: cannot read: No "
                             "such file or directory\n");
  write("in.txt", "x\n");
  const Run unwritable = run(run_pack, {path("in.txt"), "-o", path("no\rdir/x.EXE")});
  EXPECT_EQ(unwritable.err, "'" + path("no") +
                                "'$'\\r''dir/x.EXE': error: cannot write: cannot "
                                "open the folder it is in: No such file or directory\n");
}

// Any name that the file system takes works as an output: the temporary name is shortened.
TEST_F(CliTest, AnOutputNameAsLongAsTheFileSystemTakesWorks) {
  write("in.txt", "x\n");
  // With ".EXE" added the name has exactly NAME_MAX bytes, on Linux 251 + 4 = 255. A temporary
  // name made by adding a prefix and a suffix to the full name would be too long to create.
  const std::string longest(NAME_MAX - 4, 'n');
  const Run r = run(run_pack, {path("in.txt"), "-o", path(longest + ".EXE")});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", longest + ".EXE"}));
}

TEST_F(CliTest, PackFromStandardInputIsTitledWithTheOutputName) {
  const Run r = run(run_pack, {"-", "-o", path("GUIDE.EXE")}, "hello\n");
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Input from "-" has no file name, so the title comes from the output: nine characters, starting
  // at (80 - 9) / 2 = 35.
  EXPECT_EQ(read("GUIDE.EXE"), packaged("hello\r\n", row_with("GUIDE.EXE", 35)));

  // Standard input to standard output: no name to take, so no title.
  const Run piped = run(run_pack, {"-", "-o", "-"}, "hello\n");
  EXPECT_EQ(piped.code, kExitOk) << piped.err;
  EXPECT_EQ(piped.out, packaged("hello\r\n", {}));
  EXPECT_EQ(files(), std::vector<std::string>{"GUIDE.EXE"});
}

TEST_F(CliTest, PackRefusesBadInputsAndLeavesTheOldOutputAlone) {
  // A text that pack must refuse, with the options that go with it.
  struct Case {
    std::string input;
    std::vector<std::string> extra;
    std::string message;  // after the input's path
  };
  // Positions are line and column counted from 1, in characters rather than bytes: in the text of
  // a euro sign, a blank and an r with caron, the last is at 1:3 although five bytes of UTF-8 end
  // with it. The size case adds up as 73067 - 64766 = 8301 bytes too many. Where a refusal takes
  // several lines, the message repeats the path for the later ones.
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
    // The default output name for in.txt, filled with known bytes before each case to show that a
    // refusal does not touch it.
    write("in.EXE", "old");
    std::vector<std::string> args{path("in.txt")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Run r = run(run_pack, args);
    EXPECT_EQ(r.code, kExitError);
    EXPECT_EQ(r.err, path("in.txt") + c.message + "\n");
    EXPECT_EQ(read("in.EXE"), "old");
    EXPECT_EQ(files(), (std::vector<std::string>{"in.EXE", "in.txt"}));
  }
}

TEST_F(CliTest, CommandsExplainUsageErrors) {
  write("in.txt", "x\n");
  write("in.EXE", packaged("x\r\n", {}));
  // A command line and the exact message it must give; the exit code is kExitError throughout and
  // standard output stays empty.
  struct Case {
    CommandMain command;
    std::vector<std::string> args;
    std::string err;
  };
  // Errors in the command line end with this hint, while errors about a file start with the file's
  // path and have no hint.
  const std::string pack_hint = "\nTry 'selfview pack --help'.\n";
  const std::string unpack_hint = "\nTry 'selfview unpack --help'.\n";
  // The operand "a" is not created by the test, yet those cases complain about the options, so the
  // command line is checked completely before any input is opened.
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
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // None of the failing commands created an output, not even those that named a usable one such as
  // d.EXE.
  EXPECT_EQ(files(), (std::vector<std::string>{"in.EXE", "in.txt"}));
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  // Help is an answer and not an error: exit 0 and nothing on standard error, even though no input
  // file is given.
  for (const CommandMain command : {run_pack, run_unpack, run_check}) {
    const Run r = run(command, {"--help"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_TRUE(r.out.starts_with("Usage: selfview "));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliTest, UnpackGivesTheTextBackAsStoredOrAsUtf8) {
  const std::string text =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 ~1fBox~07 ~#1\n\nend \xE2\x99\xAB\f\n";
  write("doc.txt", text);
  ASSERT_EQ(run(run_pack, {path("doc.txt"), "--title", "\xC3\xA9t\xC3\xA9"}).code, kExitOk);

  const Run raw = run(run_unpack, {path("doc.EXE")});
  EXPECT_EQ(raw.code, kExitOk);
  // Unpacking without options gives the stored bytes: code page 437, CR LF line ends, and the
  // markup that starts with "~" unchanged. The note sign is stored as 0x0E, and the form feed
  // stays 0x0C.
  EXPECT_EQ(raw.out, "\xC9\xCD\xBB ~1fBox~07 ~#1\r\n\r\nend \x0E\x0C\r\n");
  const Run utf8 = run(run_unpack, {"--utf8", path("doc.EXE")});
  // Cuts the last two bytes, form feed and LF, and puts the female sign in their place, since that
  // is the glyph of code 0x0C. Line ends are plain LF in this form.
  EXPECT_EQ(utf8.out, text.substr(0, text.size() - 2) + "\xE2\x99\x80\n");  // the form feed's glyph
  EXPECT_EQ(run(run_unpack, {path("doc.EXE"), "--title"}).out, "\x82t\x82\r\n");
  EXPECT_EQ(run(run_unpack, {path("doc.EXE"), "--title", "--utf8"}).out, "\xC3\xA9t\xC3\xA9\n");
  write("untitled.EXE", packaged("x\r\n", {}));
  // A document without a title still gives a line, an empty one.
  EXPECT_EQ(run(run_unpack, {path("untitled.EXE"), "--title"}).out, "\r\n");

  // What --utf8 writes packs back to the same document.
  EXPECT_EQ(run(run_unpack, {"--utf8", path("doc.EXE"), "-o", path("again.txt")}).code, kExitOk);
  ASSERT_EQ(
      run(run_pack, {path("again.txt"), "--title", "\xC3\xA9t\xC3\xA9", "-o", path("again.EXE")})
          .code,
      kExitOk);
  // The round trip holds although the UTF-8 text differs from the original input: the female sign
  // is packed to 0x0C again, the same byte as the form feed was.
  EXPECT_EQ(read("again.EXE"), read("doc.EXE"));
}

TEST_F(CliTest, UnpackRefusesADamagedDocumentNamingTheField) {
  std::string file = packaged("x\r\n", {});
  // The field is two bytes at 0x14, low byte first. The sound value 0x0100 is stored as 00 01, so
  // clearing the byte at 0x15 makes it 0x0000.
  file[0x15] = 0;  // e_ip
  write("bad.EXE", file);
  const Run r = run(run_unpack, {path("bad.EXE"), "-o", path("out.txt")});
  EXPECT_EQ(r.code, kExitError);
  EXPECT_EQ(r.err, path("bad.EXE") +
                       ": error: not a sound packaged document: e_ip (file offset "
                       "0x14) is 0x0000, but a packaged document of this size needs 0x0100 there; "
                       "pack its text again to make a sound one\n");
  // The document is checked before the output is opened, so out.txt was not created.
  EXPECT_EQ(files(), std::vector<std::string>{"bad.EXE"});
}

TEST_F(CliTest, PackSplitsATextTooLargeIntoDocumentsThatEachLoad) {
  // One line more than an image holds (see
  // ImportText.LargestTextThatFitsAndTheSmallestThatDoesNot), and a bookmark in each part.
  std::string text = "~#1x\n";
  // Counting starts at 1 because the bookmark line above is the first: that makes 12,340 lines, as
  // many as fit.
  for (int i = 1; i < 12340; ++i)
    text += "x\n";
  text += "~#1\n";
  write("big.txt", text);
  const Run refused = run(run_pack, {path("big.txt")});
  EXPECT_EQ(refused.code, kExitError);

  // The number goes before the extension. Without -o the parts take the input's name with .EXE,
  // and with -o they keep the given extension as written, here in small letters. Options may come
  // before or after the input.
  for (const auto& [args, first, second] :
       {std::tuple{std::vector<std::string>{path("big.txt"), "--split"}, "big-1.EXE", "big-2.EXE"},
        std::tuple{std::vector<std::string>{"--split", path("big.txt"), "-o", path("book.exe")},
                   "book-1.exe", "book-2.exe"}}) {
    const Run r = run(run_pack, args);
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.err, path("big.txt") + ": note: the text is written as 2 packaged documents, " +
                         path(first) + " to " + path(second) + "\n");
    // Collects the stored text of the parts in order; it must equal the whole, so no line is lost,
    // doubled or cut at the boundary.
    std::string together;
    for (const auto& [part, title] :
         {std::pair{first, "big.txt (1 of 2)"}, std::pair{second, "big.txt (2 of 2)"}}) {
      SCOPED_TRACE(part);
      const Run stored = run(run_unpack, {path(part)});
      ASSERT_EQ(stored.code, kExitOk) << stored.err;
      together += stored.out;
      EXPECT_EQ(run(run_unpack, {path(part), "--title"}).out, std::string(title) + "\r\n");
      const Run report = run(run_check, {path(part)});
      EXPECT_NE(report.out.find(":1:1: note: bookmark 1 (F1)\n"), std::string::npos) << report.out;
    }
    std::string stored_text;
    for (const char c : text)
      stored_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(together, stored_text);
  }
  // The second part holds nothing but the one line that did not fit.
  EXPECT_EQ(run(run_unpack, {path("big-2.EXE")}).out, "~#1\r\n");

  // No part is written over the input.
  write("big-2.txt", text);
  // The output name big.txt gives the parts big-1.txt and big-2.txt, and the second is the input.
  // The given output name differs from the input, so the check has to look at the names of the
  // parts.
  const Run own = run(run_pack, {path("big-2.txt"), "--split", "-o", path("big.txt")});
  EXPECT_EQ(own.code, kExitError);
  EXPECT_EQ(own.err, path("big-2.txt") +
                         ": error: this part's name is the input file itself; choose another "
                         "output name with -o\n");
  EXPECT_EQ(read("big-2.txt"), text);

  // A text that fits is written as one document, as without --split.
  write("small.txt", "x\n");
  EXPECT_EQ(run(run_pack, {path("small.txt"), "--split"}).code, kExitOk);
  // The output is small.EXE without a number, and the title has no "(1 of 1)".
  EXPECT_EQ(read("small.EXE"), packaged("x\r\n", row_with("small.txt", 35)));
}

TEST_F(CliTest, CommandsSayWhatAFileIs) {
  write("doc.EXE", packaged("x\r\n", {}));
  std::string damaged = packaged("x\r\n", {});
  damaged[0x15] = 0;  // e_ip: still a packaged document by its banner
  write("damaged.EXE", damaged);
  // The explicit length of 10 keeps the NUL bytes of the literal; without it the string would end
  // at the first one.
  write("program.exe", std::string("MZ\x90\0\x03\0\0\0\x04\0", 10) + std::string(200, '\0'));
  // Begins with the same two letters as a program, which must not be enough to take a text for
  // one.
  write("mz.txt", "MZ is how a DOS program starts.\n");
  // UTF-16 with a byte order mark, low byte first: two bytes for the mark and six for "ok" and LF.
  // It is accepted without --from.
  write("utf16.txt", std::string("\xFF\xFEo\0k\0\n\0", 8));
  const std::string program = ": error: this is an MS-DOS or Windows program, not ";
  struct Case {
    CommandMain command;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // The damaged document is told apart by command: pack calls it a packaged document, as its kind
  // is still clear, while check reports the bad field. With --text even a sound document is read
  // as text, and fails at its first byte that is not UTF-8.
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
    SCOPED_TRACE(c.args[0]);
    const Run r = run(c.command, c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
  // Uses mz.EXE, which a pack case in the loop above has made, so this line has to come after the
  // loop.
  EXPECT_EQ(run(run_unpack, {path("mz.EXE")}).out, "MZ is how a DOS program starts.\r\n");
  // The summary of check goes to standard output, which is why the loop above expects an empty
  // error stream for it.
  EXPECT_EQ(run(run_check, {path("utf16.txt")}).out,
            path("utf16.txt") + ": 1 line, 0 warnings, 0 bookmarks\n");
}

TEST_F(CliTest, LoadDocumentPacksAPlainTextAsPackWould) {
  write("notes.txt", "hi\n");
  ASSERT_EQ(run(run_pack, {path("notes.txt")}).code, kExitOk);
  // Both inputs are named files, so the stream stands empty.
  std::istringstream no_input;
  const LoadedDocument from_text = load_document(path("notes.txt"), no_input);
  const LoadedDocument from_file = load_document(path("notes.EXE"), no_input);
  ASSERT_TRUE(from_text.errors.empty());
  ASSERT_TRUE(from_file.errors.empty());
  EXPECT_FALSE(from_text.packaged);
  EXPECT_TRUE(from_file.packaged);
  const std::string file = read("notes.EXE");
  // The document image starts 64 bytes into the packaged file; what load_document returns is the
  // part after that. Equality also covers the title row, so the text must have been titled with
  // its file name, as pack does.
  EXPECT_EQ(from_text.images,
            (std::vector<std::vector<std::uint8_t>>{{file.begin() + 64, file.end()}}));
  EXPECT_EQ(from_file.images, from_text.images);
}

}  // namespace
}  // namespace selfview::cli
