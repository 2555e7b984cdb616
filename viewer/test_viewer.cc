#include "viewer/test_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "console/keyboard.h"
#include "image/screen_layout.h"
#include "viewer/viewer_loop.h"

namespace selfview::testing {
namespace {

constexpr std::size_t kTitleStart = 16;

std::string runs(std::uint8_t attribute, int count) {
  char out[16];
  std::snprintf(out, sizeof out, "%02X*%d", attribute, count);
  return out;
}

}  // namespace

std::array<std::uint8_t, kTitleRowSize> title_row(std::string_view title) {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(title.begin(), title.end(), row.begin() + kTitleStart);
  return row;
}

std::vector<std::uint8_t> test_image(std::string_view text,
                                     std::span<const std::uint8_t, kTitleRowSize> title) {
  const auto t = bytes(text);
  if (const auto problem = check_text(t)) throw std::invalid_argument(problem->message);
  return build_image(t, blank_code_region(), title);
}

std::unique_ptr<ProgramSegment> load_document(std::string_view text) {
  auto segment = std::make_unique<ProgramSegment>();
  segment->load_image(test_image(text, title_row()));
  return segment;
}

TestViewer::TestViewer(std::string_view text, std::span<const std::uint8_t, kTitleRowSize> title) {
  world_.segment->load_image(test_image(text, title));
  world_.console.record_snapshots(true);
}

void TestViewer::run(std::string_view script) {
  run(keys(script));
}

void TestViewer::run(const std::vector<Keystroke>& keys) {
  ASSERT_FALSE(keys.empty());
  ASSERT_EQ(keys.back(), keyboard::kEsc) << "a key script ends with Esc";
  world_.console.push_keys(keys);
  viewer_loop(world_.viewer);
  EXPECT_EQ(world_.console.keys_left(), 0u) << "the viewer left before the script's last key";
}

std::string lines(int count, std::string (*line)(int)) {
  std::string out;
  for (int k = 0; k < count; ++k)
    out += line(k) + "\r\n";
  return out;
}

std::string document_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

std::vector<std::string> page_rows(const std::vector<std::string>& lines, int top, int shift) {
  std::vector<std::string> rows;
  for (int i = top; i < top + kTextRows && i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    rows.push_back(
        static_cast<int>(line.size()) > shift ? line.substr(static_cast<std::size_t>(shift)) : "");
  }
  return rows;
}

std::string status_text(std::string_view row, std::string_view col) {
  return "(Esc) to Exit     (T) to Print     \u2190\u2192 \u2191\u2193 PgUp PgDn Home End    Row " +
         std::string(row) + " Col " + std::string(col);
}

void expect_page(const BiosScreen& actual, const Page& expected) {
  std::string text = std::string(kTitleStart, ' ') + std::string(kTitle) + "\n";
  std::string attributes = runs(0x0F, kScreenColumns) + "\n";
  for (int r = 0; r < kTextRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    text += (i < expected.rows.size() ? expected.rows[i] : "") + "\n";
    attributes += (i < expected.attributes.size() ? expected.attributes[i]
                                                  : runs(expected.clear, kScreenColumns)) +
                  "\n";
  }
  text += status_text(expected.row, expected.col) + "\n";
  attributes += runs(0x0F, kScreenColumns) + "\n";
  expect_screen(actual, text, attributes, {kScreenRows - 1, kScreenColumns - 1});
}

void expect_screen(const BiosScreen& actual, std::string_view text, std::string_view attributes,
                   Cursor cursor) {
  EXPECT_EQ(screen_text(actual), text);
  EXPECT_EQ(screen_attributes(actual), attributes);
  EXPECT_EQ(actual.cursor(), cursor);
}

}  // namespace selfview::testing
