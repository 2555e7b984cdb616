// The screen as a picture: a PNG of the 80 x 25 text screen as a VGA shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/bios_screen.h"

namespace selfview {

/// The size of the picture: the VGA's text mode draws each cell 9 pixels wide (the ninth column
/// blank, or for the line-drawing bytes 0xC0 to 0xDF a copy of the eighth) and 16 pixels high.
inline constexpr int kVgaCellWidth = 9;
inline constexpr int kVgaCellHeight = 16;
inline constexpr int kPictureWidth = kScreenColumns * kVgaCellWidth;
inline constexpr int kPictureHeight = kScreenRows * kVgaCellHeight;

/// A PNG file's bytes, or a sentence that says why there are none.
struct Picture {
  std::vector<std::uint8_t> png;
  std::optional<std::string> error;
};

/// Why this build cannot draw pictures (it was made without libansilove), or nothing when it can.
std::optional<std::string> missing_png_support();

/// The screen as a kPictureWidth x kPictureHeight PNG in the glyphs of code page 437 and the 16
/// colours of the PC palette, drawn by libansilove. Blinking cells show as still_attribute() has
/// them; the cursor is not drawn. Fails, saying why, in a build that missing_png_support() names.
Picture screen_png(const BiosScreen& screen);

}  // namespace selfview
