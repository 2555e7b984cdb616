// Code page 437: the glyph that the PC's text screen shows for each byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selfview::cp437 {

/// The Unicode code point of the glyph that byte b shows. Byte 0 shows as a blank cell and maps
/// to U+0000; the control range 0x01 to 0x1F and 0x7F map to their screen symbols.
char32_t to_unicode(std::uint8_t b);

/// The byte whose glyph is code point c, or nothing when code page 437 has no such glyph.
/// U+0000 maps to byte 0.
std::optional<std::uint8_t> from_unicode(char32_t c);

/// Appends the UTF-8 encoding of code point c.
void append_utf8(std::string& out, char32_t c);

/// The glyph of byte b as UTF-8, NUL shown as a blank: what a screen dump prints for a cell.
std::string glyph_utf8(std::uint8_t b);

}  // namespace selfview::cp437
