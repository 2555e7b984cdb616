// How every command writes its output: through links and into pipes, never over its input,
// whole or not at all when a signal, a limit or a stalled reader intervenes.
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
#include <string>

#include "cli/cli_test_support.h"
#include "cli/file_io.h"
#include "cli/html.h"
#include "cli/pack.h"
#include "cli/unpack.h"
#include "cli/view.h"

namespace selfview::cli {
namespace {

namespace fs = std::filesystem;

TEST_F(CliTest, OutputReplacesAFileButWritesThroughLinksAndIntoPipes) {
  // A replaced file keeps its permissions.
  write("doc.exe", "old");
  ASSERT_EQ(::chmod(path("doc.exe").c_str(), 0751), 0);
  EXPECT_EQ(write_file_atomically(path("doc.exe"), bytes("new")), std::nullopt);
  EXPECT_EQ(read("doc.exe"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path("doc.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);

  // A link stays a link, and the file it names gets the bytes.
  fs::create_symlink("doc.exe", path("link.exe"));
  EXPECT_EQ(write_file_atomically(path("link.exe"), bytes("linked")), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(path("link.exe")));
  EXPECT_EQ(read("doc.exe"), "linked");

  // A pipe (as a device would) takes the bytes and stays a pipe: nothing is renamed over it.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(write_file_atomically(path("pipe"), bytes("piped")), std::nullopt);
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  ::close(reader);
  EXPECT_EQ(std::string(got), "piped");
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  EXPECT_EQ(files(), (std::vector<std::string>{"doc.exe", "link.exe", "pipe"}));
}

TEST_F(CliTest, OutputMakesTheFileThatADanglingLinkNamesAndRefusesALoop) {
  fs::create_symlink("made.exe", path("dangling.exe"));
  EXPECT_EQ(write_file_atomically(path("dangling.exe"), bytes("new")), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(path("dangling.exe")));
  EXPECT_EQ(read("made.exe"), "new");

  // A chain through another folder: the last link's target is relative to its own folder.
  fs::create_directory(path("sub"));
  fs::create_symlink("../final.exe", path("sub/hop.exe"));
  fs::create_symlink("sub/hop.exe", path("chain.exe"));
  EXPECT_EQ(write_file_atomically(path("chain.exe"), bytes("far")), std::nullopt);
  EXPECT_EQ(read("final.exe"), "far");

  fs::create_symlink("loop-b", path("loop-a"));
  fs::create_symlink("loop-a", path("loop-b"));
  EXPECT_EQ(write_file_atomically(path("loop-a"), bytes("x")),
            "it is a symbolic link that loops (or a chain of more than 40 links); point it at "
            "a file");
  EXPECT_TRUE(fs::is_symlink(path("loop-a")));
  EXPECT_EQ(files(), (std::vector<std::string>{"chain.exe", "dangling.exe", "final.exe", "loop-a",
                                               "loop-b", "made.exe", "sub"}));
}

TEST_F(CliTest, OutputToAPipeThatNoProcessReadsFailsAtOnce) {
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
    if (standard_fd < 0) return;
    const int fd = ::open(path.c_str(), flags);
    EXPECT_GE(fd, 0);
    ::dup2(fd, standard_fd_);
    ::close(fd);
  }
  ~Redirected() {
    if (standard_fd_ < 0) return;
    ::dup2(saved_, standard_fd_);
    ::close(saved_);
  }
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int standard_fd_;
  int saved_;
};

// No command writes over its input, however the two are named: the same name, another link
// to the file, standard input or output redirected to it, or /dev/stdin. Each refuses with exit
// 2 before it writes anything, and the file stays as it was.
TEST_F(CliTest, NoCommandWritesOverItsInputByAnyPath) {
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
      const std::string before = c.run == run_pack ? "notes\n" : packaged("x\r\n", {});
      write("F", before);
      fs::remove(path("hard"));
      fs::remove(path("soft"));
      fs::create_hard_link(path("F"), path("hard"));
      fs::create_symlink("F", path("soft"));
      std::vector<std::string> args = c.options;
      args.push_back(w.input);
      // Where the output is always standard output, naming F means appending to it.
      const bool to_stdout = *c.output_option == '\0' || w.output == "-";
      if (*c.output_option != '\0') {
        args.push_back(c.output_option);
        args.push_back(w.output);
      }
      // Standard output appends to the output named (to F for "-") where it is the output.
      const bool stdout_redirected = to_stdout;
      const std::string appended = w.output == "-" ? path("F") : w.output;
      Run r{};
      {
        const Redirected in(w.redirected == STDIN_FILENO ? STDIN_FILENO : -1, path("F"), O_RDONLY);
        const Redirected out(stdout_redirected ? STDOUT_FILENO : -1, appended, O_WRONLY | O_APPEND);
        r = run(c.run, args, w.input == "-" ? before : "");
      }
      EXPECT_EQ(r.code, kExitError);
      EXPECT_EQ(r.err,
                (to_stdout ? std::string("<stdout>") : w.output) + ": error: " + c.message + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(read("F"), before);
    }
  }
}

// A signal that ends pack while it writes takes the temporary file with it and leaves the old
// target as it was. The write is made long (a large output on a slow fsync) so that the signal
// surely lands inside it.
TEST_F(CliTest, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  const std::vector<std::uint8_t> large(64u << 20, 'x');
  for (const int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal_number));
    write("target.EXE", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write_file_atomically(path("target.EXE"), large);
      ::_exit(0);
    }
    const std::string temporary = path(".target.EXE.tmp-" + std::to_string(child) + "-0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(temporary) && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(fs::exists(temporary)) << "the child never began its write";
    ::kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before the signal came";
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(read("target.EXE"), "old");
    EXPECT_EQ(files(), std::vector<std::string>{"target.EXE"});
  }
}

// Runs body in a child process with SIGPIPE and SIGXFSZ at their defaults (a test runner may
// have them ignored) and returns its wait status.
template <typename Body>
int in_child(Body body) {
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
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "a line of the text\n";
  write("L.txt", text);
  write("target.EXE", "old");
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
  const auto limited = [&](const std::vector<std::string>& args) {
    const int status = in_child([&] {
      const rlimit limit{kLimit, kLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const Run r = run(args[0] == "pack" ? run_pack : run_view, {args.begin() + 1, args.end()});
      std::ofstream(path("result")) << r.code << "\n" << r.err;
      ::_exit(0);
    });
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return read("result");
  };
  EXPECT_EQ(limited({"pack", path("L.txt"), "-o", path("target.EXE")}),
            "2\n" + path("target.EXE") + ": error: cannot write: wrote 8192 of " + size +
                " bytes: File too large\n");
  EXPECT_EQ(read("target.EXE"), "old");
  write("L.EXE", document);
  std::string keys = "t";
  for (const char c : path("out.txt"))
    keys += std::string(" ") + c;
  EXPECT_EQ(limited({"view", path("L.EXE"), "--keys", keys + " Enter", "--dump"}),
            "0\n" + path("L.EXE") + ": T to " + path("out.txt") + ": wrote 8192 of " +
                std::to_string(text.size() + 2000) + " bytes: File too large\n");
  for (const char* made : {"result", "out.txt", "L.EXE"})
    fs::remove(path(made));

  // A reader that takes 100 bytes from a pipe made small, and leaves.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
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
  while (got < sizeof taken) {
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10'000), 1);
    const ssize_t n = ::read(reader, taken + got, sizeof taken - got);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  ::close(reader);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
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
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += "x\n";
  write("P.txt", text);
  const auto old_set = [&](int parts) {
    for (int k = 1; k <= parts; ++k)
      write("P-" + std::to_string(k) + ".EXE", "old part " + std::to_string(k));
  };
  old_set(3);
  fs::remove(path("P-3.EXE"));
  fs::create_symlink("/dev/full", path("P-3.EXE"));
  const Run full = run(run_pack, {path("P.txt"), "--split"});
  EXPECT_EQ(full.code, kExitError);
  EXPECT_THAT(full.err, ::testing::MatchesRegex(path("P-3.EXE") + ": error: cannot write: wrote 0 "
                                                                  "of [0-9]+ bytes: No space left "
                                                                  "on device\n"));
  EXPECT_EQ(read("P-1.EXE"), "old part 1");
  EXPECT_EQ(read("P-2.EXE"), "old part 2");
  EXPECT_EQ(files(), (std::vector<std::string>{"P-1.EXE", "P-2.EXE", "P-3.EXE", "P.txt"}));

  fs::remove(path("P-3.EXE"));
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
  constexpr uid_t kOtherUser = 4242;
  fs::create_directory(path("shared"));
  ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
  write("victim", "precious");
  write("in.txt", "x\n");
  fs::create_symlink(path("victim"), path("shared/report.EXE"));
  ASSERT_EQ(::lchown(path("shared/report.EXE").c_str(), kOtherUser, kOtherUser), 0);
  const Run planted = run(run_pack, {path("in.txt"), "-o", path("shared/report.EXE")});
  EXPECT_EQ(planted.code, kExitError);
  EXPECT_EQ(planted.err, path("shared/report.EXE") +
                             ": error: cannot write: it is a symbolic link that another user "
                             "(uid 4242) made in a folder that every user may write to, and the "
                             "system follows such a link for its owner and the folder's owner "
                             "only; remove it, or choose another name\n");
  EXPECT_EQ(read("victim"), "precious");
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", "shared", "victim"}));

  // The same link of the folder's owner is followed.
  ASSERT_EQ(::lchown(path("shared/report.EXE").c_str(), 0, 0), 0);
  EXPECT_EQ(run(run_pack, {path("in.txt"), "-o", path("shared/report.EXE")}).code, kExitOk);
  EXPECT_EQ(read("victim"), packaged("x\r\n", row_with("in.txt", 37)));
}

// A named pipe as input is read from the writer that comes; one that no process writes to is
// given up on after 5 seconds instead of being waited on for ever.
TEST_F(CliTest, AnInputPipeIsReadFromItsWriterAndGivenUpOnWithoutOne) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    std::ofstream(path("pipe")) << "hello\n";
    ::_exit(0);
  }
  const Run fed = run(run_pack, {path("pipe"), "-o", "-", "--title", ""});
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(fed.code, kExitOk) << fed.err;
  EXPECT_EQ(fed.out, packaged("hello\r\n", {}));

  const Run lonely = run(run_pack, {path("pipe"), "-o", path("out.EXE")});
  EXPECT_EQ(lonely.code, kExitError);
  EXPECT_EQ(lonely.err, path("pipe") +
                            ": error: cannot read: it is a pipe that no process wrote "
                            "to for 5 seconds\n");
  EXPECT_EQ(files(), std::vector<std::string>{"pipe"});
}

// A pipe whose reader stops taking the output is given up on after 5 seconds, as T does.
TEST_F(CliTest, AnOutputPipeWhoseReaderStallsIsGivenUpOn) {
  write("in.txt", std::string(20000, 'x') + "\n");
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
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
  const std::string odd = path("a\nb\x1B[2J.txt");
  const Run missing = run(run_pack, {odd});
  EXPECT_EQ(missing.code, kExitError);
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
  const std::string longest(NAME_MAX - 4, 'n');
  const Run r = run(run_pack, {path("in.txt"), "-o", path(longest + ".EXE")});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", longest + ".EXE"}));
}

// Standard output that cannot take what a command writes (a full disk) fails the command with
// the reason, however the command wrote it: its help, a report, a screen, a document's text. The
// program is run itself, since its main makes the standard streams.
TEST_F(CliTest, AStandardOutputThatCannotBeWrittenFailsTheCommandAndSaysSo) {
  write("small.txt", "text\n");
  ASSERT_EQ(run(run_pack, {path("small.txt")}).code, kExitOk);
  const std::string full = "<stdout>: error: cannot write: No space left on device\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--help"}, full},
      {{"check", path("small.txt")}, full},
      {{"view", path("small.txt"), "--dump"}, full},
      {{"unpack", path("small.EXE")},
       "<stdout>: error: cannot write: writing to standard output failed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int out = ::open("/dev/full", O_WRONLY);
      const int err = ::open(path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(SELFVIEW_PROGRAM)};
      for (const std::string& a : c.args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(SELFVIEW_PROGRAM, argv.data());
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitError);
    EXPECT_EQ(read("err"), c.err);
  }
}

}  // namespace
}  // namespace selfview::cli
