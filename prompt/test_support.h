// Shared pieces of the prompt and search tests: a loaded document, key scripts, field records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "image/document_image.h"
#include "image/program_segment.h"
#include "viewer/test_viewer.h"

namespace selfview::testing {

inline std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

/// A program segment holding the image of `text`, as DOS would load it, with the title of
/// every test document.
inline std::unique_ptr<ProgramSegment> load_document(std::string_view text) {
  const auto t = bytes(text);
  if (const auto problem = check_text(t)) throw std::invalid_argument(problem->message);
  auto segment = std::make_unique<ProgramSegment>();
  segment->load_image(build_image(t, blank_code_region(), title_row()));
  return segment;
}

/// Keys by name ("a b Right Enter"); a bad name throws, so a typo fails the test.
inline std::vector<Keystroke> keys(std::string_view script) {
  std::string error;
  const auto k = keyboard::parse_key_script(script, &error);
  if (!k) throw std::invalid_argument(error);
  return *k;
}

/// The keys that type `text` character by character.
inline std::vector<Keystroke> typing(std::string_view text) {
  std::vector<Keystroke> k;
  for (const char c : text)
    k.push_back(*keyboard::key_for_char(c));
  return k;
}

inline std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Writes `text` into a field's content from byte 0, zeros after it.
inline void fill_field(InputField field, std::string_view text) {
  for (int i = 0; i < field.max(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    field.set_content(i, k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0);
  }
}

/// A field's whole record: the max byte, every content byte and the terminator.
inline std::string field_record(const ProgramSegment& segment, Address field) {
  const auto all = segment.bytes();
  const std::size_t size = all[field] + 2u;
  return {all.begin() + field, all.begin() + field + static_cast<std::ptrdiff_t>(size)};
}

/// The record a field of `max` bytes holding exactly `content` (zeros after it) has.
inline std::string record_of(std::uint8_t max, std::string_view content) {
  std::string r(max + 2u, '\0');
  r[0] = static_cast<char>(max);
  r.replace(1, content.size(), content);
  return r;
}

/// A document of `count` lines, "Line 0000" to "Line <count - 1>" (four digits, the index),
/// except those given in `lines` by index. Every line ends with CR LF.
inline std::string numbered_document(int count, const std::map<int, std::string>& lines = {}) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const auto it = lines.find(i);
    if (it != lines.end()) {
      text += it->second;
    } else {
      char line[16];
      std::snprintf(line, sizeof line, "Line %04d", i);
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace selfview::testing
