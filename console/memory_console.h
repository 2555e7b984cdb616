// The in-memory console: a BIOS screen and a scripted key queue, for tests and scripted runs.
#pragma once

#include <deque>
#include <span>
#include <stdexcept>
#include <vector>

#include "console/screen_console.h"

namespace selfview {

/// Thrown by MemoryConsole::read_key when the script has no key left, so a viewer that waits for
/// more keys than a test gave it stops at once instead of hanging.
class NoKeyLeft : public std::runtime_error {
 public:
  NoKeyLeft() : std::runtime_error("the viewer waited for a key, but the key script is used up") {}
};

class MemoryConsole : public ScreenConsole {
 public:
  MemoryConsole() = default;
  explicit MemoryConsole(std::span<const Keystroke> keys) { push_keys(keys); }

  void push_key(Keystroke key) { keys_.push_back(key); }
  void push_keys(std::span<const Keystroke> keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  std::size_t keys_left() const { return keys_.size(); }

  /// When on, read_key keeps a copy of the screen (cursor included) each time it is called.
  void record_snapshots(bool on) { recording_ = on; }
  const std::vector<BiosScreen>& snapshots() const { return snapshots_; }

  /// Takes the next scripted key; throws NoKeyLeft when there is none.
  Keystroke read_key() override;

 private:
  std::deque<Keystroke> keys_;
  bool recording_ = false;
  std::vector<BiosScreen> snapshots_;
};

}  // namespace selfview
