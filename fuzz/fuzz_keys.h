// The keys that the viewer fuzz target presses, one input byte each, so that a mutation of one
// byte changes one key. Shared with the seed writer, which spells the corpus's key scripts in
// the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/keyboard.h"

namespace selfview::fuzz {

/// Bytes below kNamedKeys.size() press these keys; the others type a printable character.
inline constexpr std::array<Keystroke, 24> kNamedKeys = {
    keyboard::kEsc,
    keyboard::kEnter,
    keyboard::kBackspace,
    keyboard::kTab,
    keyboard::kLeft,
    keyboard::kRight,
    keyboard::kUp,
    keyboard::kDown,
    keyboard::kHome,
    keyboard::kEnd,
    keyboard::kPgUp,
    keyboard::kPgDn,
    keyboard::kIns,
    keyboard::kDel,
    keyboard::function_key(1),
    keyboard::function_key(2),
    keyboard::function_key(3),
    keyboard::function_key(4),
    keyboard::function_key(5),
    keyboard::function_key(6),
    keyboard::function_key(7),
    keyboard::function_key(8),
    keyboard::function_key(9),
    keyboard::function_key(10),
};
inline constexpr int kFirstPrintable = ' ';
inline constexpr int kPrintableCount = 0x7F - ' ';

/// The key that an input byte presses.
inline Keystroke key_of_byte(std::uint8_t b) {
  if (b < kNamedKeys.size()) return kNamedKeys[b];
  const int c = kFirstPrintable + (b - static_cast<int>(kNamedKeys.size())) % kPrintableCount;
  return *keyboard::key_for_char(static_cast<char>(c));
}

/// The byte that presses key, or nothing when no byte does.
inline std::optional<std::uint8_t> byte_of_key(Keystroke key) {
  for (int b = 0; b < 256; ++b) {
    if (key_of_byte(static_cast<std::uint8_t>(b)) == key) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

}  // namespace selfview::fuzz
