#include "console/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/terminal_colours.h"
#include "console/terminal_keys.h"
#include "image/cp437.h"

namespace selfview {
namespace {

// How long the rest of an escape sequence may take to arrive after ESC: short, so that the Esc
// key answers at once; long enough for a sequence that a terminal sends in one write.
constexpr long kEscapeDelayNanoseconds = 25'000'000;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// A signal handler may only record that its signal came: these two flags are the whole of what
// the handlers share with the program, which looks at them when it waits for a key.
volatile std::sig_atomic_t g_ending_signal = 0;
volatile std::sig_atomic_t g_resized = 0;

extern "C" void record_signal(int signal_number) {
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else {
    g_ending_signal = signal_number;
  }
}

sigset_t recorded_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals)
    sigaddset(&set, s);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Installs record_signal for the ending signals and SIGWINCH while it lives, and puts the
// handlers found back afterwards. Without SA_RESTART, so that a signal ends the wait for a key.
class SignalRecorder {
 public:
  SignalRecorder() {
    g_ending_signal = 0;
    g_resized = 0;
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &action, &saved_[i]);
    }
    sigaction(SIGWINCH, &action, &saved_winch_);
  }
  ~SignalRecorder() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &saved_[i], nullptr);
    }
    sigaction(SIGWINCH, &saved_winch_, nullptr);
  }
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;

 private:
  struct sigaction saved_[std::size(kEndingSignals)]{};
  struct sigaction saved_winch_ {};
};

// How the terminal shows the 16 PC colours: as 16 colours of its own, as 8 colours with bold
// for the bright ones, or, without colours, as reverse video for a coloured background.
enum class Palette { sixteen, eight_and_bold, monochrome };

constexpr int kPcColours = 8;
constexpr int kBrightColours = 16;

short pair_number(Palette palette, int foreground, int background) {
  const int foregrounds = palette == Palette::sixteen ? kBrightColours : kPcColours;
  return static_cast<short>(1 + background * foregrounds + foreground % foregrounds);
}

Palette set_up_colours() {
  if (!has_colors() || start_color() == ERR) return Palette::monochrome;
  const Palette palette = (COLORS >= kBrightColours && COLOR_PAIRS > kBrightColours * kPcColours)
                              ? Palette::sixteen
                              : Palette::eight_and_bold;
  if (palette == Palette::eight_and_bold && COLOR_PAIRS <= kPcColours * kPcColours) {
    return Palette::monochrome;
  }
  const int foregrounds = palette == Palette::sixteen ? kBrightColours : kPcColours;
  for (int background = 0; background < kPcColours; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const int colour = ansi_colour(foreground % kPcColours) + (foreground >= kPcColours ? 8 : 0);
      init_pair(pair_number(palette, foreground, background), static_cast<short>(colour),
                static_cast<short>(ansi_colour(background)));
    }
  }
  return palette;
}

// The terminal's line-drawing characters (by their ACS letter) that stand in for code page 437
// glyphs in a locale that cannot write the glyphs themselves (the C locale, say). Double and
// mixed lines become single ones.
struct LineDrawing {
  char acs;
  std::string_view bytes;
};
constexpr LineDrawing kLineDrawings[] = {
    {'x', "\xB3\xBA"},          // vertical line
    {'q', "\xC4\xCD"},          // horizontal line
    {'l', "\xDA\xC9\xD5\xD6"},  // corners: upper left
    {'k', "\xBF\xBB\xB8\xB7"},  // upper right
    {'m', "\xC0\xC8\xD4\xD3"},  // lower left
    {'j', "\xD9\xBC\xBE\xBD"},  // lower right
    {'t', "\xC3\xCC\xC6\xC7"},  // tees: pointing right
    {'u', "\xB4\xB9\xB5\xB6"},  // pointing left
    {'w', "\xC2\xCB\xD1\xD2"},  // pointing down
    {'v', "\xC1\xCA\xCF\xD0"},  // pointing up
    {'n', "\xC5\xCE\xD7\xD8"},  // crossing
    {'a', "\xB0\xB1\xB2"},      // shades
    {'0', "\xDB"},              // full block
    {'-', "\x18\x1E"},          // arrows: up
    {'.', "\x19\x1F"},          // down
    {'+', "\x1A\x10"},          // right
    {',', "\x1B\x11"},          // left
    {'~', "\x07\xF9\xFA"},      // bullet
    {'`', "\x04"},              // diamond
    {'f', "\xF8"},              // degree
    {'g', "\xF1"},              // plus-minus
    {'z', "\xF2"},              // greater or equal
    {'y', "\xF3"},              // less or equal
    {'{', "\xE3"},              // pi
    {'}', "\x9C"},              // pound sterling
};

