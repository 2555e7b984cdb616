// Drawing the document on the 80 x 25 screen: the title row, the text area with its markup, and
// the status row. Each row's cells go to the console in one write_cells, which the BIOS does one
// cell at a time.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/viewer.h"
#include "image/screen_layout.h"

namespace selfview {

// The windows of the BIOS scrolls: the text area and the status row.
inline constexpr Window kTextArea{kFirstTextRow, 0, kLastTextRow, kScreenColumns - 1};
inline constexpr Window kStatusRowWindow{kStatusRow, 0, kStatusRow, kScreenColumns - 1};

/// Clears the text area (rows 1 to 23) in current_attribute and draws the title row in 0x0F.
/// Row 24 is not touched.
void draw_frame(Viewer& v);

/// Writes the Row and Col digits of status_template from top_line and column_offset and draws
/// the template on row 24 in 0x0F. Leaves the cursor at row 24, column 79.
void draw_status(Viewer& v);

/// Reads a colour code's two hexadecimal digits at `at`: when both are digits, sets
/// current_attribute and returns the address after them; otherwise returns `at` unchanged.
Address parse_colour_code(Viewer& v, Address at);

/// Fills the text area with up to 23 lines from top_line, each shifted by column_offset.
void draw_page(Viewer& v);

/// Draws line i on row draw_row, skipping column_offset raw bytes first. Line i exists.
void draw_page_line(Viewer& v, int i);

}  // namespace selfview
