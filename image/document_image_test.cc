/*
 * Tests building, checking, cutting and titling document images by comparing them with sizes,
 * addresses, bytes and messages written out by hand. Small helpers turn literals into byte vectors
 * and title rows, and most image tests start from an image that build_image makes over the blank
 * code region. The expected numbers rest on a fixed part of 3061 bytes loaded at 0x0100, which
 * puts the text at image offset 3061 and address 0x0CF5. A change of the layout therefore shows up
 * as many failing literals at once. The damage tests alter a copy or a fresh image, so no test
 * depends on another having run.
 */
#include "image/document_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "image/byte_scan.h"
#include "image/program_segment.h"
#include "image/text_bytes.h"

namespace selfview {
namespace {

using namespace image_map;

// The view's whole length is copied, so a NUL inside a std::string argument survives. A string
// literal passed directly ends at its first NUL instead, because the view measures it that way.
std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The text starts at column 16 of 80, so it may be at most 64 bytes long; the copy checks no
// bound. Centring would put "A title" at column 36, so an image with it at 16 shows that
// build_image stores the row as given.
std::array<std::uint8_t, kTitleRowSize> title(std::string_view text) {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(text.begin(), text.end(), row.begin() + 16);
  return row;
}

// The text goes to build_image without a check, so callers pass only text that check_text accepts:
// not empty, every line ended by CR LF, and small enough to fit.
std::vector<std::uint8_t> image_for(std::string_view text) {
  const auto t = bytes(text);
  return build_image(t, blank_code_region(), title("A title"));
}

// Region offsets count from the image's first byte, not from the load address. The image must
// reach the region's end, as the iterators are not checked.
std::vector<std::uint8_t> region_of(const std::vector<std::uint8_t>& image, const Region& r) {
  const auto first = image.begin() + r.image_offset();
  return {first, first + r.size};
}

TEST(BuildImage, TwoLineExampleHasTheStatedHeaderAndLineTable) {
  const auto image = image_for("AB\r\n\r\n");
  ASSERT_EQ(image.size(), 3073u);
  ProgramSegment segment;
  segment.load_image(image);
  EXPECT_EQ(segment.text_length(), 6);
  EXPECT_EQ(segment.line_entry_count(), 3);
  EXPECT_EQ(segment.line_table(), 0x0CFB);
  EXPECT_EQ(segment.line_start(0), 0x0CF5);
  EXPECT_EQ(segment.line_start(1), 0x0CF9);
  EXPECT_EQ(segment.line_start(2), 0x0CFB);
  EXPECT_EQ(segment.top_line(), 0);
  EXPECT_EQ(segment.column_offset(), 0);
  EXPECT_EQ(segment.draw_row(), 0);
  EXPECT_EQ(segment.current_attribute(), 0x07);
  EXPECT_EQ(segment.insert_mode(), 0);
  EXPECT_EQ(segment.search_length(), 0);
  EXPECT_EQ(segment.draw_line_end(0), 0x0CF7);
  EXPECT_EQ(segment.search_line_end(1), 0x0CF9);
  EXPECT_FALSE(validate_image(image).has_value());
}

TEST(BuildImage, FixedPartHoldsTheViewersDataByteForByte) {
  const auto image = image_for("x\r\n");
  // A prompt is 81 bytes: the CR counts towards the 80 that the padding fills, and the NUL comes
  // after them.
  const auto prompt = [](std::string_view words) {
    std::string p = "\r";
    p += words;
    p.resize(80, ' ');
    p += '\0';
    return bytes(p);
  };
  // The size is the maximum length plus two: the length byte, room for that many characters, and
  // one closing byte. A field for 64 characters takes 66 bytes, all zero but the first.
  const auto field = [](std::uint8_t max) {
    std::vector<std::uint8_t> f(max + 2u, 0);
    f[0] = max;
    return f;
  };
  struct Case {
    Region region;
    std::vector<std::uint8_t> expected;
  };
  // Words are stored low byte first. The text "x" with its CR LF has 3 bytes and one line, so the
  // last three words of document_header are 3, then 2 entries, then 0x0CF8, the text's start
  // 0x0CF5 plus 3. The other regions do not depend on the text.
  const Case cases[] = {
      {entry_pair, {0xE8, 0x3A, 0x01, 0xCD, 0x20}},
      {banner_view_line, bytes("To view the contents of this file\r\n")},
      {banner_name_line, bytes("enter the name of the file from the DOS prompt.\r\n")},
      {banner_end_mark, {0x1A}},
      {reserved_a, {0, 0, 0, 0}},
      {write_prompt, bytes("  If you want to write to a file enter the file name.\r\n"
                           "  If you want to print the file enter LPT1 or LPT2\r\n\n"
                           "  ENTER: $")},
      {file_name_field, field(64)},
      {reserved_b, {0}},
      {current_attribute, {0x07}},
      {status_template, bytes("(Esc) to Exit     (T) to Print     \x1B\x1A \x18\x19"
                              " PgUp PgDn Home End    Row 0000 Col 000 ")},
      {reserved_c, std::vector<std::uint8_t>(21, 0x20)},
      {command_key_table,
       {0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48, 0x14, 0x21, 0x2E, 0x31}},
      {reserved_d, {0}},
      {title_row,
       [] {
         auto t = title("A title");
         return std::vector<std::uint8_t>(t.begin(), t.end());
       }()},
      {search_length, {0, 0}},
      {search_field, field(63)},
      {goto_prompt, prompt("Enter line number:")},
      {line_number_field, field(4)},
      {find_prompt, prompt("Enter string:")},
      {document_header, {0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0xF8, 0x0C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region.name);
    EXPECT_EQ(region_of(image, c.region), c.expected);
  }
}

// DOS's TYPE command stops at byte 0x1A, so a second one earlier in the banner would cut the
// listing short. The notice is also held to printable ASCII, CR and LF.
TEST(BuildImage, BannerListsAsTextUpToItsOnlyEndMark) {
  const auto image = image_for("x\r\n");
  const auto banner_bytes = region_of(image, banner);
  EXPECT_EQ(std::count(banner_bytes.begin(), banner_bytes.end(), 0x1A), 1);
  EXPECT_EQ(banner_bytes.back(), 0x1A);
  for (const std::uint8_t b : region_of(image, notice_area)) {
    EXPECT_TRUE(b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F)) << int{b};
  }
}

TEST(CheckText, RefusesBrokenLineStructureAndSaysWhere) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Messages count lines from 1 but text bytes from 0, and the image offset is the text byte plus
  // 3061: the stray CR at byte 2 is at 3063. The last two cases differ by one byte: a CR as the
  // very last byte is reported as a CR without its LF, not as a missing line end.
  const Case cases[] = {
      {"", "the text is empty, but a document holds at least one line"},
      {"ab\rc\r\n",
       "line 1 holds a CR without an LF after it, at text byte 2 (image offset 3063); every line "
       "ends with CR LF"},
      {"ab\r\nc\nd\r\n",
       "line 2 holds an LF without a CR before it, at text byte 5 (image offset 3066); every line "
       "ends with CR LF"},
      {"ab\r\ncd", "the last line (line 2) has no line end; every line ends with CR LF"},
      {"ab\r\ncd\r",
       "line 2 holds a CR without an LF after it, at text byte 6 (image offset 3067); every line "
       "ends with CR LF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto problem = check_text(bytes(c.text));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, c.message);
  }
}

TEST(CheckText, SizeLimitFallsBetweenTheLargestTextThatFitsAndOneByteMore) {
  // One long line: image = fixed part + text + two LineTable entries.
  const std::size_t fits = kMaxImageSize - kFixedPartSize - 4;
  // The limit is 0xFFFE - 512 - 0x0100 = 64766 bytes, which leaves 64766 - 3061 - 4 = 61701 for
  // the text, CR LF included.
  std::string text(fits - 2, 'x');
  text += "\r\n";
  EXPECT_FALSE(check_text(bytes(text)).has_value());
  // Inserting at the front keeps the closing CR LF and the single line, so the image grows by
  // exactly one byte.
  text.insert(text.begin(), 'y');
  const auto problem = check_text(bytes(text));
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->message,
            "the image would be 64767 bytes, 1 more than the 64766 that fit below the "
            "stack");
}

TEST(ValidateImage, NamesWhatIsDamagedAndWhere) {
  // Ten text bytes in three lines give four LineTable entries, so the image is 3061 + 10 + 8 =
  // 3079 bytes and the table's address is 0x0CF5 + 10 = 0x0CFF. The cases below take their offsets
  // and messages from these numbers.
  const auto good = image_for("ab\r\n\r\ncd\r\n");  // LineTable at offset 3061 + 10
  const auto put_word = [](std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t v) {
    image[at] = static_cast<std::uint8_t>(v);
    image[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    ImageProblem expected;
  };
  // Some damage breaks more than one rule, and the expected trouble then fixes which is reported.
  // Overwriting the CR at text byte 8 also leaves two line ends for four entries, yet the text is
  // named, not line_entry_count. In the LineTable case, entry 2 lies 4 bytes into the table;
  // unlike the text messages, this one counts lines from 0.
  const Case cases[] = {
      {"truncated to the fixed part",
       [](auto& i) { i.resize(100); },
       {ImageTrouble::size, "the image is 100 bytes, shorter than its fixed part of 3061"}},
      {"one byte cut",
       [](auto& i) { i.pop_back(); },
       {ImageTrouble::size,
        "the image is 3078 bytes, but text_length 10 and line_entry_count 4 make it "
        "3079"}},
      {"line_table moved",
       [&](auto& i) { put_word(i, line_table.image_offset(), 0x0D00); },
       {ImageTrouble::line_table_address,
        "line_table is 0x0D00, but the LineTable follows the text, at 0x0CFF (0x0CF5 + "
        "text_length)"}},
      {"LF without CR",
       [](auto& i) { i[kFixedPartSize + 8] = 'x'; },
       {ImageTrouble::text,
        "line 3 holds an LF without a CR before it, at text byte 9 (image offset 3070); every line "
        "ends with CR LF"}},
      {"file_name_field longer than its room",
       [](auto& i) { i[file_name_field.image_offset()] = 65; },
       {ImageTrouble::fixed_data,
        "the maximum length of file_name_field (image offset 0x09F7) is 65, but the "
        "field has room for 64 characters"}},
      {"line_number_field longer than its room",
       [](auto& i) { i[line_number_field.image_offset()] = 5; },
       {ImageTrouble::fixed_data,
        "the maximum length of line_number_field (image offset 0x0B92) is 5, but the "
        "field has room for 4 characters"}},
      {"a kept search text as long as the field",
       [&](auto& i) { put_word(i, search_length.image_offset(), 63); },
       {ImageTrouble::fixed_data,
        "search_length (image offset 0x0AFE) is 63, but a search text in search_field "
        "is shorter than its 63 characters"}},
      {"Esc after another key of the same scan code",
       [](auto& i) { i[command_key_table.image_offset()] = 0x01; },
       {ImageTrouble::fixed_data,
        "command_key_table (image offset 0x0AA0) must hold Esc's scan code 0x01 first "
        "at position 4, or no key would leave the viewer"}},
      {"no Esc",
       [](auto& i) { i[command_key_table.image_offset() + 4] = 0x02; },
       {ImageTrouble::fixed_data,
        "command_key_table (image offset 0x0AA0) must hold Esc's scan code 0x01 first "
        "at position 4, or no key would leave the viewer"}},
      {"a LineTable entry off",
       [&](auto& i) { put_word(i, kFixedPartSize + 10 + 4, 0x0CFA); },
       {ImageTrouble::line_table_entry,
        "LineTable entry 2 is 0x0CFA, but line 2 starts at 0x0CFB"}},
  };
  EXPECT_FALSE(validate_image(good).has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so one case's change cannot hide or cause the trouble
    // expected of the next.
    auto image = good;
    c.damage(image);
    const auto problem = validate_image(image);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->trouble, c.expected.trouble);
    EXPECT_EQ(problem->message, c.expected.message);
  }
}

// The sound image has 3 entries and 3061 + 8 + 6 = 3075 bytes. Claiming 4 entries calls for 3077,
// hence the two added bytes; without them the size rule would be broken too. Setting the low byte
// is enough, as the count's high byte is already 0.
TEST(ValidateImage, CountsLineEndsAgainstLineEntryCount) {
  auto image = image_for("ab\r\ncd\r\n");
  // Claim three lines and grow the table to match the size rule.
  image[line_entry_count.image_offset()] = 4;
  image.push_back(0);
  image.push_back(0);
  const auto problem = validate_image(image);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->message,
            "line_entry_count is 4, but the text has 2 line ends, so it must be 3");
}

