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

// Texts where every line mixes plain runs of every length with markup of every kind, tildes,
// digits and number signs thick among the plain bytes, each line of any length up to well past
// the screen: the drawer, which takes runs in blocks and colour codes by table, must show
// what the grammar reads, attribute carried from line to line included.
TEST(MarkupCases, TheDrawerShowsWhatTheGrammarReadsOfMixedMarkup) {
  constexpr std::string_view kBytes = "~~~~~~#0aF9gx \x01\x09\x0c\xff";
  constexpr int kTexts = 300;
  std::uint32_t state = 2026;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int n = 0; n < kTexts; ++n) {
    std::string text;
    for (int line = 0; line < kTextRows; ++line) {
      const std::uint32_t length = next(200);
      // A line is mostly runs of one byte or markup of a few, so that blocks end anywhere.
      const std::uint32_t plain_run = 1 + next(20);
      for (std::uint32_t k = 0; k < length; ++k) {
        text += next(plain_run) == 0 ? kBytes[next(static_cast<std::uint32_t>(kBytes.size()))]
                                     : static_cast<char>('a' + next(26));
      }
      text += "\r\n";
    }
    SCOPED_TRACE(text);
    TestViewer drawn(text);
    draw_frame(drawn.viewer());
    draw_page(drawn.viewer());
    draw_status(drawn.viewer());
    TestViewer read(text);
    draw_frame(read.viewer());
    draw_page_by_grammar(read);
    draw_status(read.viewer());
    ASSERT_EQ(drawn.console().screen(), read.console().screen());
  }
}

}  // namespace
}  // namespace selfview
