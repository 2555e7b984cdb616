// What a terminfo string costs to send once its parameters are filled in, worked out once per
// terminal from the string itself, so that the renderer can weigh every way of moving the
// cursor as numbers and format only the one it sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace selfview {

class CapabilityCost {
 public:
  CapabilityCost() = default;
  /// `capability` as the renderer holds it: without padding, empty where the terminal lacks it.
  explicit CapabilityCost(std::string capability);

  /// The length of terminfo_parameters(capability, a, b): for a string that only prints its
  /// first two parameters (with %d, %c, %i, constants added or taken away), its fixed bytes and
  /// the digits of each printed number; for any other, by formatting it.
  std::size_t operator()(int a, int b = 0) const;

  /// Whether the cost comes from the string's form rather than from formatting it.
  bool modelled() const { return modelled_; }

 private:
  // One number the string prints with %d: parameter 1 or 2 plus an offset, in at least
  // `width` digits.
  struct Printed {
    std::uint8_t parameter = 0;
    std::uint8_t width = 0;
    int offset = 0;
  };
  static constexpr std::size_t kMostPrinted = 4;

  bool read_form();

  std::string capability_;
  bool modelled_ = true;
  std::size_t fixed_ = 0;  // the bytes that do not depend on the parameters
  std::array<Printed, kMostPrinted> printed_{};
  std::size_t printed_count_ = 0;
};

}  // namespace selfview