// A title row holding title from column at.
// The line end rule is checked over blocks of 16 bytes, a CR LF pair across two of them: a text
// of lines that put their pairs at every place of a block is sound, and a CR or LF put in, taken
// out or swapped at any place is refused as check_text words it.
TEST(ValidateImage, HoldsEveryPlaceOfALongerTextToTheLineEndRule) {
  // Lines of 0 to 19 letters make 230 bytes. The line of nine letters has its CR at byte 63 and
  // its LF at 64, so that pair lies across two blocks of 16 counted from the text's start.
  std::string text;
  for (std::size_t length = 0; length < 20; ++length)
    text += std::string(length, 'a') + "\r\n";
  const std::vector<std::uint8_t> sound = image_for(text);
  EXPECT_EQ(validate_image(sound), std::nullopt);
  std::vector<std::size_t> lfs;
  // The callback gets the offset of each LF, in rising order, and the result says whether the
  // whole text keeps the line end rule.
  EXPECT_TRUE(byte_scan::each_line_end(bytes(text), [&](std::size_t at) { lfs.push_back(at); }));
  std::vector<std::size_t> expected_lfs;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') expected_lfs.push_back(at);
  }
  EXPECT_EQ(lfs, expected_lfs);
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const std::uint8_t b : {text_bytes::kCr, text_bytes::kLf, std::uint8_t{'a'}}) {
      // Putting back the same byte would leave the text sound. Skipping it leaves two changes for
      // each of the 230 bytes, and each one leaves some CR or LF without its partner.
      if (static_cast<std::uint8_t>(text[at]) == b) continue;
      std::vector<std::uint8_t> broken = sound;
      broken[kFixedPartSize + at] = b;
      const auto broken_text = std::span(broken).subspan(kFixedPartSize, text.size());
      EXPECT_FALSE(byte_scan::each_line_end(broken_text, [](std::size_t) {})) << at;
      // The text keeps its length, so the size and address words still agree with it. check_text
      // supplies the expected wording, which ties both checks to the same message at every place.
      const auto expected = check_text(broken_text);
      ASSERT_TRUE(expected) << at;
      const auto problem = validate_image(broken);
      ASSERT_TRUE(problem) << at;
      EXPECT_EQ(problem->trouble, ImageTrouble::text) << at;
      EXPECT_EQ(problem->message, expected->message) << at;
    }
  }
}

