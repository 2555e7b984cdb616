// End-to-end tests of `selfview view` on a real terminal: tmux runs it in an 80 x 25 pane, the
// test types keys, and the pane (text and colours) must equal the screen that the same keys give
// on the in-memory console (--dump, --dump=ansi). So these tests check what the terminal layer
// adds (drawing, colours, key translation, raw mode, restoring the terminal), not the viewer's
// rules, which the core's own tests cover.
//
// Every wait is bounded, and every test ends by killing its own tmux server (a socket of its
// own, -L), so a fault fails the test instead of hanging it. Without tmux the tests are skipped.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace selfview {
namespace {

namespace fs = std::filesystem;

constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Runs a shell command; returns its standard output, and its exit status through status.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls until done() holds or the wait limit passes; returns whether it held.
bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

// Trailing blanks dropped from every line, so a pane and a dump compare as text.
std::string trimmed_lines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The colours of each cell of a screen written with SGR escape sequences, one line per row, as
// runs "fg/bg[/blink]*count". The state carries from one row to the next, as in tmux's capture.
std::string colour_runs(const std::string& text) {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  std::string out;
  std::string run_key;
  int run_length = 0;
  const auto end_run = [&] {
    if (run_length > 0) out += run_key + "*" + std::to_string(run_length) + " ";
    run_length = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      end_run();
      out += "\n";
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      const std::size_t m = text.find('m', i);
      std::vector<int> codes;
      std::istringstream params(text.substr(i + 2, m - i - 2));
      std::string p;
      while (std::getline(params, p, ';'))
        codes.push_back(p.empty() ? 0 : std::stoi(p));
      if (codes.empty()) codes.push_back(0);
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const int code = codes[k];
        if (code == 0) {
          foreground = background = -1;
          blink = false;
        } else if (code == 5) {
          blink = true;
        } else if (code == 25) {
          blink = false;
        } else if (code >= 30 && code <= 37) {
          foreground = code - 30;
        } else if (code >= 90 && code <= 97) {
          foreground = code - 90 + 8;
        } else if (code >= 40 && code <= 47) {
          background = code - 40;
        } else if (code >= 100 && code <= 107) {
          background = code - 100 + 8;
        } else if (code == 39) {
          foreground = -1;
        } else if (code == 49) {
          background = -1;
        } else if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
          (code == 38 ? foreground : background) = codes[k + 2];
          k += 2;
        }
      }
      i = m + 1;
      continue;
    }
    // One cell: one UTF-8 character.
    std::size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    const std::string key =
        std::to_string(foreground) + "/" + std::to_string(background) + (blink ? "/blink" : "");
    if (key != run_key) {
      end_run();
      run_key = key;
    }
    ++run_length;
    i += length;
  }
  end_run();
  return out;
}

// The tmux name of a key named as --keys names it; single characters are sent literally.
std::vector<std::string> tmux_key_args(const std::string& name) {
  if (name.size() == 1) return {"-l", name};
  struct Named {
    const char* ours;
    const char* theirs;
  };
  static constexpr Named kNames[] = {
      {"PgUp", "PPage"}, {"PgDn", "NPage"}, {"Esc", "Escape"},
      {"Ins", "IC"},     {"Del", "DC"},     {"Backspace", "BSpace"},
  };
  std::string prefix;
  std::string base = name;
  for (const auto& [ours, theirs] : {std::pair{"Shift+", "S-"}, {"Ctrl+", "C-"}, {"Alt+", "M-"}}) {
    if (base.rfind(ours, 0) == 0) {
      prefix = theirs;
      base = base.substr(std::string(ours).size());
    }
  }
  if (base.size() == 1) base[0] = static_cast<char>(std::tolower(base[0]));
  for (const Named& n : kNames) {
    if (base == n.ours) base = n.theirs;
  }
  return {prefix + base};
}

std::vector<std::string> split(const std::string& keys) {
  std::istringstream in(keys);
  std::vector<std::string> out;
  std::string k;
  while (in >> k)
    out.push_back(k);
  return out;
}

class ViewInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const std::string id = std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    socket_prefix_ = "selfview-test-" + id;
    dir_ = fs::temp_directory_path() / ("selfview-view-test-" + id);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dump");
    std::ofstream(dir_ / "doc.txt", std::ios::binary) << test_document();
    int status = 0;
    const std::string out = run(program() + " pack " + quoted((dir_ / "doc.txt").string()) +
                                    " -o " + quoted(doc()) + " --title 'Terminal test' 2>&1",
                                &status);
    ASSERT_EQ(status, 0) << out;
    source_ = quoted(doc());
  }

  void TearDown() override {
    stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Colour markup, box-drawing glyphs, a literal tilde, two bookmarks, a long line, and enough
  // lines to page through.
  static std::string test_document() {
    std::string text =
        "~1F╔══════════════════╗~07\n"
        "~1F║ Terminal test ~~ ║~07  ~4Ebright on red~07 ~8Cblinking~07 ~0Abright green\n"
        "~1F╚══════════════════╝~07\n";
    for (int i = 4; i <= 150; ++i) {
      text += "Line " + std::to_string(i);
      if (i == 40) text += " ~#1first bookmark";
      if (i == 97) text += " ~#2second bookmark ~3Fcyan";
      if (i == 12) text += " " + std::string(120, '-') + " far right";
      if (i % 10 == 0) text += " ~0Bcoloured~07";
      text += "\n";
    }
    return text;
  }

  static std::string program() { return quoted(SELFVIEW_PROGRAM); }
  std::string doc() const { return (dir_ / "doc.exe").string(); }
  std::string tmux() const { return "tmux -L " + quoted(socket_) + " -f /dev/null"; }

  // Starts command in a new pane of the given size, in the test's folder, on a tmux server of
  // its own: a server just killed may still be going away, so a socket is never used twice.
  void start(const std::string& command, int columns = 80, int rows = 25) {
    stop();
    socket_ = socket_prefix_ + "-" + std::to_string(++servers_);
    const std::string shell = "cd " + quoted(dir_.string()) +
                              " && export TERM=tmux-256color LC_ALL=C.UTF-8 && " + command +
                              "; sleep 600";
    int status = 0;
    run(tmux() + " new-session -d -s t -x " + std::to_string(columns) + " -y " +
            std::to_string(rows) + " " + quoted(shell),
        &status);
    ASSERT_EQ(status, 0);
    socket_path_ = run(tmux() + " display -p '#{socket_path}'");
    if (socket_path_.ends_with('\n')) socket_path_.pop_back();
  }

  std::string view_command() const { return program() + " view " + source_; }

  std::string capture(bool colours) const {
    return run(tmux() + " capture-pane -p -t t" + (colours ? " -e -N" : ""));
  }

  void press(const std::string& keys) const {
    for (const std::string& key : split(keys)) {
      std::string args;
      for (const std::string& a : tmux_key_args(key)) {
        args += ' ';
        args += quoted(a);
      }
      run(tmux() + " send-keys -t t" + args);
    }
  }

  // The screen that the keys give on the in-memory console, for the document that source_
  // names on view's command line.
  std::string dump(const std::string& keys, bool colours) const {
    // In a folder of its own, so that a T command in the keys writes nothing the test reads.
    return run("cd " + quoted((dir_ / "dump").string()) + " && " + program() + " view " + source_ +
               " --keys " + quoted(keys) + (colours ? " --dump=ansi" : " --dump"));
  }

  // Waits until the pane shows the text that the keys give on the in-memory console, then
  // compares the whole screen, text and colours.
  void expect_screen_of(const std::string& keys) const {
    const std::string text = trimmed_lines(dump(keys, false));
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    wait_until([&] { return trimmed_lines(capture(false)) == text; });
    EXPECT_EQ(trimmed_lines(capture(false)), text);
    EXPECT_EQ(colour_runs(capture(true)), colour_runs(dump(keys, true)));
  }

  // What the pane shows, trailing blank lines dropped.
  std::string pane_text() const {
    std::string text = trimmed_lines(capture(false));
    while (text.size() >= 2 && text.ends_with("\n\n"))
      text.pop_back();
    return text;
  }

  // Ends the tmux server and removes its socket, which tmux leaves behind.
  void stop() {
    if (!socket_.empty()) run(tmux() + " kill-server 2>/dev/null");
    if (!socket_path_.empty()) fs::remove(socket_path_);
    socket_.clear();
    socket_path_.clear();
  }

  std::string source_;  // the document as view's command line names it
  std::string socket_prefix_;
  std::string socket_;
  std::string socket_path_;
  int servers_ = 0;
  fs::path dir_;
};

