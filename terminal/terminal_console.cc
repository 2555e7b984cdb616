#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "posix/ending.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo.h"

namespace selfview {
namespace {

// How long the rest of an escape sequence may take to arrive after ESC: short, so that the Esc
// key answers at once; long enough for a sequence that a terminal sends in one write.
constexpr long kEscapeDelayNanoseconds = 25'000'000;

// A signal handler may only record that its signal came: these flags are the whole of what the
// handlers here share with the program, which looks at them when it waits for a key. An ending
// signal is recorded by posix/ending, as the viewer defers it.
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_stop_asked = 0;
volatile std::sig_atomic_t g_continued = 0;

extern "C" void record_signal(int signal_number) {
  if (signal_number == SIGWINCH) g_resized = 1;
  if (signal_number == SIGTSTP) g_stop_asked = 1;
  if (signal_number == SIGCONT) g_continued = 1;
}

/// The signals the viewer acts on itself: a resize, a stop asked for (kill -TSTP; Ctrl+Z is a
/// key in the viewer's modes) and a continue.
constexpr int kViewerSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The signals whose arrival ends the wait for a key.
sigset_t recorded_signals() {
  sigset_t set = ending::ending_signals();
  for (const int s : kViewerSignals)
    sigaddset(&set, s);
  return set;
}

// While it lives, the ending signals are deferred (the viewer unwinds and restores the terminal
// when it sees one) and record_signal takes the viewer's own; the handlers found are put back
// afterwards. Without SA_RESTART, so that a signal ends the wait for a key. A stop that the
// program was started with ignored stays ignored.
class SignalRecorder {
 public:
  SignalRecorder() {
    g_resized = 0;
    g_stop_asked = 0;
    g_continued = 0;
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kViewerSignals); ++i) {
      sigaction(kViewerSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler != SIG_IGN) sigaction(kViewerSignals[i], &action, nullptr);
    }
  }
  ~SignalRecorder() {
    for (std::size_t i = 0; i < std::size(kViewerSignals); ++i)
      sigaction(kViewerSignals[i], &saved_[i], nullptr);
  }
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;

 private:
  ending::Deferred deferred_;
  struct sigaction saved_[std::size(kViewerSignals)]{};
};

/// Room for the bytes that give the screen back: a few short sequences.
constexpr std::size_t kRestoreRoom = 512;
/// CAN: sent first when a crash gives the screen back, it ends any escape sequence that the
/// crash cut in two, so that the sequences after it are read as they are.
constexpr char kCancel = 0x18;

// What gives the terminal back from a signal handler: the bytes that leave the viewer's screen
// and the modes found, kept ready (and changed only with the ending signals held off).
struct Restore {
  termios found{};
  std::array<char, kRestoreRoom> bytes{};
  std::size_t size = 0;

  void set(const std::string& leave) {
    const ending::Blocked blocked;
    size = std::min(leave.size(), bytes.size());
    std::copy_n(leave.begin(), size, bytes.begin());
  }
  void set(const termios& modes) {
    const ending::Blocked blocked;
    found = modes;
  }

  // The undo step: write and tcsetattr only, both async-signal-safe.
  static void run(const void* context) {
    const auto* r = static_cast<const Restore*>(context);
    const ssize_t cancelled = write(STDOUT_FILENO, &kCancel, 1);
    const ssize_t left = write(STDOUT_FILENO, r->bytes.data(), r->size);
    static_cast<void>(cancelled + left);  // nothing more can be done about a failure here
    tcsetattr(STDOUT_FILENO, TCSANOW, &r->found);
  }
};

// The terminal modes the viewer runs in: every key a byte as it comes (Ctrl+C, Ctrl+S, Ctrl+Q
// and Ctrl+Z arrive as bytes, not as signals or flow control), no echo, Enter as CR, and a line
// feed that only moves down and a tab that only moves right, so that the renderer knows where
// the cursor goes.
termios viewer_modes(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR | TABDLY);  // and tabs reach the terminal as tabs
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

std::string describe_errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

void TerminalConsole::stop_if_signalled() const {
  if (ending::signal_recorded() != 0) throw TerminalSignal(ending::signal_recorded());
}

TerminalSignal::TerminalSignal(int signal_number)
    : std::runtime_error(std::string("stopped by signal ") + strsignal(signal_number)),
      signal_number_(signal_number) {}

