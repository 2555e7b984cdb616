// The PC text attribute: its bits, and the 16 colours of the PC text screen as a VGA's default
// palette shows them. The one place for both: the terminal, the pictures and the web page all
// read them from here.
#pragma once

#include <array>
#include <cstdint>

namespace selfview {

/// Bits 0 to 3 of an attribute: the foreground colour, bit 3 the bright half.
inline constexpr std::uint8_t kForegroundMask = 0x0F;
/// Bit 3: the bright colours 8 to 15.
inline constexpr std::uint8_t kBright = 0x08;
/// Bits 4 to 6: the background colour, 0 to 7.
inline constexpr int kBackgroundShift = 4;
inline constexpr std::uint8_t kBackgroundMask = 0x07;
/// Bit 7 of an attribute: blink on an adapter set as a PC starts (the viewer never changes that
/// setting), a bright background on one set otherwise.
inline constexpr std::uint8_t kBlinkBit = 0x80;

/// The parts of a PC text attribute.
struct PcColours {
  int foreground;  ///< 0 to 15, PC order: black, blue, green, cyan, red, magenta, brown, grey
  int background;  ///< 0 to 7, PC order
  bool blink;
};

constexpr PcColours pc_colours(std::uint8_t attribute) {
  return {attribute & kForegroundMask, (attribute >> kBackgroundShift) & kBackgroundMask,
          (attribute & kBlinkBit) != 0};
}

/// The attribute as a still picture of the screen shows it: a picture is one moment, so a
/// blinking cell shows as it does while visible, its foreground on the background of bits 4 to 6.
constexpr std::uint8_t still_attribute(std::uint8_t attribute) {
  return static_cast<std::uint8_t>(attribute & ~kBlinkBit);
}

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
