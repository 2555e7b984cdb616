// The assembled 8086 viewer: the bytes of the code region that every packaged document carries.
#pragma once

#include <span>

#include "image/document_image.h"

namespace selfview {

/// The 2112 bytes of the code region, viewer_loop first.
std::span<const std::uint8_t, kCodeRegionSize> viewer_code_region();

}  // namespace selfview
