/*
 * Exercises PosixDosServices against real files, named pipes, child processes and a shell script
 * that plays lp, rather than against mocks. Most tests drive the create, open, write and close
 * sequence through write_as_viewer, then compare what reached the disk, what the script recorded,
 * or the text of write_report. The environment has to be set before a create or open, since PATH
 * and the SELFVIEW variables are looked up at that moment. An output shows up in writes() only
 * after its close or its failed open, so reports are checked last.
 */
#include "posix/posix_dos_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/memory_console.h"
#include "posix/temporary_folder.h"

namespace selfview {
namespace {

namespace fs = std::filesystem;

// The span borrows the characters of s, so the string behind it must outlive the call it is passed
// to.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A file that does not exist reads as an empty string, not as an error. The printer cases rely on
// this when lp was never started.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is closed at the end of the statement, so a script written here can be run
// straight away. Rewriting an existing file keeps its permission bits, which lets tests replace lp
// without making it executable again.
void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs each test in a fresh folder that is the current one, with a stand-in print spooler `lp`
// first on PATH that records its arguments and its input. The environment and the folder are
// put back afterwards.
class PosixDos : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::create_directory(root_ / "work");
    fs::create_directory(root_ / "bin");
    fs::current_path(root_ / "work");
    const fs::path lp = root_ / "bin" / "lp";
    // With no arguments the loop prints nothing and only "job" is recorded. The cat ends when
    // close_file closes the socket, so once the script has exited both record files are complete.
    // The last echo goes to the /dev/null that start_spooler sets up.
    write_text(lp, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " +
                       (root_ / "lp-args").string() + "\necho job >> " +
                       (root_ / "lp-args").string() + "\ncat >> " + (root_ / "lp-input").string() +
                       "\necho 'request id is lp-1'\n");
    fs::permissions(lp, fs::perms::owner_all);
    save("PATH");
    save("SELFVIEW_LPT1");
    save("SELFVIEW_LPT2");
    // The system folders stay on PATH because the script itself needs cat.
    setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("SELFVIEW_LPT1");
    unsetenv("SELFVIEW_LPT2");
    // A fixed umask makes the mode of new files predictable, whatever the caller's umask was.
    old_umask_ = umask(022);
  }

  // Runs before the fixture's members are destroyed, so the process has left root_/work by the
  // time root_ goes.
  void TearDown() override {
    umask(old_umask_);
    for (const auto& [variable, value] : saved_) {
      if (value) {
        setenv(variable.c_str(), value->c_str(), 1);
      } else {
        unsetenv(variable.c_str());
      }
    }
    fs::current_path(old_cwd_);
  }

  // Copies the value, because a later setenv may invalidate the pointer getenv returned. A
  // variable that was unset is kept as nullopt, so TearDown can unset it again instead of leaving
  // it empty.
  void save(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    saved_.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
  }

  // Creates (or, failing that, opens with mode 2) and writes the text, as the write command does.
  bool write_as_viewer(PosixDosServices& dos, std::string_view name, std::string_view text) {
    auto handle = dos.create_file(name);
    if (!handle) handle = dos.open_file(name, 2);
    if (!handle) return false;
    // A short write fails the test here, so tests that expect one call create_file and write_file
    // themselves.
    EXPECT_EQ(dos.write_file(*handle, bytes_of(text)), text.size());
    dos.close_file(*handle);
    return true;
  }

  std::string spooler_args() { return read_file(root_ / "lp-args"); }
  std::string spooler_input() { return read_file(root_ / "lp-input"); }

  const testing::TemporaryFolder root_{"selfview-dos"};
  fs::path old_cwd_;
  mode_t old_umask_ = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  MemoryConsole console_;
};

// 26 bytes, with CR LF pairs and a form feed, so that any translation of line ends or control
// characters would show in the comparisons.
const std::string kText = "~1FTitle\r\n\x0C page two ~#1\r\n";

