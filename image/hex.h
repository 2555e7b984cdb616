// Numbers as selfview's messages show them: "0x" and upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace selfview {

/// "0x" and at least `digits` hexadecimal digits of `value`, leading zeros included: hex(0x1A)
/// is "0x001A", hex(0x1A, 2) is "0x1A", hex(0x12345) is "0x12345".
inline std::string hex(std::uint32_t value, int digits = 4) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace selfview
