// The terminal database: the terminfo entry of the terminal at hand, and filling in a terminfo
// string's parameters. Kept apart because <term.h> defines a macro for every capability's long
// name.
#pragma once

#include <optional>
#include <string>

#include "terminal/terminal_renderer.h"

namespace selfview {

struct TerminfoEntry {
  TerminalCapabilities capabilities;
  std::string acsc;  // pairs: a VT100 line-drawing letter, the terminal's character for it
  int height = 0;    // the size the entry gives, for when the kernel knows none
  int width = 0;
};

/// Loads the entry for `type` (by default TERM) and the terminal on fd; nothing when the type is
/// not known here. The entry stays loaded until release_terminfo.
std::optional<TerminfoEntry> load_terminfo(int fd, const char* type = nullptr);
void release_terminfo();

/// `capability` with its parameters a and b filled in; empty when the capability is.
std::string terminfo_parameters(const std::string& capability, int a, int b = 0);

}  // namespace selfview
