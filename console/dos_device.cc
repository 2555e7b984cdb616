#include "console/dos_device.h"

namespace selfview {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

DosDevice dos_device(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  if (same_letters(name, "LPT1") || same_letters(name, "PRN")) return DosDevice::lpt1;
  if (same_letters(name, "LPT2")) return DosDevice::lpt2;
  if (same_letters(name, "NUL")) return DosDevice::nul;
  return DosDevice::none;
}

}  // namespace selfview
