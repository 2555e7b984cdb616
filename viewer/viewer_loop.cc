#include "viewer/viewer_loop.h"

#include <optional>

#include "console/keyboard.h"
#include "image/image_map.h"
#include "image/text_bytes.h"
#include "prompt/write_document.h"
#include "screen/draw.h"
#include "viewer/jumps.h"
#include "viewer/scrolling.h"
#include "viewer/search.h"

namespace selfview {
namespace {

using keyboard::kScanF1;
using keyboard::kScanF10;
constexpr std::uint8_t kScanF9 = kScanF10 - 1;
/// F1 to F9 give their bookmark digit as scan code - 0x0A: "1" (0x31) to "9" (0x39).
constexpr std::uint8_t kScanToDigit = 0x0A;
constexpr std::uint8_t kF10Digit = '0';

using text_bytes::kTilde;
constexpr Cursor kExitCursor{kLastTextRow, 0};

/// Runs the handler of a command: where the loop goes on, or nothing to leave the loop.
std::optional<LoopEntry> run_handler(Viewer& v, CommandKey key) {
  switch (key.index) {
    case CommandIndex::shift_left:
      return shift_left(v);
    case CommandIndex::shift_right:
      return shift_right(v);
    case CommandIndex::go_home:
      return go_home(v);
    case CommandIndex::go_end:
      return go_end(v);
    case CommandIndex::exit_viewer:
      exit_viewer(v);
      return std::nullopt;
    case CommandIndex::page_up:
      return page_up(v);
    case CommandIndex::page_down:
      return page_down(v);
    case CommandIndex::line_down:
      return line_down(v);
    case CommandIndex::line_up:
      return line_up(v);
    case CommandIndex::write_document:
      return write_document(v);
    case CommandIndex::find_text:
      return find_text(v);
    case CommandIndex::find_next:
      return find_next(v);
    case CommandIndex::go_to_line:
      return go_to_line(v);
    case CommandIndex::jump_to_bookmark:
      return jump_to_bookmark(v, key.bookmark_digit);
  }
  return std::nullopt;  // read_command_key returns no other index
}

/// Applies a colour code that stands at the very start of the text, if there is one.
void apply_leading_colour_code(Viewer& v) {
  const Address start = image_map::kTextStart;
  if (start < v.segment.text_end() && v.segment.byte(start) == kTilde) {
    parse_colour_code(v, static_cast<Address>(start + 1));
  }
}

}  // namespace

void viewer_loop(Viewer& v) {
  v.segment.set_top_line(0);
  LoopEntry entry = LoopEntry::home_entry;
  while (true) {
    switch (entry) {
      case LoopEntry::home_entry:
        apply_leading_colour_code(v);
        [[fallthrough]];
      case LoopEntry::full_redraw:
        draw_frame(v);
        draw_page(v);
        [[fallthrough]];
      case LoopEntry::status_redraw:
        draw_status(v);
        [[fallthrough]];
      case LoopEntry::key_wait: {
        const CommandKey key = read_command_key(v);
        const std::optional<LoopEntry> next = run_handler(v, key);
        if (!next) return;
        entry = *next;
      }
    }
  }
}

CommandKey read_command_key(Viewer& v) {
  while (true) {
    const std::uint8_t scan = v.console.read_key().scan_code;
    for (std::uint8_t i = 0; i < image_map::command_key_table.size; ++i) {
      if (v.segment.byte(static_cast<Address>(image_map::command_key_table.address + i)) == scan) {
        return {static_cast<CommandIndex>(i), 0};
      }
    }
    if (scan >= kScanF1 && scan <= kScanF9) {
      return {CommandIndex::jump_to_bookmark, static_cast<std::uint8_t>(scan - kScanToDigit)};
    }
    if (scan == kScanF10) return {CommandIndex::jump_to_bookmark, kF10Digit};
  }
}

void exit_viewer(Viewer& v) {
  v.console.scroll_down(kClearWindow, kExitAttribute, kStatusRowWindow);
  v.console.set_cursor(kExitCursor);
}

}  // namespace selfview