// The line-drawing character for byte b, or 0. Valid only once ncurses has started, which fills
// its table of them for the terminal.
chtype line_drawing(std::uint8_t b) {
  for (const LineDrawing& d : kLineDrawings) {
    if (d.bytes.find(static_cast<char>(b)) != std::string_view::npos) return NCURSES_ACS(d.acs);
  }
  return 0;
}

// How a byte shows: its code page 437 glyph where the locale can write it (always in UTF-8),
// else the nearest line-drawing character, else "?". NUL shows as a blank.
struct Glyph {
  wchar_t wide = L'?';
  chtype line_drawing = 0;  // used instead of wide when not 0
};

std::array<Glyph, 256> glyph_table() {
  std::array<Glyph, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const auto wide = byte == 0 ? L' ' : static_cast<wchar_t>(cp437::to_unicode(byte));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1)) {
      table[byte].wide = wide;
    } else {
      table[byte].line_drawing = line_drawing(byte);
    }
  }
  return table;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

std::string describe_errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

void TerminalConsole::stop_if_signalled() const {
  if (g_ending_signal != 0) throw TerminalSignal(g_ending_signal);
}

TerminalSignal::TerminalSignal(int signal_number)
    : std::runtime_error(std::string("stopped by signal ") + strsignal(signal_number)),
      signal_number_(signal_number) {}

