// Jumping to a line number (N) and to a bookmark (F1 to F10).
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfview {

/// N: asks for a line number on the status row and shows that line on row 1.
LoopEntry go_to_line(Viewer& v);

/// F1 to F10: shows the next bookmark marker named `digit` ("1" to "9", "0") at the top left.
LoopEntry jump_to_bookmark(Viewer& v, std::uint8_t digit);

}  // namespace selfview
