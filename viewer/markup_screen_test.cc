// The markup cases read by the C++ drawer and by the markup grammar that import, check and the
// bookmark scan use; dos/markup_test.cc reads them with the 8086 viewer.
#include <gtest/gtest.h>

#include "image/markup.h"
#include "screen/draw.h"
#include "screen/markup_cases.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::expect_page;
using testing::kMarkupCases;
using testing::MarkupCase;
using testing::TestViewer;

TEST(MarkupCases, TheDrawerShowsEachAsTheTableSays) {
  for (const MarkupCase& c : kMarkupCases) {
    SCOPED_TRACE(c.what);
    TestViewer t(c.text);
    t.run("Esc");
    expect_page(t.screens().at(0), {.rows = c.rows, .attributes = c.attributes});
  }
}

// Draws the page as classify_markup reads each line, between the frame and the status row that
// the drawer draws: at most 80 shown characters a line, each the byte at its reading's position.
void draw_page_by_grammar(TestViewer& t) {
  ProgramSegment& segment = t.segment();
  const auto text = segment.bytes().first(segment.text_end());
  std::uint8_t attribute = segment.current_attribute();
  for (int i = 0; i < segment.line_count() && i < kTextRows; ++i) {
    const auto row = static_cast<std::uint8_t>(kFirstTextRow + i);
    std::size_t at = segment.line_start(i);
    for (std::uint8_t column = 0; column < kScreenColumns;) {
      const Markup m = classify_markup(text, at);
      if (m.kind == MarkupKind::line_end) break;
      if (m.kind == MarkupKind::colour_code) attribute = m.value;
      if (m.shown != 0) {
        t.console().set_cursor({row, column++});
        t.console().write_char_attr(text[at], attribute, 1);
      }
      at += m.taken;
    }
  }
}

TEST(MarkupCases, TheGrammarReadsEachAsTheTableSays) {
  for (const MarkupCase& c : kMarkupCases) {
    SCOPED_TRACE(c.what);
    TestViewer t(c.text);
    draw_frame(t.viewer());
    draw_page_by_grammar(t);
    draw_status(t.viewer());
    expect_page(t.console().screen(), {.rows = c.rows, .attributes = c.attributes});
  }
}

}  // namespace
}  // namespace selfview
