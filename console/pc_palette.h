// The 16 colours of the PC text screen, as a VGA's default palette shows them: the one table for
// everything that draws the screen in true colour (pictures, HTML).
#pragma once

#include <array>
#include <cstdint>

namespace selfview {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

/// Indexed by PC colour number (the attribute's foreground, bits 0 to 3, or background, bits 4
/// to 6): 0x00 and 0xAA for the dark colours, 0x55 added for the bright ones (bit 3), and brown
/// (6) with its green halved, as the VGA's default palette has it.
inline constexpr std::array<Rgb, 16> kPcPalette{{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

}  // namespace selfview
