// Finding text: the F and C commands, and the order in which every search of the document
// examines its lines.
#pragma once

#include <cstdint>
#include <optional>

#include "core/viewer.h"
#include "image/program_segment.h"

namespace selfview {

/// F: asks for a search text on the status row and brings the next line holding it, counted
/// from the view, to row 1 with no sideways shift. Esc, an empty text, a text that fills the
/// field and a text found nowhere leave the view as it was. Always re-enters at full_redraw.
LoopEntry find_text(Viewer& v);

/// C: looks again for the text find last accepted, from the line after the top line, without
/// asking. Always re-enters at full_redraw.
LoopEntry find_next(Viewer& v);

/// Where a search stops reading from p: the first CR at or after p, or the end of the text when
/// no CR comes before it. For a p outside the text, p itself, so nothing is read.
Address search_stop(const ProgramSegment& segment, Address p);

/// Whether the search text (search_length bytes of search_field, or its first byte when
/// search_length is 0 or 1) stands in the line from p on, before the line's CR. Only the line's
/// bytes are folded to capitals; markup is compared as the bytes it is.
bool match_in_line(const ProgramSegment& segment, Address p);

/// A line whose test succeeded, and the position the test found there.
struct LineMatch {
  int line;
  Address at;
  bool operator==(const LineMatch&) const = default;
};

/// Runs `test` (Address from -> std::optional<Address>) on the lines in search order: line s
/// from its byte b (skipped when b lies beyond the line's CR), then lines s + 1 to the last,
/// then, wrapping around, lines 0 to s, the start line now from its first byte. Returns the first
/// line whose test succeeds, or nothing. Only lines of the document are handed to the test;
/// the end marker is never one.
template <typename LineTest>
std::optional<LineMatch> search_lines(const ProgramSegment& segment, int s, int b,
                                      LineTest&& test) {
  const int last = segment.line_count() - 1;
  if (s >= 0 && s <= last && b >= 0) {
    const Address start = segment.line_start(s);
    if (b <= search_stop(segment, start) - start) {
      if (const auto at = test(static_cast<Address>(start + b))) return LineMatch{s, *at};
    }
  }
  for (int line = s < 0 ? 0 : s + 1; line <= last; ++line) {
    if (const auto at = test(segment.line_start(line))) return LineMatch{line, *at};
  }
  for (int line = 0; line <= s && line <= last; ++line) {
    if (const auto at = test(segment.line_start(line))) return LineMatch{line, *at};
  }
  return std::nullopt;
}

}  // namespace selfview
