#include "prompt/line_editor.h"

#include "console/keyboard.h"

namespace selfview {
namespace {

using keyboard::kCharBackspace;
using keyboard::kFirstTypedChar;
using keyboard::kLastTypedChar;
constexpr std::uint8_t kSpace = ' ';

Cursor cell_of(Cursor first, int p) {
  return {first.row, static_cast<std::uint8_t>(first.column + p)};
}

// One call of the editor: the field, its first cell and the editing position p (0 to max),
// with the cursor kept on the first cell plus p.
class FieldEditor {
 public:
  FieldEditor(Viewer& v, InputField field)
      : v_(v), field_(field), first_(v.console.read_cursor()), max_(field.max()) {}

  FieldExit run() {
    draw_field(v_, field_);
    for (;;) {
      const Keystroke key = v_.console.read_key();
      if (key.char_code == static_cast<std::uint8_t>(FieldExit::esc)) {
        clear_field(field_);
        return FieldExit::esc;
      }
      if (key.char_code == static_cast<std::uint8_t>(FieldExit::enter)) return FieldExit::enter;
      switch (key.scan_code) {
        case keyboard::kScanDel:
          delete_at_p();
          continue;
        case keyboard::kScanLeft:
          left();
          continue;
        case keyboard::kScanRight:
          right();
          continue;
        case keyboard::kScanIns:
          v_.segment.set_insert_mode(static_cast<std::uint8_t>(v_.segment.insert_mode() ^ 1));
          continue;
        case keyboard::kScanHome:
        case keyboard::kScanEnd:
          clear_field(field_);
          redraw();
          continue;
        default:
          break;
      }
      if (key.char_code == kCharBackspace) {
        if (p_ > 0) {
          move_to(p_ - 1);
          delete_at_p();
        }
      } else if (key.char_code >= kFirstTypedChar && key.char_code <= kLastTypedChar && p_ < max_) {
        type(key.char_code);
      }
    }
  }

 private:
  void move_to(int p) {
    p_ = p;
    v_.console.set_cursor(cell_of(first_, p_));
  }

  void redraw() {
    v_.console.set_cursor(first_);
    draw_field(v_, field_);
    move_to(p_);
  }

  // A space left behind at the end of the text is taken back when Left moves over it.
  void left() {
    if (p_ == 0) return;
    if (field_.content(p_) == 0 && field_.content(p_ - 1) == kSpace) {
      field_.set_content(p_ - 1, 0);
    }
    move_to(p_ - 1);
  }

  // Moving right past the end of the text extends it with a space, so that what is typed there
  // joins the text. The cell already shows a blank of the field.
  void right() {
    if (p_ == max_) return;
    if (field_.content(p_) == 0) field_.set_content(p_, kSpace);
    move_to(p_ + 1);
  }

  // Content bytes p + 1 up to the terminator move one place left, so the last content byte
  // becomes 0; at p = max nothing moves.
  void delete_at_p() {
    for (int i = p_; i < max_; ++i)
      field_.set_content(i, field_.content(i + 1));
    redraw();
  }

  void type(std::uint8_t c) {
    if (v_.segment.insert_mode() == 1) {
      for (int i = max_ - 1; i > p_; --i)
        field_.set_content(i, field_.content(i - 1));
      redraw();
    }
    field_.set_content(p_, c);
    v_.console.write_char_attr(c, kFieldAttribute, 1);
    move_to(p_ + 1);
  }

  Viewer& v_;
  InputField field_;
  const Cursor first_;
  const int max_;
  int p_ = 0;
};

}  // namespace

FieldExit edit_field(Viewer& v, InputField field) {
  return FieldEditor(v, field).run();
}

void draw_field(Viewer& v, InputField field) {
  const Cursor first = v.console.read_cursor();
  const int max = field.max();
  v.console.write_char_attr(kSpace, kFieldAttribute, static_cast<std::uint16_t>(max));
  for (int k = 0; k < max && field.content(k) != 0; ++k) {
    v.console.set_cursor(cell_of(first, k));
    v.console.write_char_attr(field.content(k), kFieldAttribute, 1);
  }
  v.console.set_cursor(first);
}

void show_prompt(Viewer& v, const image_map::Region& prompt) {
  for (Address a = prompt.address; a < prompt.end() && v.segment.byte(a) != 0; ++a) {
    v.console.teletype(v.segment.byte(a));
  }
}

void clear_field(InputField field) {
  for (int i = 0; i < field.max(); ++i)
    field.set_content(i, 0);
}

}  // namespace selfview
