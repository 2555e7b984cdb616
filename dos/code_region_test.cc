#include "dos/code_region.h"

#include <gtest/gtest.h>

#include "image/command_set.h"
#include "image/image_map.h"

namespace selfview {
namespace {

namespace map = image_map;

std::uint16_t region_word(std::span<const std::uint8_t, kCodeRegionSize> code, Address a) {
  const std::size_t i = a - map::code_region.address;
  return static_cast<std::uint16_t>(code[i] | code[i + 1] << 8);
}

TEST(CodeRegion, ViewerLoopStartsTheRegionWhereTheEntryPairCallLands) {
  EXPECT_EQ(viewer_symbol("viewer_loop"), map::code_region.address);
}

TEST(CodeRegion, DispatchTableHoldsTheHandlersInCommandIndexOrder) {
  const auto code = viewer_code_region();
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const char* handler = handler_name(static_cast<CommandIndex>(i));
    SCOPED_TRACE(handler);
    const Address entry =
        region_word(code, static_cast<Address>(map::dispatch_table.address + 2 * i));
    EXPECT_EQ(viewer_symbol(handler), entry);
    EXPECT_GE(entry, map::code_region.address);
    EXPECT_LT(entry, map::code_region.end());
    EXPECT_FALSE(entry >= map::dispatch_table.address && entry < map::dispatch_table.end());
    EXPECT_NE(entry, map::insert_mode.address);
  }
}

TEST(CodeRegion, InsertModeIsStoredAsOverwrite) {
  EXPECT_EQ(viewer_code_region()[map::insert_mode.image_offset() - map::code_region.image_offset()],
            0);
}

}  // namespace
}  // namespace selfview