TEST_F(PosixDos, CreateMakesOrEmptiesAFileInTheCurrentFolder) {
  PosixDosServices dos(console_);
  // Longer than kText, so a create that failed to empty the file would leave a tail of z's.
  write_text("old.txt", std::string(100, 'z'));
  ASSERT_TRUE(write_as_viewer(dos, "new.txt", kText));
  ASSERT_TRUE(write_as_viewer(dos, "old.txt", kText));
  EXPECT_EQ(read_file("new.txt"), kText);
  EXPECT_EQ(read_file("old.txt"), kText);
  // 0666 less the umask 022 is 0644.
  EXPECT_EQ(fs::status("new.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

TEST_F(PosixDos, OpenForReadingAndWritingKeepsTheTail) {
  PosixDosServices dos(console_);
  write_text("old.txt", std::string(100, 'z'));
  const auto handle = dos.open_file("old.txt", 2);
  ASSERT_TRUE(handle);
  EXPECT_EQ(*handle, 5);
  EXPECT_EQ(dos.write_file(*handle, bytes_of(kText)), kText.size());
  dos.close_file(*handle);
  // The 26 bytes of kText replace the first 26 z's and the other 74 stay.
  EXPECT_EQ(read_file("old.txt"), kText + std::string(100 - kText.size(), 'z'));
  EXPECT_FALSE(dos.open_file("missing.txt", 2));
  // Mode 3 is refused by open_file before any path is opened, although the file exists.
  EXPECT_FALSE(dos.open_file("old.txt", 3));
}

TEST_F(PosixDos, ANameIsUsedAsItStandsAndNeverByAShell) {
  PosixDosServices dos(console_);
  // Had a shell seen this name, the semicolon, the $() or the backticks would have run commands,
  // and a touch would have left a file behind.
  const std::string name = "a b;touch pwned $(touch pwned2) `x` *";
  ASSERT_TRUE(write_as_viewer(dos, name, kText));
  EXPECT_EQ(read_file(name), kText);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  fs::create_directory("sub");
  ASSERT_TRUE(write_as_viewer(dos, "sub/inner.txt", kText));
  EXPECT_EQ(read_file("sub/inner.txt"), kText);
}

TEST_F(PosixDos, NamesThatCanBeNeitherCreatedNorOpenedFail) {
  PosixDosServices dos(console_);
  fs::create_directory("folder");
  // The explicit length 3 keeps the NUL inside the last name; built from the literal alone it
  // would end after "a".
  const std::string names[] = {"", "folder", "missing/x.txt", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    EXPECT_FALSE(write_as_viewer(dos, name, kText));
  }
  // Passing the name on as a C string would have cut it at the NUL and created "a"; open_path
  // refuses it first.
  EXPECT_FALSE(fs::exists("a"));
}

TEST_F(PosixDos, PrinterNamesGoToTheSpoolerAndNulDiscards) {
  struct Case {
    const char* name;
    const char* lpt1;  // SELFVIEW_LPT1, or null
    const char* lpt2;
    bool written;
    std::string args;  // the arguments after the program name, one a line, then "job"
  };
  // An empty variable counts as unset: PRN then prints on the default destination, while LPT2 is
  // refused. The "-office" case shows that a destination starting with a dash stays an argument of
  // its own after -d.
  const Case cases[] = {
      {"LPT1", nullptr, nullptr, true, "job\n"},
      {"lpt1:", nullptr, nullptr, true, "job\n"},
      {"PRN", nullptr, nullptr, true, "job\n"},
      {"prn:", "", nullptr, true, "job\n"},
      {"Lpt1", "desk jet", nullptr, true, "-d\ndesk jet\njob\n"},
      {"LPT2", nullptr, "-office", true, "-d\n-office\njob\n"},
      {"lpt2:", nullptr, nullptr, false, ""},
      {"LPT2", nullptr, "", false, ""},
      {"NUL", nullptr, nullptr, true, ""},
      {"nul:", nullptr, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"");
    // The script appends to its record files, so what the case before left must go first.
    fs::remove(root_ / "lp-args");
    fs::remove(root_ / "lp-input");
    c.lpt1 ? setenv("SELFVIEW_LPT1", c.lpt1, 1) : unsetenv("SELFVIEW_LPT1");
    c.lpt2 ? setenv("SELFVIEW_LPT2", c.lpt2, 1) : unsetenv("SELFVIEW_LPT2");
    PosixDosServices dos(console_);
    EXPECT_EQ(write_as_viewer(dos, c.name, kText), c.written);
    // Can be read at once, because close_file waited for lp to exit.
    EXPECT_EQ(spooler_args(), c.args);
    EXPECT_EQ(spooler_input(), c.args.empty() ? "" : kText);
    EXPECT_TRUE(fs::is_empty(fs::current_path()));  // no file named after the device
  }
}

TEST_F(PosixDos, WithoutASpoolerPrintingFailsLikeARefusedName) {
  // The work folder is empty, so no lp can be found. NUL still opens, as it needs no spooler.
  setenv("PATH", (root_ / "work").c_str(), 1);
  PosixDosServices dos(console_);
  EXPECT_FALSE(dos.create_file("LPT1"));
  EXPECT_FALSE(dos.open_file("LPT1", 2));
  EXPECT_TRUE(write_as_viewer(dos, "NUL", kText));
}

TEST_F(PosixDos, ASpoolerThatStopsReadingMakesTheWriteShortNotFatal) {
  write_text(root_ / "bin" / "lp", "#!/bin/sh\nexit 1\n");
  PosixDosServices dos(console_);
  const auto handle = dos.create_file("LPT1");
  ASSERT_TRUE(handle);
  // Far more than a socket buffer holds, so the writes reach the spooler's closed end.
  const std::string chunk(60000, 'x');
  bool short_write = false;
  // The first chunks may fit in the socket buffer before the script exits, hence the loop. A chunk
  // has to stay below 65536 bytes, since write_file returns its count in 16 bits.
  for (int i = 0; i < 100 && !short_write; ++i) {
    short_write = dos.write_file(*handle, bytes_of(chunk)) < chunk.size();
  }
  EXPECT_TRUE(short_write);
  dos.close_file(*handle);
}

// A spooler that never ends holds the close no longer than a signal, or a few seconds, allow.
TEST_F(PosixDos, AWaitOnTheSpoolerEndsOnASignalOrAfterAFewSeconds) {
  // exec keeps the process id, so the number written to lp-pid is that of the sleep itself. It
  // never reads its input, but 26 bytes fit in the socket buffer and the write still succeeds.
  write_text(root_ / "bin" / "lp",
             "#!/bin/sh\necho $$ > " + (root_ / "lp-pid").string() + "\nexec sleep 600\n");
  const auto stop_spooler = [&] {
    std::ifstream pid_file(root_ / "lp-pid");
    pid_t pid = 0;
    // A pid of 0 would make kill signal the test's own process group.
    if (pid_file >> pid && pid > 0) ::kill(pid, SIGKILL);
  };
  struct Stopped {};
  int waits = 0;
  {
    PosixDosServices dos(console_, PosixDosServices::Waiting::allowed, [&] {
      // wait_for_spooler calls this once per turn, about 10 ms apart, so the third call comes long
      // before the 5 second deadline.
      if (++waits == 3) throw Stopped{};
    });
    const auto handle = dos.create_file("LPT1");
    ASSERT_TRUE(handle);
    EXPECT_EQ(dos.write_file(*handle, bytes_of(kText)), kText.size());
    EXPECT_THROW(dos.close_file(*handle), Stopped);
  }
  stop_spooler();

  PosixDosServices dos(console_);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(write_as_viewer(dos, "LPT1", kText));
  // The close gives up after 5 seconds; the wide bound leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  stop_spooler();
  ASSERT_EQ(dos.writes().size(), 1u);
  // All 26 bytes were handed over, so the report takes its "but" form instead of "26 of 26".
  EXPECT_EQ(write_report(dos.writes(), "doc.EXE", false),
            "doc.EXE: T to LPT1: wrote 26 bytes, but the print spooler lp had not finished "
            "after 5 seconds; it was left to go on\n");
}

// A pipe without a reader fails at once; one whose reader stops taking the text is given up on
// after a few seconds.
TEST_F(PosixDos, APipeWithoutAReaderFailsAndAStalledOneIsGivenUpOn) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  PosixDosServices dos(console_);
  EXPECT_FALSE(write_as_viewer(dos, "pipe", kText));

  // Without O_NONBLOCK this open would wait for a writer that only comes later in the same thread.
  const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The kernel may round the size up, so the test goes by the size returned. With 4096, the text
  // is 4196 bytes: 4096 fill the pipe and the last 100 are never taken.
  const int page = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(page, 0);
  const std::string text(static_cast<std::size_t>(page) + 100, 'x');
  const auto handle = dos.create_file("pipe");
  ASSERT_TRUE(handle);
  EXPECT_EQ(dos.write_file(*handle, bytes_of(text)), page);
  dos.close_file(*handle);
  ::close(reader);
  EXPECT_EQ(write_report(dos.writes(), "doc.EXE", true),
            "doc.EXE: T to pipe: cannot create or open it: no process reads from it\n"
            "doc.EXE: T to pipe: wrote " +
                std::to_string(page) + " of " + std::to_string(text.size()) +
                " bytes: its reader took nothing more for 5 seconds\n");
}

// A reader that leaves, or the file-size limit, ends the write with a report, not the viewer:
// in a child with SIGPIPE and SIGXFSZ at their defaults (a test runner may have them ignored).
TEST_F(PosixDos, AReaderThatLeavesOrTheFileSizeLimitFailsTheWriteNotTheViewer) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    PosixDosServices dos(console_);
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    // Needs the reader to be open already, or the create would fail; the reader is closed before
    // the write so that the write meets a broken pipe.
    const auto piped = dos.create_file("pipe");
    ::close(reader);
    if (piped) {
      dos.write_file(*piped, bytes_of(kText));
      dos.close_file(*piped);
    }
    constexpr rlim_t kLimit = 8;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered, so it can be raised again. That has to happen before the
    // report is written, as it is longer than 8 bytes.
    const rlimit found = limit;
    limit.rlim_cur = kLimit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (const auto file = dos.create_file("big.txt")) {
      dos.write_file(*file, bytes_of("0123456789"));
      dos.close_file(*file);
    }
    ::setrlimit(RLIMIT_FSIZE, &found);
    // The child's results reach the parent through this file, and _exit then keeps the child from
    // running the rest of the test program.
    write_text("report", write_report(dos.writes(), "doc.EXE", true));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A signal that ended the child during a write would show here, before the report is compared.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(read_file("report"),
            "doc.EXE: T to pipe: wrote 0 of " + std::to_string(kText.size()) +
                " bytes: Broken pipe\n"
                "doc.EXE: T to big.txt: wrote 8 of 10 bytes: File too large\n");
}

TEST_F(PosixDos, DisplayStringIsTeletypeOutputUpToTheDollar) {
  PosixDosServices dos(console_);
  console_.set_cursor({5, 3});
  dos.display_string(bytes_of("ab\r\ncd$ef"));
  // Five empty rows, two rows of text and 18 more empty rows make up the 25 of the screen. The
  // "ef" after the dollar must not appear.
  EXPECT_EQ(screen_text(console_.screen()),
            std::string(5, '\n') + "   ab\ncd\n" + std::string(18, '\n'));
  EXPECT_EQ(console_.screen().cursor(), (Cursor{6, 2}));
}

}  // namespace
}  // namespace selfview
