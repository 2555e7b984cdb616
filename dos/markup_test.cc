// The 8086 viewer on the markup cases that the C++ drawer and the markup grammar also pass.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "console/keyboard.h"
#include "core/memory_viewer.h"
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
    MemoryViewer w;
    w.segment->load_image(
        build_image(testing::bytes(c.text), viewer_code_region(), testing::title_row()));
    w.console.push_keys(std::array{keyboard::kEsc});
    w.console.record_snapshots(true);
    emu::run_program(*w.segment, w.console, w.dos, emu::WriteMap::for_viewer(*w.segment), kBudget);
    expect_page(w.console.snapshots().at(0), {.rows = c.rows, .attributes = c.attributes});
  }
}

}  // namespace
}  // namespace selfview
