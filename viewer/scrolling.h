// Moving the view: sideways shifts, the start and the end, pages and single lines.
//
// The view is top_line (the line on row 1) and column_offset (the bytes of every line the page
// skips), both signed 16-bit words of the image, changed with the 8086's wrap-around arithmetic.
#pragma once

#include <cstdint>

#include "core/viewer.h"
#include "image/command_set.h"

namespace selfview {

/// Left: column_offset - 20, not below 0. Always full_redraw, also when nothing moved.
LoopEntry shift_left(Viewer& v);
/// Right: column_offset + 20, not above 1020. Always full_redraw, also when nothing moved.
LoopEntry shift_right(Viewer& v);
/// Home: top_line and column_offset 0. home_entry, which re-applies a leading colour code.
LoopEntry go_home(Viewer& v);
/// End: column_offset 0 and the last full page. full_redraw.
LoopEntry go_end(Viewer& v);
/// PgUp: key_wait when top_line is 0 (nothing drawn); else 22 lines back, clamped, full_redraw.
LoopEntry page_up(Viewer& v);
/// PgDn: 22 lines on, clamped; full_redraw also when the view stays.
LoopEntry page_down(Viewer& v);
/// Down: unless the last full page is already shown (or passed), one line on through a one-row
/// scroll that draws only the new bottom line. status_redraw either way.
LoopEntry line_down(Viewer& v);
/// Up: key_wait when top_line is 0; else one line back through a one-row scroll that draws
/// only the new top line, status_redraw.
LoopEntry line_up(Viewer& v);

/// Brings top_line between 0 and the top of the last full page (line_entry_count - 24), or to 0
/// for a document of 23 lines or fewer.
void clamp_top_line(Viewer& v);

/// Moves rows 2 to 23 up to rows 1 to 22; row 23 becomes blank in current_attribute.
void scroll_text_area_up(Viewer& v);
/// Moves rows 1 to 22 down to rows 2 to 23; row 1 becomes blank in current_attribute.
void scroll_text_area_down(Viewer& v);

}  // namespace selfview