TEST_F(ViewInTmux, ShowsWhatTheInMemoryConsoleShows) {
  struct Case {
    const char* what;
    const char* keys;
    const char* cursor = "79 24 visible";  // where draw_status leaves it
  };
  const Case cases[] = {
      {"the first screen", ""},
      {"paging to the end and back a line", "PgDn PgDn PgDn PgDn PgDn PgDn PgDn End Up"},
      {"a line at a time", "Down Down Down Up"},
      {"the end, pages back and the start", "End PgUp PgUp Home Down"},
      {"a find and find next, with Ctrl+C, Ctrl+S, Ctrl+Q as keys",
       "f l i n e Space 9 Enter c Ctrl+C Ctrl+S Ctrl+Q"},
      {"a go-to-line with editing", "N 1 2 x Backspace 0 Enter"},
      {"typing in the go-to-line prompt", "N 1 2", "21 24 visible"},
      {"the editing keys in a prompt", "N 1 2 3 Left Left Del Ins 9 Home 4 End Tab Enter"},
      {"a bookmark, and Shift, Ctrl and Alt with F1 ignored", "F2 Shift+F1 Ctrl+F1 Alt+F1"},
      {"shifting sideways", "Down Right Right Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(view_command());
    expect_screen_of("");
    press(c.keys);
    expect_screen_of(c.keys);
    EXPECT_EQ(
        run(tmux() + " display -p -t t '#{cursor_x} #{cursor_y} #{?cursor_flag,visible,hidden}'"),
        std::string(c.cursor) + "\n");
  }
}

TEST_F(ViewInTmux, ReadsTheDocumentFromStandardInputAndTheKeysFromTheTerminal) {
  source_ = "- < " + quoted((dir_ / "doc.txt").string());
  start("cat doc.txt | " + program() + " view -");
  expect_screen_of("");
  press("PgDn Down");
  expect_screen_of("PgDn Down");
}

TEST_F(ViewInTmux, WritesTheStoredTextWithT) {
  start(view_command());
  expect_screen_of("");
  press("T c o p y . t x t Enter");
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "copy.txt"); }));
  expect_screen_of("T c o p y . t x t Enter");
  EXPECT_EQ(read_file(dir_ / "copy.txt"), run(program() + " unpack " + quoted(doc())));
}

// Ctrl+PgDn and Ctrl+PgUp as the terminal sends them (tmux: xterm's ESC [ 6 ; 5 ~ and
// ESC [ 5 ; 5 ~) move through a series, each document shown from its start.
TEST_F(ViewInTmux, MovesThroughASeriesWithCtrlPgDnAndCtrlPgUp) {
  source_ = quoted(doc()) + " " + quoted((dir_ / "doc.txt").string());
  start(view_command());
  expect_screen_of("");
  std::string keys;
  for (const char* key : {"PgDn", "Ctrl+PgDn", "Down", "Ctrl+PgDn", "Ctrl+PgUp", "Ctrl+PgUp"}) {
    SCOPED_TRACE(key);
    press(key);
    keys += keys.empty() ? key : std::string(" ") + key;
    expect_screen_of(keys);
  }
}

// The viewer run so that the test can signal it: its pid in the file pid. The shell's own word
// on a signal that ended it ("Terminated") is kept out of the pane.
std::string signalled_view(const std::string& view) {
  return "{ sh -c \"echo \\$\\$ > pid; exec " + view + "\"; } 2>/dev/null; echo exit $?";
}

