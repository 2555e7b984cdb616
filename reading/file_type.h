// What a file is, in the words of libmagic (the library of file(1)), so that a program, an
// image or an archive is named as such instead of being read as a text in some encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace selfview::reading {

/// What libmagic says the bytes are, up to its first comma, with an article: "an ELF 64-bit LSB
/// pie executable", "a PNG image" (a trailing " data" left out); "binary data" when libmagic
/// knows no more, or cannot be loaded.
std::string description(std::span<const std::uint8_t> bytes);

/// What not_a_text found.
struct TextCheck {
  /// What the bytes are when they are no text (see description); nothing when they may be read
  /// as one.
  std::optional<std::string> kind;
  /// Why it could not be told: libmagic, which is asked about every file that is not plainly a
  /// text, could not be loaded.
  std::optional<std::string> error;
};

/// Whether the bytes may be read as a text. Valid UTF-8 with no control bytes but those of text
/// may, without libmagic being loaded. Else a file is no text when libmagic finds it binary and
/// knows its kind, or, unless any_byte (a code page 437 text, or one in an encoding named with
/// --from, may hold any byte), when libmagic finds it binary and it holds a NUL byte.
TextCheck not_a_text(std::span<const std::uint8_t> bytes, bool any_byte);

}  // namespace selfview::reading
