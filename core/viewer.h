// The viewer's world: its memory (the program segment holding the image), the console and the
// DOS services, and the points at which a command re-enters the loop. Every routine of the core
// takes it; nothing else is shared. It lies below the drawing (screen/), the prompts (prompt/)
// and the commands and the loop (viewer/), so that each of those includes only the ones before.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/dos_services.h"
#include "image/program_segment.h"

namespace selfview {

struct Viewer {
  ProgramSegment& segment;
  Console& console;
  DosServices& dos;
};

/// The points at which a command handler re-enters the viewer loop, deepest first; each falls
/// through to the next.
enum class LoopEntry : std::uint8_t {
  home_entry,     ///< re-apply a colour code at the very start of the text, then full_redraw
  full_redraw,    ///< draw_frame, draw_page, draw_status, then key_wait
  status_redraw,  ///< draw_status, then key_wait
  key_wait,       ///< read a command key and run its handler
};

}  // namespace selfview
