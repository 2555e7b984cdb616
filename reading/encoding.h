// Encodings: a text in whatever encoding it was written becomes what the import takes, UTF-8 in
// normalisation form C (or code page 437 bytes as they are).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/text_import.h"

namespace selfview::reading {

/// Whether the bytes are all valid UTF-8 (shortest forms, no surrogates, nothing above
/// U+10FFFF).
bool valid_utf8(std::span<const std::uint8_t> bytes);

struct DecodeOptions {
  /// The encoding named with --from: any that iconv knows, or "utf-8,OTHER": UTF-8 where the
  /// bytes are valid UTF-8 and OTHER for each run of bytes that is not.
  std::optional<std::string> from;
  /// The text is in code page 437: its bytes are taken as they are.
  bool cp437 = false;
};

struct DecodedText {
  /// UTF-8 in normalisation form C, or the code page 437 bytes; empty on an error.
  std::vector<std::uint8_t> text;
  /// Where and why the text cannot be read, line and column counting the characters read.
  std::optional<ImportError> error;
};

/// Decodes a text. Without --from, a text that starts with a UTF-16 or UTF-32 byte order mark is
/// read in that encoding, and any other must be UTF-8: one that is not is refused with the
/// encoding it looks like (uchardet's guess) and the option that reads it, and a text that is
/// UTF-8 but for some lines with the count of those lines and the option that reads both. The
/// result, unless in code page 437, is brought to normalisation form C (utf8proc, loaded for the
/// first line that holds a character that may compose), so that a letter and a combining accent
/// become the accented letter that code page 437 may have.
DecodedText decode_text(std::vector<std::uint8_t> bytes, const DecodeOptions& options);

/// The encoding that uchardet takes the bytes for ("WINDOWS-1252", "ISO-8859-1"), or "" when it
/// cannot tell or cannot be loaded.
std::string guess_encoding(const std::vector<std::uint8_t>& bytes);

/// Whether code point c composes with nothing: it is its own normalisation form C, of
/// combining class 0, and the second of no composition. A text of such characters alone is in
/// form C whatever their order, and decode_text brings it there without utf8proc: ASCII and the
/// rest of Latin, punctuation, arrows, mathematical operators, box drawing, the shapes, and
/// every glyph of code page 437.
bool composes_with_nothing(char32_t c);

}  // namespace selfview::reading
