// The bytes that mean something in a document text: the line end, and the tilde that opens the
// markup (colour code, literal tilde, bookmark marker).
#pragma once

#include <cstdint>

namespace selfview::text_bytes {

inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kLf = 0x0A;
/// Opens markup: a colour code (two hexadecimal digits), a literal tilde, a bookmark marker.
inline constexpr std::uint8_t kTilde = '~';
/// After a tilde: a bookmark marker, named by the byte that follows.
inline constexpr std::uint8_t kNumberSign = '#';

constexpr bool is_line_end(std::uint8_t b) {
  return b == kCr || b == kLf;
}

/// The value 0 to 15 of a hexadecimal digit of either case, or -1 for any other byte.
constexpr int hex_digit_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace selfview::text_bytes
