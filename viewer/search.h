// Finding text: the F and C commands, and the order in which every search of the document
// examines its lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/viewer.h"
#include "image/program_segment.h"
#include "viewer/line_scan.h"

namespace selfview {

/// F: asks for a search text on the status row and brings the next line holding it, counted
/// from the view, to row 1 with no sideways shift. Esc, an empty text, a text that fills the
/// field and a text found nowhere leave the view as it was. Always re-enters at full_redraw.
LoopEntry find_text(Viewer& v);

/// C: looks again for the text find last accepted, from the line after the top line, without
/// asking. Always re-enters at full_redraw.
LoopEntry find_next(Viewer& v);

/// Whether the search text (search_length bytes of search_field, or its first byte when
/// search_length is 0 or 1) stands in the line from p on, before the line's CR. Only the line's
/// bytes are folded to capitals; markup is compared as the bytes it is.
bool match_in_line(const ProgramSegment& segment, Address p);

/// Runs `test` on the lines in search order: line s from its byte b (skipped when b lies
/// beyond the line's CR), then lines s + 1 to the last, then, wrapping around, lines 0 to s, the
/// start line now from its first byte. test(from, first, last) examines line `first` from
/// `from` and the lines first + 1 to last from their first bytes, in order, and returns the
/// first of them whose test succeeds (find_in_lines does so with a finder). Returns the first line
/// whose test succeeds, or nothing. Only lines of the document are handed to the test; the end
/// marker is never one.
template <typename LinesTest>
std::optional<LineMatch> search_lines(const ProgramSegment& segment, int s, int b,
                                      LinesTest&& test) {
  const int last = segment.line_count() - 1;
  if (s >= 0 && s <= last && b >= 0) {
    const Address start = segment.line_start(s);
    if (b <= search_stop(segment, start) - start) {
      if (auto found = test(static_cast<Address>(start + b), s, s)) return found;
    }
  }
  const int after = s < 0 ? 0 : s + 1;
  if (after <= last) {
    if (auto found = test(segment.line_start(after), after, last)) return found;
  }
  if (const int wrap_last = std::min(s, last); wrap_last >= 0) {
    if (auto found = test(segment.line_start(0), 0, wrap_last)) return found;
  }
  return std::nullopt;
}

}  // namespace selfview