// count_of counts in strides of 64 bytes, each byte of its counters taking up to 63 strides:
// texts of every length around those sizes, their finds at every seventh place or at all.
TEST(ByteScan, CountsOverEveryStrideAndTheBytesAfterThem) {
  // 63 strides of 64 bytes are 4032, so 4031 to 4033 lie around the point where the counters are
  // full. 9000 fills them twice and leaves 936 bytes: 14 more strides and 40 single bytes.
  for (const std::size_t length : {0u, 1u, 63u, 64u, 65u, 4031u, 4032u, 4033u, 4100u, 9000u}) {
    std::vector<std::uint8_t> text(length, 'a');
    std::size_t expected = 0;
    // Steps of 7 share no factor with 64, so in the longer texts the finds move through every
    // place of a stride.
    for (std::size_t at = 3; at < length; at += 7, ++expected)
      text[at] = text_bytes::kLf;
    EXPECT_EQ(byte_scan::count_of(text, text_bytes::kLf), expected) << length;
    // Every byte a find fills each counter to the most it takes.
    EXPECT_EQ(
        byte_scan::count_of(std::vector<std::uint8_t>(length, text_bytes::kLf), text_bytes::kLf),
        length);
  }
}

// The place plus the text's length must stay within 80, since the copy checks no bound.
std::array<std::uint8_t, kTitleRowSize> row_with(std::string_view text, std::size_t at) {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(text.begin(), text.end(), row.begin() + static_cast<long>(at));
  return row;
}

