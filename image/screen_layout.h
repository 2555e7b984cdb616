// The screen as the viewer lays it out: the rows, the attributes, and where the prompts put
// their input fields. The C++ viewer core and the 8086 viewer draw the same screen, so these
// numbers are written here once; the 8086 sources receive them through the include file
// generated from the image map.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/image_map.h"

namespace selfview {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The title row, the text area, the status row, 80 columns each.
inline constexpr std::uint8_t kTitleRow = 0;
inline constexpr std::uint8_t kFirstTextRow = 1;
inline constexpr std::uint8_t kLastTextRow = kScreenRows - 2;
inline constexpr std::uint8_t kStatusRow = kScreenRows - 1;
inline constexpr int kTextRows = kLastTextRow - kFirstTextRow + 1;

// Attributes. Text takes current_attribute, which a colour code sets; 0x07 is its value at load.
inline constexpr std::uint8_t kStartAttribute = 0x07;
/// The title and status rows.
inline constexpr std::uint8_t kFrameAttribute = 0x0F;
/// Every cell of an input field: black on light grey.
inline constexpr std::uint8_t kFieldAttribute = 0x70;
/// The status row cleared at exit.
inline constexpr std::uint8_t kExitAttribute = 0x07;

// The status-row prompts: a CR, their words, blanks up to kPromptWidth characters, a closing
// zero byte. Written from column 0 of the status row, they cover columns 0 to 78, and each
// field then starts on the status row a little after its prompt's words.
inline constexpr std::string_view kFindWords = "Enter string:";
inline constexpr std::string_view kGotoWords = "Enter line number:";
inline constexpr std::uint8_t kPromptWidth = 79;
inline constexpr std::uint8_t kSearchFieldColumn = 15;
inline constexpr std::uint8_t kLineNumberFieldColumn = 19;

/// The write command's prompt starts on this row, at column 0.
inline constexpr std::uint8_t kWritePromptRow = 2;

static_assert(image_map::title_row.size == kScreenColumns);
static_assert(image_map::status_template.size == kScreenColumns);
static_assert(image_map::find_prompt.size == 1 + kPromptWidth + 1);
static_assert(image_map::goto_prompt.size == 1 + kPromptWidth + 1);
static_assert(kSearchFieldColumn > kFindWords.size(),
              "the search field starts after the find prompt's words and a blank");
static_assert(kLineNumberFieldColumn > kGotoWords.size(),
              "the line number field starts after the go-to prompt's words and a blank");
static_assert(kSearchFieldColumn + image_map::kSearchFieldMax <= kPromptWidth,
              "the search field lies on the find prompt's blanks");
static_assert(kLineNumberFieldColumn + image_map::kLineNumberFieldMax <= kPromptWidth,
              "the line number field lies on the go-to prompt's blanks");

}  // namespace selfview
