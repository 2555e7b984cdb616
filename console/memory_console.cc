#include "console/memory_console.h"

namespace selfview {

Keystroke MemoryConsole::read_key() {
  if (recording_) snapshots_.push_back(screen());
  if (keys_.empty()) throw NoKeyLeft();
  const Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace selfview
