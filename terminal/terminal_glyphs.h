// How each byte of the screen shows on a terminal: its code page 437 glyph where the locale can
// write it, else the nearest of the terminal's line-drawing characters or an ASCII stand-in.
#pragma once

#include <array>
#include <string_view>

#include "terminal/terminal_renderer.h"

namespace selfview {

/// For each byte, what the terminal is sent for it under the current LC_CTYPE locale: the
/// glyph's multibyte form where the locale can write it (always in UTF-8) as other than a C1
/// control byte (0x80 to 0x9F, where KOI8-R keeps its box drawing); else the terminal's
/// line-drawing character (`acsc` pairs each VT100 letter with the terminal's own; double and
/// mixed lines become single ones), when alternate_charset; else an ASCII stand-in; else "?".
/// NUL shows as a blank.
std::array<Glyph, 256> glyph_table(std::string_view acsc, bool alternate_charset);

}  // namespace selfview
