// The console on a real terminal (through its terminfo entry): the BIOS screen kept as a model in
// memory, shown at the terminal's top left, and the terminal's keys read as PC keystrokes.
#pragma once

#include <memory>
#include <stdexcept>

#include "console/screen_console.h"

namespace selfview {

/// The terminal cannot be used (its type is unknown, reading it failed), or it went away.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Standard input or output is not a terminal at all: a pipe or a file, say.
class NotATerminal : public TerminalError {
 public:
  using TerminalError::TerminalError;
};

/// A signal that ends the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1 and every other
/// whose default is to end it) arrived while the viewer ran. Thrown out of read_key so that the
/// stack unwinds and the terminal is restored; whoever catches it ends the program by that
/// signal (ending::end_by). A crash (SIGSEGV, SIGABRT...) cannot wait for that: it sends the
/// bytes that give the screen back and sets the modes found from its signal handler, then ends.
class TerminalSignal : public std::runtime_error {
 public:
  explicit TerminalSignal(int signal_number);
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

class TerminalConsole : public ScreenConsole {
 public:
  /// Takes over the terminal on standard output, reading keys from standard input or, when that
  /// is not a terminal (it held the document), from the process's terminal, /dev/tty: raw mode
  /// (Ctrl+C, Ctrl+S and Ctrl+Q are keys, not signals or flow control), no echo, the screen
  /// cleared, the cursor visible.
  /// Throws NotATerminal or TerminalError, with the terminal untouched, when that is not
  /// possible.
  TerminalConsole();
  /// Gives the terminal back exactly as it was found.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // The BIOS operations act on the model only; nothing reaches the terminal until read_key.
  // A scroll is also remembered, so that it can reach the terminal as a scroll.

  void scroll_up(std::uint8_t count, std::uint8_t fill, Window window) override;
  void scroll_down(std::uint8_t count, std::uint8_t fill, Window window) override;

  /// Sends the cells changed since the last key wait and the cursor to the terminal, then waits
  /// for a key the PC keyboard has a pair for. While the terminal is smaller than 80 x 25 it
  /// shows what size it needs instead, and takes only Esc; a resize redraws the whole screen.
  /// SIGTSTP gives the terminal back and stops the program; when it is continued (SIGCONT,
  /// after any stop), the viewer's modes are set again and the whole screen is redrawn.
  /// Throws TerminalSignal when an ending signal arrives.
  Keystroke read_key() override;

  /// Throws TerminalSignal when an ending signal has arrived since the viewer started: for the
  /// waits outside read_key (on the print spooler, on a slow output) that a signal must end too.
  void stop_if_signalled() const;

 private:
  struct Terminal;  // the terminal's side, kept out of this header

  void remember_scroll(bool up, std::uint8_t count, std::uint8_t fill, Window window);

  std::unique_ptr<Terminal> terminal_;
};

}  // namespace selfview
