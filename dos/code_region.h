// The assembled 8086 viewer: the bytes of the code region that every packaged document carries.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "image/document_image.h"

namespace selfview {

/// The 2112 bytes of the code region, viewer_loop first.
std::span<const std::uint8_t, kCodeRegionSize> viewer_code_region();

/// The address of a global label of the 8086 viewer (a routine such as "draw_page" or
/// "viewer_loop"), for tests and measurements; nothing for an unknown name.
std::optional<Address> viewer_symbol(std::string_view name);

}  // namespace selfview
