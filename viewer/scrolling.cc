#include "viewer/scrolling.h"

#include "screen/draw.h"

namespace selfview {
namespace {

constexpr std::uint8_t kOneRow = 1;

/// a + b in 16 bits, wrapping as the 8086's ADD does.
std::int16_t add16(std::int16_t a, int b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

/// The LineTable's end marker plus the page's 23 rows: line_entry_count minus this is the top
/// of the last full page, the number of lines - 23.
constexpr int kLastPageEntries = kTextRows + 1;

/// The top of the last full page, line_entry_count - 24, as a signed 16-bit number.
std::int16_t last_page_top(const ProgramSegment& s) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(s.line_entry_count() - kLastPageEntries));
}

/// line_entry_count above 23: the document has at least a page of lines, and with more than a
/// page its last full page starts below line 0.
bool at_least_a_page(const ProgramSegment& s) {
  return s.line_entry_count() > kTextRows;
}

}  // namespace

// The sideways steps take column_offset as the count of skipped bytes that it is, unsigned: a
// bookmark more than 32767 bytes into a line leaves a value that a signed reading would take
// for negative, and Left must still step back 20 from it and Right bring it to 1020.
LoopEntry shift_left(Viewer& v) {
  const auto offset = static_cast<std::uint16_t>(v.segment.column_offset());
  v.segment.set_column_offset(
      offset < kSidewaysStep ? std::int16_t{0} : static_cast<std::int16_t>(offset - kSidewaysStep));
  return LoopEntry::full_redraw;
}

LoopEntry shift_right(Viewer& v) {
  const int offset = static_cast<std::uint16_t>(v.segment.column_offset()) + kSidewaysStep;
  v.segment.set_column_offset(offset >= kLargestColumnOffset ? kLargestColumnOffset
                                                             : static_cast<std::int16_t>(offset));
  return LoopEntry::full_redraw;
}

LoopEntry go_home(Viewer& v) {
  v.segment.set_column_offset(0);
  v.segment.set_top_line(0);
  return LoopEntry::home_entry;
}

LoopEntry go_end(Viewer& v) {
  v.segment.set_column_offset(0);
  v.segment.set_top_line(last_page_top(v.segment));
  clamp_top_line(v);
  return LoopEntry::full_redraw;
}

LoopEntry page_up(Viewer& v) {
  if (v.segment.top_line() == 0) return LoopEntry::key_wait;
  v.segment.set_top_line(add16(v.segment.top_line(), -kPageStep));
  clamp_top_line(v);
  return LoopEntry::full_redraw;
}

LoopEntry page_down(Viewer& v) {
  v.segment.set_top_line(add16(v.segment.top_line(), kPageStep));
  clamp_top_line(v);
  return LoopEntry::full_redraw;
}

LoopEntry line_down(Viewer& v) {
  if (!at_least_a_page(v.segment) || v.segment.top_line() >= last_page_top(v.segment)) {
    return LoopEntry::status_redraw;
  }
  v.segment.set_top_line(add16(v.segment.top_line(), 1));
  scroll_text_area_up(v);
  v.segment.set_draw_row(kLastTextRow);
  draw_page_line(v, v.segment.top_line() + kTextRows - 1);
  return LoopEntry::status_redraw;
}

LoopEntry line_up(Viewer& v) {
  if (v.segment.top_line() == 0) return LoopEntry::key_wait;
  v.segment.set_top_line(add16(v.segment.top_line(), -1));
  scroll_text_area_down(v);
  v.segment.set_draw_row(kFirstTextRow);
  draw_page_line(v, v.segment.top_line());
  return LoopEntry::status_redraw;
}

void clamp_top_line(Viewer& v) {
  if (v.segment.top_line() < 0) {
    v.segment.set_top_line(0);
  } else if (!at_least_a_page(v.segment)) {
    v.segment.set_top_line(0);
  } else if (v.segment.top_line() > last_page_top(v.segment)) {
    v.segment.set_top_line(last_page_top(v.segment));
  }
}

void scroll_text_area_up(Viewer& v) {
  v.console.scroll_up(kOneRow, v.segment.current_attribute(), kTextArea);
}

void scroll_text_area_down(Viewer& v) {
  v.console.scroll_down(kOneRow, v.segment.current_attribute(), kTextArea);
}

}  // namespace selfview
