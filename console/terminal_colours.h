// The PC text attribute in terminal terms: the 16 PC colours as the colour numbers terminals
// use (ANSI order), and the screen as text with colour escape sequences.
#pragma once

#include <cstdint>
#include <string>

#include "console/bios_screen.h"

namespace selfview {

/// The parts of a PC text attribute: foreground bits 0 to 3 (bit 3 bright), background bits 4 to
/// 6, bit 7 blink.
struct PcColours {
  int foreground;  ///< 0 to 15, PC order: black, blue, green, cyan, red, magenta, brown, grey
  int background;  ///< 0 to 7, PC order
  bool blink;
};

PcColours pc_colours(std::uint8_t attribute);

/// Bit 7 of an attribute: blink on an adapter set as a PC starts (the viewer never changes that
/// setting), a bright background on one set otherwise.
inline constexpr std::uint8_t kBlinkBit = 0x80;

/// The attribute as a still picture of the screen shows it: a picture is one moment, so a
/// blinking cell shows as it does while visible, its foreground on the background of bits 4 to 6.
constexpr std::uint8_t still_attribute(std::uint8_t attribute) {
  return static_cast<std::uint8_t>(attribute & ~kBlinkBit);
}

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
