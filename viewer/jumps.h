// Jumping to a line number (N) and to a bookmark (F1 to F10).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/viewer.h"
#include "image/image_map.h"
#include "image/program_segment.h"

namespace selfview {

/// N: asks for a line number on the status row and shows that line on row 1, keeping the
/// sideways shift. 0 stands for line 1. Esc, an empty field, a refused number and a number above
/// the number of lines leave the view as it was. Always re-enters at full_redraw.
LoopEntry go_to_line(Viewer& v);

/// F1 to F10: shows the next bookmark marker named `digit` ("1" to "9", "0"), counted from one
/// byte after the top left of the view, at the top left: top_line its line, column_offset its
/// tilde's offset. Without such a marker the view stays. Always re-enters at full_redraw.
LoopEntry jump_to_bookmark(Viewer& v, std::uint8_t digit);

/// The number typed in the line number field's four bytes: up to three leading spaces, one to
/// four digits, then nothing more or a space or zero byte, after which anything may follow.
/// Nothing (refused) for any other content.
std::optional<int> parse_line_number(
    std::span<const std::uint8_t, image_map::kLineNumberFieldMax> content);

/// The first bookmark marker named `digit` in the line from p on, before its CR: the address of
/// its tilde. Two tildes are a literal tilde and open nothing; a byte after a tilde and number
/// sign that is not the digit is read afresh, since it may open the next markup.
std::optional<Address> scan_bookmark(const ProgramSegment& segment, Address p, std::uint8_t digit);

}  // namespace selfview
