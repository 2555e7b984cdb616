// The PC text attribute in terminal terms: the 16 PC colours as the colour numbers terminals
// use (ANSI order), and the screen as text with colour escape sequences.
#pragma once

#include <cstdint>
#include <string>

#include "console/bios_screen.h"
#include "image/attribute.h"

namespace selfview {

/// The terminal's colour number (0 to 7, ANSI order: black, red, green, yellow, blue, magenta,
/// cyan, white) of PC colour pc, 0 to 7. The two orders swap the red and blue bits.
int ansi_colour(int pc);

/// The SGR escape sequence that sets exactly this attribute (all other renditions off): bright
/// foregrounds as 90 to 97, blink as 5.
std::string sgr_for_attribute(std::uint8_t attribute);

/// The 25 rows of 80 cells, each row's runs of one attribute behind their SGR sequence, every
/// byte as its code page 437 glyph in UTF-8 (NUL as a blank); each row ends by resetting the
/// renditions, so the text shows as the PC screen did in any colour terminal.
std::string screen_ansi(const BiosScreen& screen);

}  // namespace selfview
