// The screen as a static HTML fragment, for documentation: its text stays text, which a reader
// can select and copy, in the screen's colours.
#pragma once

#include <span>
#include <string>

#include "console/bios_screen.h"

namespace selfview {

/// One `<pre class="selfview-screen">` of 25 lines of 80 cells, no script. Each line's runs of
/// one pair of colours sit in a `<span>` whose inline style gives the foreground and background
/// from the PC palette; every byte shows as its code page 437 glyph in UTF-8 (NUL as a blank), with
/// `&`, `<` and `>` escaped. Blinking cells show as still_attribute() has them.
std::string screen_html(const BiosScreen& screen);

/// Appends a row of cells as screen_html shows each of its rows: each run of one pair of
/// colours in a `<span>` with its inline style, each byte as its glyph. No cells, no spans.
void append_cells_html(std::string& out, std::span<const Cell> cells);

/// Appends the glyph of byte character as HTML text: its UTF-8, with `&`, `<` and `>` escaped.
void append_html_glyph(std::string& out, std::uint8_t character);

}  // namespace selfview
