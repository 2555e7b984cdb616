// Code page 437: the glyph that the PC's text screen shows for each byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

/// What decode_utf8 found at the start of the bytes.
enum class Utf8Status : std::uint8_t {
  ok,            ///< a character, `length` bytes long
  bad_lead,      ///< the first byte starts no UTF-8 character; length 1
  cut_short,     ///< the bytes end inside the character; length: the bytes there are
  bad_follower,  ///< a byte does not continue the character; length: the bytes before it
  no_character,  ///< an overlong form, a surrogate or a value above U+10FFFF; length: all of it
};

struct Utf8Char {
  Utf8Status status;
  char32_t code_point;  ///< when ok
  std::size_t length;
};

/// Reads the UTF-8 character at the start of `bytes`, which are not empty: shortest form only,
/// no surrogates, nothing above U+10FFFF.
Utf8Char decode_utf8(std::span<const std::uint8_t> bytes);

/// The glyph of byte b as UTF-8, NUL shown as a blank: what a screen dump prints for a cell.
std::string glyph_utf8(std::uint8_t b);

}  // namespace selfview::cp437
