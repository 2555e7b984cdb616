#include "prompt/write_document.h"

#include <algorithm>
#include <string>

#include "prompt/line_editor.h"
#include "screen/draw.h"

namespace selfview {
namespace {

constexpr Cursor kWritePromptCell{kWritePromptRow, 0};
constexpr std::uint8_t kReadWrite = 2;

}  // namespace

LoopEntry write_document(Viewer& v) {
  ProgramSegment& segment = v.segment;
  draw_frame(v);
  v.console.set_cursor(kWritePromptCell);
  const auto all = segment.bytes();
  v.dos.display_string(all.subspan(image_map::write_prompt.address, image_map::write_prompt.size));
  InputField field = segment.file_name_field();
  if (edit_field(v, field) != FieldExit::enter) return LoopEntry::full_redraw;

  // The name is not examined: DOS refuses an empty or impossible one.
  std::string name;
  for (int i = 0; i < field.text_length(); ++i)
    name += static_cast<char>(field.content(i));
  auto handle = v.dos.create_file(name);
  if (!handle) handle = v.dos.open_file(name, kReadWrite);
  if (!handle) return LoopEntry::full_redraw;
  // The stored text as it stands, markup and CR LF included; never past the segment's end.
  const std::size_t length =
      std::min<std::size_t>(segment.text_length(), ProgramSegment::kSize - image_map::kTextStart);
  v.dos.write_file(*handle, all.subspan(image_map::kTextStart, length));
  v.dos.close_file(*handle);
  return LoopEntry::full_redraw;
}

}  // namespace selfview
