// Turns the bytes a terminal sends for each key into the (scan code, character code) pair a PC
// keyboard gives for the same key, so the viewer sees on a terminal what it sees on DOS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace selfview {

/// A pure parser of terminal input: xterm-style escape sequences (with the linux console's and
/// rxvt's variants), control characters, ASCII and UTF-8. It needs no terminal: the console
/// feeds it bytes as they come and tells it when the input has paused.
///
/// Keys that a PC keyboard has no pair for, or whose sequence is not known, are dropped whole,
/// never passed on as stray characters.
class TerminalKeyParser {
 public:
  /// Takes the next byte from the terminal and appends to keys every keystroke it completes.
  void add(std::uint8_t byte, std::vector<Keystroke>& keys);

  /// The terminal sent nothing more within the escape delay: a lone ESC is the Esc key, ESC and
  /// "O" or "[" are Alt with that character, and any other unfinished sequence is dropped.
  void flush(std::vector<Keystroke>& keys);

  /// Whether bytes are held back waiting for the rest of a sequence; the console then waits at
  /// most the escape delay for more before it calls flush.
  bool pending() const { return !held_.empty(); }

 private:
  std::string held_;
  bool discarding_ = false;
};

}  // namespace selfview
