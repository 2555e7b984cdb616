#include "screen/document_text.h"

#include <algorithm>

#include "image/image_map.h"
#include "image/markup.h"

namespace selfview {

std::vector<std::vector<Cell>> document_rows(const ProgramSegment& segment) {
  const auto text = segment.bytes().first(segment.text_end());
  std::uint8_t attribute = segment.current_attribute();
  std::vector<std::vector<Cell>> rows(static_cast<std::size_t>(std::max(segment.line_count(), 0)));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t at = segment.line_start(static_cast<int>(i));
    if (at < image_map::kTextStart) continue;
    while (true) {
      const Markup m = classify_markup(text, at);
      if (m.kind == MarkupKind::line_end) break;
      if (m.kind == MarkupKind::colour_code) attribute = m.value;
      if (m.shown != 0) rows[i].push_back({text[at], attribute});
      at += m.taken;
    }
  }
  return rows;
}

}  // namespace selfview