struct TerminalConsole::Terminal {
  // Declared first, so the handlers are in place before the terminal is taken over and are put
  // back only after it has been restored.
  SignalRecorder signals;
  std::unique_ptr<FILE, FileCloser> owned_input;  // the terminal, opened when stdin is not it
  FILE* input = stdin;                            // where the keys come from
  termios found{};                                // the modes to give back
  std::unique_ptr<TerminalRenderer> renderer;
  int height = 0;
  int width = 0;
  int listed_height = 0;  // the size in the terminal's entry, for when the kernel knows none
  int listed_width = 0;
  TerminalKeyParser parser;
  std::vector<Keystroke> keys;     // parsed, not yet taken
  std::vector<RowScroll> scrolls;  // asked for since the last frame
  std::string unsent;              // taking the screen over, sent with the first frame
  Restore restore;                 // what a crash or an ending signal sends and sets
  std::optional<ending::Undo> undo;

  Terminal() {
    if (!isatty(STDOUT_FILENO)) throw NotATerminal("the output is not a terminal");
    if (!isatty(STDIN_FILENO)) {
      // Standard input held the document (a pipe, say): the keys come from the terminal that
      // the process belongs to, as a pager takes them.
      const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) throw NotATerminal("the input is not a terminal, and there is no terminal");
      owned_input.reset(fdopen(fd, "r"));
      if (!owned_input) {
        ::close(fd);
        throw TerminalError(describe_errno("opening the terminal failed"));
      }
      input = owned_input.get();
    }
    std::setlocale(LC_CTYPE, "");
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == 0) {
      throw TerminalError("TERM is not set; set it to the terminal's type, e.g. xterm-256color");
    }
    std::optional<TerminfoEntry> entry = load_terminfo(STDOUT_FILENO);
    if (!entry) {
      throw TerminalError(std::string("the terminal type \"") + type +
                          "\" (TERM) is not known here; set TERM to the terminal's type");
    }
    // A terminal that cannot put the cursor anywhere (TERM=dumb) cannot show a screen.
    if (entry->capabilities.cup.empty() || entry->capabilities.clear.empty()) {
      release_terminfo();
      throw TerminalError(std::string("the terminal type \"") + type +
                          "\" (TERM) cannot place the cursor; use a full-screen terminal");
    }
    listed_height = entry->height;
    listed_width = entry->width;
    const bool line_drawing = !entry->capabilities.smacs.empty();
    renderer = std::make_unique<TerminalRenderer>(std::move(entry->capabilities),
                                                  glyph_table(entry->acsc, line_drawing));
    if (tcgetattr(STDOUT_FILENO, &found) != 0) {
      release_terminfo();
      throw TerminalError(describe_errno("reading the terminal's modes failed"));
    }
    restore.set(found);
    undo.emplace(Restore::run, &restore);
    const termios modes = viewer_modes(found);
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
    take_size();
    unsent = renderer->enter();
  }

  ~Terminal() {
    undo.reset();
    if (unsent.empty()) send(renderer->leave(height));
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &found);
    release_terminfo();
  }

  // Gives the terminal back as it was found, then stops the program as SIGTSTP would have;
  // once it is continued, takes the terminal over again.
  void stop() {
    if (unsent.empty()) send(renderer->leave(height));
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &found);
    struct sigaction by_default {};
    struct sigaction ours {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(SIGTSTP, &by_default, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &only, &before);
    raise(SIGTSTP);  // the program stands still here until it is continued
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    g_continued = 1;
  }

  // After a stop, whoever had the terminal meanwhile (the shell) set its own modes and showed
  // its own screen: the viewer's modes are set again and the whole screen drawn anew.
  void take_over_again() {
    termios now{};
    if (tcgetattr(STDOUT_FILENO, &now) == 0) {
      found = now;
      restore.set(now);
    }
    const termios modes = viewer_modes(found);
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
    take_size();
    unsent = renderer->enter();
  }

  // Writes all of bytes, in one write() where the terminal takes them at once. A terminal that
  // has gone away takes nothing; reading the keys then finds that out.
  static void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR && ending::signal_recorded() == 0) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // The terminal's size as the kernel knows it, else as terminfo says.
  void take_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      height = size.ws_row;
      width = size.ws_col;
    } else {
      height = listed_height;
      width = listed_width;
    }
    renderer->resize(height, width);
    scrolls.clear();
    restore.set(renderer->leave_from_any_state(height));
  }

  bool fits() const { return height >= kScreenRows && width >= kScreenColumns; }

  // Brings the terminal up to the model in one write: the scrolls asked for, the cells that
  // differ from what it shows, then the cursor.
  void show(const BiosScreen& model) {
    send(std::exchange(unsent, {}) + renderer->frame(model, scrolls));
    scrolls.clear();
  }

  // Says what size is needed and what size there is, word-wrapped to the terminal's width.
  void show_size_needed() {
    const std::string message =
        "selfview needs a terminal of at least " + std::to_string(kScreenColumns) + " x " +
        std::to_string(kScreenRows) + "; this one is " + std::to_string(width) + " x " +
        std::to_string(height) + ". Make the window larger, or press Esc to leave.";
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < message.size()) {
      const std::size_t end = std::min(message.find(' ', start), message.size());
      const std::string word = message.substr(start, end - start);
      if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(width)) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word.substr(0, static_cast<std::size_t>(width));
      start = end + 1;
    }
    lines.push_back(line);
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(height)));
    send(std::exchange(unsent, {}) + renderer->plain_text(lines));
    scrolls.clear();
  }

  // Acts on what the signal handlers recorded: an ending signal ends the wait for good, a resize
  // takes the new size and makes the next show a full redraw.
  void take_signals() {
    if (ending::signal_recorded() != 0) throw TerminalSignal(ending::signal_recorded());
    if (g_stop_asked != 0) {
      g_stop_asked = 0;
      stop();
    }
    if (g_continued != 0) {
      g_continued = 0;
      g_resized = 0;
      take_over_again();
    }
    if (g_resized != 0) {
      g_resized = 0;
      take_size();
    }
  }

  // Waits until the terminal sends bytes, a signal comes, or (with a sequence begun) the
  // escape delay passes; feeds what came to the parser. The signals are blocked from the look
  // at the flags until ppoll waits, so none can slip in between and leave the wait hanging.
  void wait_for_input() {
    const sigset_t recorded = recorded_signals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &recorded, &before);
    if (ending::signal_recorded() != 0 || g_resized != 0 || g_stop_asked != 0 || g_continued != 0) {
      sigprocmask(SIG_SETMASK, &before, nullptr);
      return;
    }
    pollfd ready_input{fileno(input), POLLIN, 0};
    const timespec delay{0, kEscapeDelayNanoseconds};
    const int ready = ppoll(&ready_input, 1, parser.pending() ? &delay : nullptr, &before);
    const int poll_error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (ready < 0) {
      if (poll_error == EINTR) return;
      errno = poll_error;
      throw TerminalError(describe_errno("waiting for the keyboard failed"));
    }
    if (ready == 0) {
      parser.flush(keys);
      return;
    }
    unsigned char bytes[256];
    const ssize_t count = read(fileno(input), bytes, sizeof bytes);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      throw TerminalError(describe_errno("reading the keyboard failed"));
    }
    if (count == 0) throw TerminalError("the terminal was closed");
    for (ssize_t i = 0; i < count; ++i)
      parser.add(bytes[i], keys);
  }
};

