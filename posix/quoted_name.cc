#include "posix/quoted_name.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace selfview {
namespace {

constexpr char32_t kDelete = 0x7F;
constexpr char32_t kLastC1 = 0x9F;

// The length of the UTF-8 sequence at the start of s and its code point, or nothing when s
// does not start with a whole, shortest-form sequence of a code point that is not a surrogate.
std::optional<std::pair<std::size_t, char32_t>> utf8_at(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = b(0);
  if (lead < 0x80) return std::pair{std::size_t{1}, char32_t{lead}};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (b(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{length, c};
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= kDelete && c <= kLastC1);
}

// A control byte, or a byte that is no part of a UTF-8 character, as $'...' writes it.
std::string escaped(std::uint8_t byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      break;
  }
  std::string octal = "\\";
  octal += static_cast<char>('0' + (byte >> 6));
  octal += static_cast<char>('0' + (byte >> 3 & 7));
  octal += static_cast<char>('0' + (byte & 7));
  return octal;
}

}  // namespace

std::string quoted_name(std::string_view name) {
  // Each piece of the name: a character shown as it is, or bytes to escape.
  struct Piece {
    std::string_view bytes;
    bool shown;
  };
  std::vector<Piece> pieces;
  bool clean = true;
  for (std::size_t at = 0; at < name.size();) {
    const auto character = utf8_at(name.substr(at));
    if (character && !is_control(character->second)) {
      pieces.push_back({name.substr(at, character->first), true});
      at += character->first;
    } else {
      // A control character, UTF-8 or not, is escaped byte by byte.
      const std::size_t length = character ? character->first : 1;
      pieces.push_back({name.substr(at, length), false});
      at += length;
      clean = false;
    }
  }
  if (clean) return std::string(name);
  std::string out;
  bool in_quotes = false;
  bool in_escapes = false;
  for (const Piece& piece : pieces) {
    if (piece.shown && !in_quotes) {
      if (in_escapes) out += '\'';
      in_escapes = false;
      out += '\'';
      in_quotes = true;
    }
    if (!piece.shown && !in_escapes) {
      if (in_quotes) out += '\'';
      in_quotes = false;
      out += "$'";
      in_escapes = true;
    }
    if (piece.shown) {
      out += piece.bytes == "'" ? std::string("'\\''") : std::string(piece.bytes);
    } else {
      for (const char c : piece.bytes)
        out += escaped(static_cast<std::uint8_t>(c));
    }
  }
  out += '\'';
  return out;
}

}  // namespace selfview
