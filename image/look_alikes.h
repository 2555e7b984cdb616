// Near glyphs: what code page 437 shows for a character it has no glyph for, before any
// transliteration into other characters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace selfview {

/// The byte of the code page 437 glyph that looks like c (heavy box drawing as double, rounded
/// and dashed as plain, ▶ as ►, ✓ as √, an accented letter as its base letter), from the table
/// that tools/make_look_alikes.py derives from Unicode's data; nothing when the table has none.
/// Never NUL, LF or CR.
std::optional<std::uint8_t> look_alike(char32_t c);

/// A transliteration asked after the look-alike table: c as code page 437 bytes, all glyphs of
/// printable characters (empty when it drops c, as a combining accent), or nothing when it knows
/// no closer form.
using Transliteration = std::function<std::optional<std::vector<std::uint8_t>>(char32_t)>;

/// The replacement of a character without a glyph: its look-alike, else what `further` gives,
/// else "?".
std::vector<std::uint8_t> replacement_for(char32_t c, const Transliteration& further);

}  // namespace selfview
