// The viewer loop: start-up, the command keys, the dispatch to the command handlers, and the
// exit with Esc.
#pragma once

#include <cstdint>

#include "core/viewer.h"
#include "image/command_set.h"

namespace selfview {

/// A command key: its command index and, for the bookmark jump only, the bookmark digit "1" to
/// "9", or "0" for F10.
struct CommandKey {
  CommandIndex index = CommandIndex::shift_left;
  std::uint8_t bookmark_digit = 0;
  bool operator==(const CommandKey&) const = default;
};

/// Shows the document and runs its commands until Esc: top_line 0, then the loop from
/// home_entry, each handler naming where the loop goes on. Returns after Esc.
void viewer_loop(Viewer& v);

/// Waits for a key of the command set and returns its command. Only the scan code counts; any
/// other key is swallowed and the wait goes on.
CommandKey read_command_key(Viewer& v);

/// Esc: blanks the status row in 0x07 and puts the cursor at row 23, column 0. The title row and
/// the page stay on the screen.
void exit_viewer(Viewer& v);

}  // namespace selfview
