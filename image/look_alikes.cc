#include "image/look_alikes.h"

#include <algorithm>
#include <iterator>

namespace selfview {
namespace {

struct LookAlike {
  char32_t code_point;
  std::uint8_t byte;
};

constexpr LookAlike kLookAlikes[] = {
#include "image/look_alikes.inc"
};

static_assert(std::is_sorted(std::begin(kLookAlikes), std::end(kLookAlikes),
                             [](const LookAlike& a, const LookAlike& b) {
                               return a.code_point < b.code_point;
                             }),
              "look_alike searches the table by code point");

constexpr std::uint8_t kUnknown = '?';

}  // namespace

std::optional<std::uint8_t> look_alike(char32_t c) {
  const auto it = std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), c,
                                   [](const LookAlike& a, char32_t v) { return a.code_point < v; });
  if (it == std::end(kLookAlikes) || it->code_point != c) return std::nullopt;
  return it->byte;
}

std::vector<std::uint8_t> replacement_for(char32_t c, const Transliteration& further) {
  if (const auto near = look_alike(c)) return {*near};
  if (further) {
    if (auto bytes = further(c)) return std::move(*bytes);
  }
  return {kUnknown};
}

}  // namespace selfview
