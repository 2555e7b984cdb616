// Until the 8086 viewer is assembled into the build, documents carry a blank code region.
#include "dos/code_region.h"

namespace selfview {

std::span<const std::uint8_t, kCodeRegionSize> viewer_code_region() { return blank_code_region(); }

}  // namespace selfview
