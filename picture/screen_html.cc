#include "picture/screen_html.h"

#include <array>
#include <cstdio>

#include "image/attribute.h"
#include "image/cp437.h"

namespace selfview {
namespace {

// The spans' backgrounds cover every cell, and the font's own line height makes them meet from
// row to row, as on the screen, without cutting off the descenders.
constexpr const char* kOpen =
    "<pre class=\"selfview-screen\" style=\"display:inline-block;margin:0;padding:0;"
    "font-family:monospace\">";
constexpr const char* kClose = "</pre>\n";

std::string css_colour(const Rgb& c) {
  char hex[sizeof "#rrggbb"];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.red, c.green, c.blue);
  return hex;
}

// The span of a still attribute: blink takes no part in it.
std::string span_for(std::uint8_t still) {
  const PcColours c = pc_colours(still);
  return "<span style=\"color:" + css_colour(kPcPalette[static_cast<std::size_t>(c.foreground)]) +
         ";background:" + css_colour(kPcPalette[static_cast<std::size_t>(c.background)]) + "\">";
}

}  // namespace

void append_html_glyph(std::string& out, std::uint8_t character) {
  switch (character) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += cp437::glyph_utf8(character);
  }
}

void append_cells_html(std::string& out, std::span<const Cell> cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::uint8_t still = still_attribute(cells[i].attribute);
    if (i == 0 || still != still_attribute(cells[i - 1].attribute)) {
      if (i > 0) out += "</span>";
      out += span_for(still);
    }
    append_html_glyph(out, cells[i].character);
  }
  if (!cells.empty()) out += "</span>";
}

std::string screen_html(const BiosScreen& screen) {
  std::string out = kOpen;
  std::array<Cell, kScreenColumns> cells;
  for (int row = 0; row < kScreenRows; ++row) {
    if (row > 0) out += '\n';
    for (int column = 0; column < kScreenColumns; ++column)
      cells[static_cast<std::size_t>(column)] = screen.cell(row, column);
    append_cells_html(out, cells);
  }
  return out + kClose;
}

}  // namespace selfview