TEST_F(ViewInTmux, RestoresTheTerminalOnEveryWayOut) {
  struct Case {
    const char* what;
    const char* signal;  // sent from outside, or nullptr for Esc
    int exit_status;
  };
  // A signal ends the viewer by itself, as it would end any program; a crash (a fault sent from
  // outside stands in for one) gives the terminal back from its signal handler.
  const Case cases[] = {
      {"Esc", nullptr, 0},           {"SIGTERM", "TERM", 128 + 15}, {"SIGHUP", "HUP", 128 + 1},
      {"SIGINT", "INT", 128 + 2},    {"SIGQUIT", "QUIT", 128 + 3},  {"SIGUSR1", "USR1", 128 + 10},
      {"SIGALRM", "ALRM", 128 + 14}, {"SIGSEGV", "SEGV", 128 + 11}, {"SIGABRT", "ABRT", 128 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("ulimit -c 0; echo before; stty -g > stty-before; " + signalled_view(view_command()) +
          "; stty -g | cmp -s - stty-before && echo terminal settings kept");
    expect_screen_of("");
    if (c.signal) {
      run(std::string("kill -") + c.signal + " $(cat " + quoted((dir_ / "pid").string()) + ")");
    } else {
      press("Esc");
    }
    const std::string expected =
        "before\nexit " + std::to_string(c.exit_status) + "\nterminal settings kept\n";
    wait_until([&] { return pane_text() == expected; });
    EXPECT_EQ(pane_text(), expected);
  }
}

// Stopped (kill -TSTP; Ctrl+Z is a key in the viewer's modes), the viewer gives the terminal
// back as it found it; continued by the shell's fg, it takes it over again and draws the whole
// screen anew. The shell runs it as a job of its own (set -m), as an interactive shell does: a
// program alone in the shell's own process group is not stopped by SIGTSTP.
TEST_F(ViewInTmux, StopsWithTheTerminalGivenBackAndRedrawsWhenContinued) {
  std::ofstream(dir_ / "v") << "#!/bin/sh\necho $$ > pid\nexec " << view_command() << "\n";
  fs::permissions(dir_ / "v", fs::perms::owner_all);
  start(
      "echo before; stty -g > stty-before; set -m; ./v; until [ -e go ]; do sleep 0.02; done; "
      "fg >/dev/null; echo exit $?");
  expect_screen_of("");
  press("PgDn");
  expect_screen_of("PgDn");
  const std::string pid = read_file(dir_ / "pid");
  const std::string tty = run(tmux() + " display -p -t t '#{pane_tty}'");
  const std::string modes = "stty -g < " + tty.substr(0, tty.size() - 1);
  const auto stopped = [&] {
    const std::string state = read_file("/proc/" + pid.substr(0, pid.size() - 1) + "/stat");
    return state.find(") T ") != std::string::npos;
  };
  run("kill -TSTP " + pid);
  ASSERT_TRUE(wait_until(stopped));
  const std::string shell_screen = "before\n\n[1]+  Stopped                 ./v\n";
  wait_until([&] { return pane_text() == shell_screen; });
  EXPECT_EQ(pane_text(), shell_screen);
  EXPECT_EQ(run(modes), read_file(dir_ / "stty-before"));

  // Meanwhile something else writes on the screen (keys echoed in the shell's modes): all of it
  // goes when the viewer is back, and the keys reach it (1, 2 and 3 are no commands).
  press("1 2 3");
  wait_until([&] { return pane_text() == shell_screen + "123\n"; });
  std::ofstream(dir_ / "go") << "";
  expect_screen_of("PgDn");
  EXPECT_NE(run(modes), read_file(dir_ / "stty-before"));
  press("Down");
  expect_screen_of("PgDn Down");
  press("Esc");
  const std::string expected = shell_screen + "123exit 0\n";
  wait_until([&] { return pane_text() == expected; });
  EXPECT_EQ(pane_text(), expected);
}

// A print spooler that never ends: the viewer waits on it after T LPT1, and a signal still ends
// the viewer with the terminal as it was, and it says what it left behind.
TEST_F(ViewInTmux, ASignalEndsTheWaitOnTheSpooler) {
  fs::create_directory(dir_ / "bin");
  const fs::path lp = dir_ / "bin" / "lp";
  std::ofstream(lp) << "#!/bin/sh\necho $$ > " << quoted((dir_ / "lp-pid").string())
                    << "\ncat > /dev/null\nexec sleep 600\n";
  fs::permissions(lp, fs::perms::owner_all);
  start("stty -g > stty-before; PATH=" + quoted((dir_ / "bin").string()) + ":$PATH; " +
        signalled_view(view_command()) +
        "; stty -g | cmp -s - stty-before && echo terminal settings kept");
  expect_screen_of("");
  press("T L P T 1 Enter");
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "lp-pid"); }));
  run("kill -TERM $(cat " + quoted((dir_ / "pid").string()) + ")");
  const std::string expected = "exit 143\nterminal settings kept\n";
  wait_until([&] { return pane_text() == expected; });
  EXPECT_EQ(pane_text(), expected);
  run("kill -KILL $(cat " + quoted((dir_ / "lp-pid").string()) + ")");
}

TEST_F(ViewInTmux, WaitsInATooSmallWindowUntilItIsLargeEnough) {
  start(view_command(), 60, 20);
  const std::string message =
      "selfview needs a terminal of at least 80 x 25; this one is\n"
      "60 x 20. Make the window larger, or press Esc to leave.\n";
  wait_until([&] { return pane_text() == message; });
  EXPECT_EQ(pane_text(), message);
  press("PgDn");  // ignored: nothing can be seen
  run(tmux() + " resize-window -t t -x 80 -y 25");
  expect_screen_of("");
}

TEST_F(ViewInTmux, RefusesAnOutputThatIsNotATerminal) {
  start(view_command() + " > out.txt 2> err.txt; echo exit $?");
  wait_until([&] { return pane_text() == "exit 2\n"; });
  EXPECT_EQ(pane_text(), "exit 2\n");
  EXPECT_EQ(read_file(dir_ / "out.txt"), "");
  EXPECT_EQ(read_file(dir_ / "err.txt"),
            "selfview view: the output is not a terminal; run it in a terminal, or print the "
            "screen with --dump\n");
}

}  // namespace
}  // namespace selfview