struct TerminalConsole::Terminal {
  // Declared first, so the handlers are in place before ncurses starts (it then leaves the
  // signals to us) and are put back only after it has restored the terminal.
  SignalRecorder signals;
  std::unique_ptr<FILE, FileCloser> owned_input;  // the terminal, opened when stdin is not it
  FILE* input = stdin;                            // where the keys come from
  SCREEN* screen = nullptr;
  Palette palette = Palette::monochrome;
  std::array<Glyph, 256> glyphs{};
  TerminalKeyParser parser;
  std::vector<Keystroke> keys;  // parsed, not yet taken
  BiosScreen shown;             // what the terminal shows, when shown_valid
  bool shown_valid = false;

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
    screen = newterm(nullptr, stdout, input);
    if (screen == nullptr) {
      const char* type = std::getenv("TERM");
      if (type == nullptr || *type == 0) {
        throw TerminalError("TERM is not set; set it to the terminal's type, e.g. xterm-256color");
      }
      throw TerminalError(std::string("the terminal type \"") + type +
                          "\" (TERM) is not known here; set TERM to the terminal's type");
    }
    // A terminal that cannot put the cursor anywhere (TERM=dumb) cannot show a screen.
    char cup[] = "cup";
    const char* addressing = tigetstr(cup);
    if (addressing == nullptr || addressing == reinterpret_cast<char*>(-1)) {
      endwin();
      delscreen(screen);
      throw TerminalError(std::string("the terminal type \"") + std::getenv("TERM") +
                          "\" (TERM) cannot place the cursor; use a full-screen terminal");
    }
    raw();  // Ctrl+C, Ctrl+S, Ctrl+Q and Ctrl+Z arrive as bytes, not as signals or flow control
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // escape sequences come to our own parser as bytes
    meta(stdscr, TRUE);
    typeahead(-1);  // always finish a frame, even with keys waiting
    scrollok(stdscr, FALSE);
    idlok(stdscr, TRUE);  // lets a one-line scroll go out as a scroll, not a repaint
    curs_set(1);
    palette = set_up_colours();
    glyphs = glyph_table();
  }

  ~Terminal() {
    endwin();
    delscreen(screen);
  }

  bool fits() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

  void put(int row, int column, const Cell& cell) const {
    const PcColours colours = pc_colours(cell.attribute);
    const Glyph& glyph = glyphs[cell.character];
    attr_t attributes = colours.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    const bool bright = colours.foreground >= kPcColours;
    switch (palette) {
      case Palette::sixteen:
        pair = pair_number(palette, colours.foreground, colours.background);
        break;
      case Palette::eight_and_bold:
        pair = pair_number(palette, colours.foreground, colours.background);
        if (bright) attributes |= A_BOLD;
        break;
      case Palette::monochrome:
        if (colours.background != 0) attributes |= A_REVERSE;
        if (bright) attributes |= A_BOLD;
        break;
    }
    if (glyph.line_drawing != 0) {
      mvwaddch(stdscr, row, column, glyph.line_drawing | attributes | COLOR_PAIR(pair));
      return;
    }
    const wchar_t text[2] = {glyph.wide, 0};
    cchar_t shown_cell;
    setcchar(&shown_cell, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &shown_cell);
  }

  // Brings the terminal up to the model: the cells that differ from what it shows, then the
  // cursor. ncurses sends only what changed on its own screen, as scrolls where it can.
  void show(const BiosScreen& model) {
    if (!shown_valid) {
      werase(stdscr);
      clearok(curscr, TRUE);
    }
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell& cell = model.cell(row, column);
        if (!shown_valid || cell != shown.cell(row, column)) put(row, column, cell);
      }
    }
    const Cursor at = model.cursor();
    wmove(stdscr, std::min<int>(at.row, kScreenRows - 1),
          std::min<int>(at.column, kScreenColumns - 1));
    wrefresh(stdscr);
    shown = model;
    shown_valid = true;
  }

  // Says what size is needed and what size there is, word-wrapped to the terminal's width.
  void show_size_needed() {
    werase(stdscr);
    const std::string message =
        "selfview needs a terminal of at least " + std::to_string(kScreenColumns) + " x " +
        std::to_string(kScreenRows) + "; this one is " + std::to_string(COLS) + " x " +
        std::to_string(LINES) + ". Make the window larger, or press Esc to leave.";
    int row = 0;
    int column = 0;
    std::size_t start = 0;
    while (start < message.size() && row < LINES) {
      const std::size_t end = std::min(message.find(' ', start), message.size());
      const int length = static_cast<int>(end - start);
      if (column > 0 && column + 1 + length > COLS) {
        ++row;
        column = 0;
      } else if (column > 0) {
        ++column;
      }
      if (row < LINES) mvwaddnstr(stdscr, row, column, message.c_str() + start, length);
      column += length;
      start = end + 1;
    }
    wrefresh(stdscr);
    shown_valid = false;
  }

  // Acts on what the signal handlers recorded: an ending signal ends the wait for good, a resize
  // makes ncurses take the new size and the next show a full redraw.
  void take_signals() {
    if (g_ending_signal != 0) throw TerminalSignal(g_ending_signal);
    if (g_resized != 0) {
      g_resized = 0;
      winsize size{};
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
      }
      shown_valid = false;
    }
  }

  // Waits until the terminal sends bytes, a signal comes, or (with a sequence begun) the
  // escape delay passes; feeds what came to the parser. The signals are blocked from the look
  // at the flags until ppoll waits, so none can slip in between and leave the wait hanging.
  void wait_for_input() {
    const sigset_t recorded = recorded_signals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &recorded, &before);
    if (g_ending_signal != 0 || g_resized != 0) {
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
  if (terminal_->fits() && g_ending_signal == 0) terminal_->show(screen());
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
