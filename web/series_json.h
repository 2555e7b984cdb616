// A series of documents as the page reads it: a JSON list whose entries give each document's
// name, title, size and lines (and, in a page that holds its series, the packaged file in
// base64). Written by `selfview html` into the page and by the core in the page for the files
// a reader opens, so that both read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/cp437.h"
#include "image/image_map.h"

namespace selfview::web {

/// Appends text to out as the contents of a JSON string. "<" is escaped too, so that nothing
/// written can end or open markup in the script element that holds a series.
inline void append_json_string(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || c == '<') {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
}

/// The bytes of an image's title row that show, without the NULs and blanks around them.
inline std::span<const std::uint8_t> title_bytes(std::span<const std::uint8_t> image) {
  const auto row = image.subspan(image_map::title_row.image_offset(), image_map::title_row.size);
  std::size_t first = 0;
  std::size_t last = row.size();
  const auto blank = [](std::uint8_t b) { return b == 0 || b == ' '; };
  while (first < last && blank(row[first]))
    ++first;
  while (last > first && blank(row[last - 1]))
    --last;
  return row.subspan(first, last - first);
}

/// The entry of one document image: {"name":...,"title":...,"size":...,"lines":...}, with
/// "file":"BASE64" before the closing brace when file_base64 is given. size is the size of its
/// packaged file; the title is each byte of the title row as its glyph.
inline std::string document_json(std::string_view name, std::span<const std::uint8_t> image,
                                 std::size_t size,
                                 std::optional<std::string_view> file_base64 = std::nullopt) {
  std::string title;
  for (const std::uint8_t b : title_bytes(image))
    title += cp437::glyph_utf8(b);
  const std::size_t count_at = image_map::line_entry_count.image_offset();
  const unsigned lines = static_cast<unsigned>(image[count_at] | image[count_at + 1] << 8) - 1;
  std::string out = "{\"name\":\"";
  append_json_string(out, name);
  out += "\",\"title\":\"";
  append_json_string(out, title);
  out += "\",\"size\":" + std::to_string(size) + ",\"lines\":" + std::to_string(lines);
  if (file_base64) {
    out += ",\"file\":\"";
    out += *file_base64;
    out += '"';
  }
  return out + "}";
}

}  // namespace selfview::web
