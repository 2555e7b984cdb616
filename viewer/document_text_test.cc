#include "screen/document_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_map.h"
#include "viewer/test_viewer.h"

namespace selfview {
namespace {

using testing::TestViewer;

// A row as text and its attributes, one hex pair per cell, for whole-row comparisons.
struct ShownRow {
  std::string text;
  std::string attributes;
  bool operator==(const ShownRow&) const = default;
};

std::vector<ShownRow> shown(const std::vector<std::vector<Cell>>& rows) {
  std::vector<ShownRow> out;
  for (const auto& row : rows) {
    ShownRow r;
    char hex[3];
    for (const Cell& cell : row) {
      r.text += static_cast<char>(cell.character);
      std::snprintf(hex, sizeof hex, "%02X", cell.attribute);
      r.attributes += hex;
    }
    out.push_back(r);
  }
  return out;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

TEST(DocumentRows, ShowsEveryLineWholeWithItsMarkupApplied) {
  const std::string wide(100, 'w');
  TestViewer t("~1EA~~b~#1c\r\n~4Fred\r\n" + wide + "\r\n\r\n~zq~7\r\n");
  EXPECT_EQ(shown(document_rows(t.segment())),
            (std::vector<ShownRow>{
                {"A~bc", "1E1E1E1E"},
                {"red", "4F4F4F"},  // the colour set on a line carries on to the next
                {wide, repeat("4F", 100)},
                {"", ""},
                {"~zq7", "4F4F4F4F"},  // a stray tilde shows, a lost one vanishes
            }));
}

TEST(DocumentRows, ShowsNothingForALineThatStartsOutsideTheText) {
  TestViewer t("abc\r\nxyz\r\n");
  t.segment().set_word(t.segment().line_table(), 0x0100);
  t.segment().set_word(static_cast<Address>(t.segment().line_table() + 2), 0xFF00);
  EXPECT_EQ(shown(document_rows(t.segment())), (std::vector<ShownRow>{{"", ""}, {"", ""}}));
}

}  // namespace
}  // namespace selfview
