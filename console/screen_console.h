// A console whose screen is a BiosScreen in memory: the screen operations act on the model,
// and each kind of console says how keys arrive (a script, a terminal).
#pragma once

#include "console/bios_screen.h"
#include "console/console.h"

namespace selfview {

class ScreenConsole : public Console {
 public:
  const BiosScreen& screen() const { return screen_; }
  BiosScreen& screen() { return screen_; }

  void set_cursor(Cursor at) override { screen_.set_cursor(at); }
  Cursor read_cursor() override { return screen_.cursor(); }
  void scroll_up(std::uint8_t count, std::uint8_t fill, Window window) override {
    screen_.scroll_up(count, fill, window);
  }
  void scroll_down(std::uint8_t count, std::uint8_t fill, Window window) override {
    screen_.scroll_down(count, fill, window);
  }
  void write_char_attr(std::uint8_t character, std::uint8_t attribute,
                       std::uint16_t count) override {
    screen_.write_char_attr(character, attribute, count);
  }
  void write_cells(Cursor at, std::span<const Cell> cells) override {
    screen_.write_cells(at, cells);
  }
  void teletype(std::uint8_t character) override { screen_.teletype(character); }

 private:
  BiosScreen screen_;
};

}  // namespace selfview
