// The command set: which key runs which command, by command index. command_key_table holds the
// scan codes of the keyed commands at their indices, the dispatch table holds the handlers in
// index order, and the C++ core dispatches on the same indices. The 8086 sources receive the
// indices, the handler order and the steps of the movement commands through the include file
// generated from the image map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/image_map.h"
#include "image/key_codes.h"
#include "image/screen_layout.h"

namespace selfview {

/// A command index, named after the command's handler.
enum class CommandIndex : std::uint8_t {
  shift_left,
  shift_right,
  go_home,
  go_end,
  exit_viewer,
  page_up,
  page_down,
  line_down,
  line_up,
  write_document,
  find_text,
  find_next,
  go_to_line,
  jump_to_bookmark,  ///< F1 to F10, with the bookmark digit
};

/// Commands 0 to 12 have a scan code each in command_key_table; the last, the bookmark jump,
/// takes the ten function keys.
inline constexpr std::size_t kKeyedCommandCount = 13;
inline constexpr std::size_t kCommandCount = kKeyedCommandCount + 1;
static_assert(static_cast<std::size_t>(CommandIndex::jump_to_bookmark) == kKeyedCommandCount);

/// The name of a command's handler, the same in the C++ core and the 8086 code.
constexpr const char* handler_name(CommandIndex command) {
  switch (command) {
    case CommandIndex::shift_left:
      return "shift_left";
    case CommandIndex::shift_right:
      return "shift_right";
    case CommandIndex::go_home:
      return "go_home";
    case CommandIndex::go_end:
      return "go_end";
    case CommandIndex::exit_viewer:
      return "exit_viewer";
    case CommandIndex::page_up:
      return "page_up";
    case CommandIndex::page_down:
      return "page_down";
    case CommandIndex::line_down:
      return "line_down";
    case CommandIndex::line_up:
      return "line_up";
    case CommandIndex::write_document:
      return "write_document";
    case CommandIndex::find_text:
      return "find_text";
    case CommandIndex::find_next:
      return "find_next";
    case CommandIndex::go_to_line:
      return "go_to_line";
    case CommandIndex::jump_to_bookmark:
      return "jump_to_bookmark";
  }
  return "";
}

/// A keyed command and its key.
struct CommandKeyEntry {
  CommandIndex command;
  std::uint8_t scan_code;
};

/// The keyed commands in command-index order: the contents of command_key_table.
inline constexpr std::array<CommandKeyEntry, kKeyedCommandCount> kCommandKeys = {{
    {CommandIndex::shift_left, keyboard::kScanLeft},
    {CommandIndex::shift_right, keyboard::kScanRight},
    {CommandIndex::go_home, keyboard::kScanHome},
    {CommandIndex::go_end, keyboard::kScanEnd},
    {CommandIndex::exit_viewer, keyboard::kScanEsc},
    {CommandIndex::page_up, keyboard::kScanPgUp},
    {CommandIndex::page_down, keyboard::kScanPgDn},
    {CommandIndex::line_down, keyboard::kScanDown},
    {CommandIndex::line_up, keyboard::kScanUp},
    {CommandIndex::write_document, keyboard::kScanT},
    {CommandIndex::find_text, keyboard::kScanF},
    {CommandIndex::find_next, keyboard::kScanC},
    {CommandIndex::go_to_line, keyboard::kScanN},
}};

constexpr bool command_keys_in_index_order() {
  for (std::size_t i = 0; i < kCommandKeys.size(); ++i) {
    if (static_cast<std::size_t>(kCommandKeys[i].command) != i) return false;
  }
  return true;
}
static_assert(command_keys_in_index_order(), "kCommandKeys lists the commands in index order");
static_assert(image_map::command_key_table.size == kKeyedCommandCount);
static_assert(image_map::dispatch_table.size == 2 * kCommandCount, "one handler address each");

// The movement commands' steps.
/// The sideways step of Left and Right.
inline constexpr std::int16_t kSidewaysStep = 20;
/// Right never leaves column_offset above this.
inline constexpr std::int16_t kLargestColumnOffset = 1020;
/// PgUp and PgDn move by this many lines, so the last line of a page becomes the first of the
/// next and the reverse.
inline constexpr std::int16_t kPageStep = 22;
static_assert(kPageStep == kTextRows - 1);

}  // namespace selfview