TerminalConsole::TerminalConsole() : terminal_(std::make_unique<Terminal>()) {}

TerminalConsole::~TerminalConsole() {
  if (terminal_->fits() && ending::signal_recorded() == 0) terminal_->show(screen());
}

void TerminalConsole::scroll_up(std::uint8_t count, std::uint8_t fill, Window window) {
  ScreenConsole::scroll_up(count, fill, window);
  remember_scroll(true, count, fill, window);
}

void TerminalConsole::scroll_down(std::uint8_t count, std::uint8_t fill, Window window) {
  ScreenConsole::scroll_down(count, fill, window);
  remember_scroll(false, count, fill, window);
}

// Only a scroll by one row of a window as wide as the screen can go out as a terminal scroll;
// any other leaves its height to be drawn. Past a screenful of them, drawing is cheaper.
void TerminalConsole::remember_scroll(bool up, std::uint8_t count, std::uint8_t fill,
                                      Window window) {
  std::vector<RowScroll>& scrolls = terminal_->scrolls;
  if (count == 1 && window.left == 0 && window.right >= kScreenColumns - 1 &&
      window.top < window.bottom && window.bottom < kScreenRows && scrolls.size() < kScreenRows) {
    scrolls.push_back({up, fill, window.top, window.bottom});
  }
}

Keystroke TerminalConsole::read_key() {
  Terminal& t = *terminal_;
  for (;;) {
    t.take_signals();
    while (!t.keys.empty()) {
      const Keystroke key = t.keys.front();
      t.keys.erase(t.keys.begin());
      if (t.fits() || key == keyboard::kEsc) return key;
    }
    if (t.fits()) {
      t.show(screen());
    } else {
      t.show_size_needed();
    }
    t.wait_for_input();
  }
}

}  // namespace selfview