TEST(CentredTitleRow, PutsTheExtraNulOnTheRight) {
  struct Case {
    std::string title;
    std::size_t at;
  };
  // The start is half the free space, rounded down: "abc" leaves 77, so 38 NULs go before it and
  // 39 after. With 79 bytes the one free byte goes to the right.
  const Case cases[] = {
      {"", 40}, {"ab", 39}, {"abc", 38}, {std::string(79, 't'), 0}, {std::string(80, 't'), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(centred_title_row(bytes(c.title)), row_with(c.title, c.at));
  }
  EXPECT_EQ(centred_title_row(bytes(std::string(81, 't'))), std::nullopt);
}

// Each part's image holds its own lines under the title with its part number, the title cut
// short where both would not fit the row; a text of one part keeps the title alone.
TEST(PartImages, TitleEachPartWithItsNumber) {
  std::string text;
  // Each line costs 42 text bytes and a 2-byte LineTable entry. One image has 64766 - 3061 - 2 =
  // 61703 bytes for them, which is 1402 lines, so 3000 lines need three parts, the last with 196.
  for (int i = 0; i < 3000; ++i)
    text += std::string(40, 'x') + "\r\n";
  const std::vector<std::uint8_t> stored = bytes(text);
  const TextCut cut = cut_into_parts(stored);
  ASSERT_EQ(cut.parts.size(), 3u);
  struct Case {
    std::string title;
    std::vector<std::array<std::uint8_t, kTitleRowSize>> rows;
  };
  const std::string long_title(80, 't');
  // The part number takes 9 bytes, so 71 of the title's 80 remain and the row is full from column
  // 0. "notes (1 of 3)" has 14 bytes and starts at (80 - 14) / 2 = 33.
  const std::string cut_title(80 - std::string(" (1 of 3)").size(), 't');
  const Case cases[] = {
      {"notes",
       {row_with("notes (1 of 3)", 33), row_with("notes (2 of 3)", 33),
        row_with("notes (3 of 3)", 33)}},
      {long_title,
       {row_with(cut_title + " (1 of 3)", 0), row_with(cut_title + " (2 of 3)", 0),
        row_with(cut_title + " (3 of 3)", 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const auto images = part_images(stored, cut, bytes(c.title), blank_code_region());
    ASSERT_EQ(images.size(), 3u);
    for (std::size_t k = 0; k < images.size(); ++k) {
      const TextPart& part = cut.parts[k];
      // The expected image is built from the part's own bytes alone, so each part's LineTable must
      // start again at the first text address instead of carrying on from the part before.
      EXPECT_EQ(images[k], build_image(std::span(stored).subspan(part.offset, part.size),
                                       blank_code_region(), c.rows[k]));
    }
  }
  // A TextCut holds offsets and sizes, not views, so it stays valid after the temporary bytes are
  // gone and fits any equal text.
  const TextCut one = cut_into_parts(bytes("one\r\n"));
  EXPECT_EQ(part_images(bytes("one\r\n"), one, bytes("notes"), blank_code_region()),
            std::vector<std::vector<std::uint8_t>>{
                build_image(bytes("one\r\n"), blank_code_region(), row_with("notes", 37))});
}

}  // namespace
}  // namespace selfview
