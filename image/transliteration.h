// Transliteration: the closest form in code page 437 of a character that has no glyph there.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <vector>

namespace selfview {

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

}  // namespace selfview
