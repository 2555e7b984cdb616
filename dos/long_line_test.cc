// The 8086 viewer on a line longer than 32767 bytes, where column_offset no longer fits a
// signed 16-bit number: a bookmark jump still goes on from one byte after the top left of the
// view, as the sideways skip of the page counts that offset unsigned.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/keyboard.h"
#include "console/memory_console.h"
#include "console/memory_dos_services.h"
#include "dos/code_region.h"
#include "emu/dos_machine.h"
#include "image/document_image.h"

namespace selfview {
namespace {

TEST(LongLine, BookmarkJumpsGoOnAlongTheLinePastOffset32767) {
  std::string line(40000, 'x');
  for (const std::size_t at : {100u, 33000u, 36000u})
    line.replace(at, 3, "~#1");
  const std::string text = line + "\r\nsecond\r\n";
  const std::array<std::uint8_t, kTitleRowSize> title{};
  ProgramSegment segment;
  segment.load_image(
      build_image(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  viewer_code_region(), title));

  const std::array keys = {keyboard::function_key(1), keyboard::function_key(1),
                           keyboard::function_key(1), keyboard::kEsc};
  MemoryConsole console(keys);
  console.record_snapshots(true);
  MemoryDosServices dos(console);
  emu::run_program(segment, console, dos, emu::WriteMap::for_viewer(segment), 50'000'000);

  EXPECT_EQ(segment.top_line(), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(segment.column_offset()), 36000);
  // At the last key wait the status row shows Col 001: 36001, its last three digits.
  ASSERT_EQ(console.snapshots().size(), 4u);
  const BiosScreen& shown = console.snapshots().back();
  std::string col;
  for (int c = 72; c < 79; ++c)
    col += static_cast<char>(shown.cell(24, c).character);
  EXPECT_EQ(col, "Col 001");
}

}  // namespace
}  // namespace selfview
