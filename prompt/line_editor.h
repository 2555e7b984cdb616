// The one field editor behind every prompt: it edits an InputField record of the image in place,
// on the screen row where the caller's prompt left the cursor.
#pragma once

#include <cstdint>

#include "core/viewer.h"
#include "image/key_codes.h"
#include "image/program_segment.h"
#include "image/screen_layout.h"

namespace selfview {

/// The key that ended editing, by its character code.
enum class FieldExit : std::uint8_t {
  enter = keyboard::kCharEnter,
  esc = keyboard::kCharEsc,
};

/// Lets the reader edit `field` from the cursor, which the caller has put on the field's first
/// cell, and returns the key that ended editing. Enter leaves the text as edited; Esc empties
/// the field and leaves the screen as it was, for the caller's redraw. Keys are taken in this
/// order: Esc and Enter by character code; Del, Left, Right, Ins, Home and End by scan code;
/// Backspace by character code; then the characters 0x1C to 0x7F are typed. Editing starts at
/// the first cell whatever the field holds, so in overwrite mode typing replaces the old text.
/// insert_mode (one flag for all fields, kept between prompts) decides overwrite or insert.
/// Writes nothing but the field's content bytes and insert_mode; the cursor stays where editing
/// ended.
FieldExit edit_field(Viewer& v, InputField field);

/// From the cursor: max blanks in one write, then the text up to its first zero byte (at most
/// max characters), all in kFieldAttribute. The cursor ends where it was.
void draw_field(Viewer& v, InputField field);

/// Writes a zero-ended prompt of the image with teletype output, up to its closing zero byte,
/// in the attributes already on screen.
void show_prompt(Viewer& v, const image_map::Region& prompt);

/// Sets all max content bytes to 0; the terminator is left alone.
void clear_field(InputField field);

}  // namespace selfview
