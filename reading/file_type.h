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
/// knows no more.
std::string description(std::span<const std::uint8_t> bytes);

/// Nothing when the bytes may be read as a text; else what they are (see description). A file
/// is no text when libmagic finds it binary and knows its kind, or, unless any_byte (a code page
/// 437 text, or one in an encoding named with --from, may hold any byte), when libmagic finds it
/// binary and it holds a NUL byte.
std::optional<std::string> not_a_text(std::span<const std::uint8_t> bytes, bool any_byte);

}  // namespace selfview::reading
