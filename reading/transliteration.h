// Transliteration: the closest form in code page 437 of a character that has no glyph there and
// no look-alike.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/look_alikes.h"

namespace selfview::reading {

/// Replaces characters that code page 437 cannot show with glibc's transliteration into IBM437
/// (iconv's //TRANSLIT), under the fixed C.UTF-8 locale so that the result does not depend on
/// the user's environment: "ř" becomes "r", "©" "(C)", "—" "--", the ohm sign "Ω".
class Transliterator {
 public:
  Transliterator();
  ~Transliterator();
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  /// The replacement of c, as code page 437 bytes that are all glyphs of printable characters
  /// (never a control byte, so never a line end): "?" when glibc knows no closer form, empty when
  /// it drops the character (a combining accent, a zero-width space).
  std::vector<std::uint8_t> replace(char32_t c);

 private:
  /// (iconv_t)-1 when glibc offers no converter; then every replacement is "?".
  iconv_t converter_;
};

/// A name in ASCII, as glibc transliterates it under C.UTF-8 ("grüße" gives "grusse": accented
/// letters as their base letters); "?" for what it cannot, and for bytes that are not UTF-8.
std::string ascii_transliteration(std::string_view utf8);

/// The Transliteration that the commands ask after the look-alike table: glibc's, knowing no
/// closer form where it gives "?" for a character other than "?".
Transliteration glibc_transliteration();

}  // namespace selfview::reading
