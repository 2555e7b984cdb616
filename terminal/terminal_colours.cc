/*
 * Recolours PC attributes by swapping colour bits, then builds the screen's text, emitting a
 * sequence only where the attribute changes.
 */
#include "terminal/terminal_colours.h"

#include "image/cp437.h"

namespace selfview {
namespace {
constexpr const char* kReset = "\x1b[0m";
}  // namespace

int ansi_colour(int pc) {
  // Bit 1 stays put while bits 0 and 2 trade places: PC 3 (011) becomes 6 (110).
  return (pc & 0b010) | ((pc & 0b001) << 2) | ((pc & 0b100) >> 2);
}

std::string sgr_for_attribute(std::uint8_t attribute) {
  const PcColours c = pc_colours(attribute);
  const int foreground = ((c.foreground & kBright) ? 90 : 30) + ansi_colour(c.foreground & 7);
  std::string sgr =
      "\x1b[0;" + std::to_string(foreground) + ";" + std::to_string(40 + ansi_colour(c.background));
  if (c.blink) sgr += ";5";
  return sgr + "m";
}

std::string screen_ansi(const BiosScreen& screen) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      // Column 0 has no left neighbour, and the previous row's reset dropped the colours, so it
      // starts a run.
      if (column == 0 || cell.attribute != screen.cell(row, column - 1).attribute) {
        out += sgr_for_attribute(cell.attribute);
      }
      out += cp437::glyph_utf8(cell.character);
    }
    out += kReset;
    out += '\n';
  }
  return out;
}

}  // namespace selfview
