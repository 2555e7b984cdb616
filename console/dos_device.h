// The DOS device names that the write command may be given instead of a file name, shared by
// every platform's DOS services.
#pragma once

#include <cstdint>
#include <string_view>

namespace selfview {

enum class DosDevice : std::uint8_t { none, lpt1, lpt2, nul };

/// Which DOS device a name stands for: LPT1 (or its other name PRN), LPT2 or NUL, in any case of
/// its letters and with one trailing colon allowed; none for every other name.
DosDevice dos_device(std::string_view name);

}  // namespace selfview
