// The 8086 viewer on the markup cases that the C++ drawer and the markup grammar also pass.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "console/keyboard.h"
#include "console/memory_console.h"
#include "console/memory_dos_services.h"
#include "dos/code_region.h"
#include "emu/dos_machine.h"
#include "image/document_image.h"
#include "screen/markup_cases.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::expect_page;
using testing::kMarkupCases;
using testing::MarkupCase;

TEST(MarkupCases, The8086ViewerShowsEachAsTheTableSays) {
  constexpr std::uint64_t kBudget = 5'000'000;
  for (const MarkupCase& c : kMarkupCases) {
    SCOPED_TRACE(c.what);
    ProgramSegment segment;
    segment.load_image(
        build_image(std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()),
                    viewer_code_region(), testing::title_row()));
    const std::array keys = {keyboard::kEsc};
    MemoryConsole console(keys);
    console.record_snapshots(true);
    MemoryDosServices dos(console);
    emu::run_program(segment, console, dos, emu::WriteMap::for_viewer(segment), kBudget);
    expect_page(console.snapshots().at(0), {.rows = c.rows, .attributes = c.attributes});
  }
}

}  // namespace
}  // namespace selfview
