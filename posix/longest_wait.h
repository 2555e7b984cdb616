// How long the program waits on another process (a reader of its output, a writer of its input,
// the print spooler) before it gives up on it: long enough for a slow one, short enough that
// nothing waits without an end.
#pragma once

#include <chrono>

namespace selfview {

inline constexpr std::chrono::seconds kLongestWait{5};

}  // namespace selfview
