/*
 * Checks the SAUCE record on its own: its exact bytes, reading it back, the comment block before
 * it, files that do not end in one, and the date. One sample record feeds the tests of writing and
 * reading; each test works on its own copy, so none depends on another.
 */
#include "art/sauce.h"

#include <gtest/gtest.h>

#include <string>

namespace selfview::sauce {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The size 0x12345 fills three bytes, so halves or bytes in the wrong order show. The date comes
// from a fixed moment, which makes repeated calls give equal records that can be compared field by
// field.
Record sample() {
  Record r;
  r.title = bytes("Harbour at dusk");
  r.author = bytes("Mira");
  r.group = bytes("Blocktronics");
  r.date = date_of(0);
  r.file_size = 0x12345;
  r.data_type = kCharacterData;
  r.file_type = kAnsiFile;
  r.width = 160;
  r.lines = 57;
  r.flags = kIceColours;
  r.font = bytes("IBM VGA");
  return r;
}

// The expected bytes are spelled out by hand, without the offsets that record_bytes uses, so a
// shifted field shows. The blanks fill up each room: 15 + 20 = 35 for the title.
TEST(Sauce, WritesEveryFieldInItsPlace) {
  const auto record = record_bytes(sample());
  std::string expected = "SAUCE00";
  expected += "Harbour at dusk" + std::string(20, ' ');
  expected += "Mira" + std::string(16, ' ');
  expected += "Blocktronics" + std::string(8, ' ');
  expected += "19700101";
  // The explicit length keeps the NUL bytes, at which a bare literal would end.
  expected += std::string("\x45\x23\x01\x00", 4);  // FileSize
  expected += std::string("\x01\x01", 2);          // DataType, FileType
  expected += std::string("\xA0\x00\x39\x00", 4);  // TInfo1 (width), TInfo2 (lines)
  expected += std::string(4, '\0');                // TInfo3, TInfo4
  expected += std::string("\x00\x01", 2);          // Comments, TFlags
  expected += "IBM VGA" + std::string(15, '\0');   // TInfoS
  EXPECT_EQ(std::string(record.begin(), record.end()), expected);
}

TEST(Sauce, ReadsBackWhatItWrites) {
  std::vector<std::uint8_t> file = bytes("art\x1a");
  const auto record = record_bytes(sample());
  file.insert(file.end(), record.begin(), record.end());
  const auto found = find_record(file);
  ASSERT_TRUE(found);
  // The three bytes of the art and its end-of-file byte: start does not leave that byte out.
  EXPECT_EQ(found->start, 4u);
  EXPECT_FALSE(found->comments_missing);
  const Record& r = found->record;
  EXPECT_EQ(r.title, sample().title);
  EXPECT_EQ(r.author, sample().author);
  EXPECT_EQ(r.group, sample().group);
  EXPECT_EQ(r.date, sample().date);
  EXPECT_EQ(r.file_size, 0x12345u);
  EXPECT_EQ(r.width, 160);
  EXPECT_EQ(r.lines, 57);
  EXPECT_EQ(r.flags, kIceColours);
  EXPECT_EQ(r.font, sample().font);
  EXPECT_TRUE(r.says_text_art());
}

TEST(Sauce, FindsTheCommentBlockBeforeTheRecord) {
  Record r = sample();
  r.comment_lines = 2;
  const std::string art = "art\x1a";
  // The record starts at 4 + 133 = 137, and stepping back over the block of 5 + 2 * 64 bytes leads
  // to 4.
  std::vector<std::uint8_t> file = bytes(art + "COMNT" + std::string(2 * kCommentLineSize, 'c'));
  const auto record = record_bytes(r);
  file.insert(file.end(), record.begin(), record.end());
  const auto found = find_record(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, art.size());
  EXPECT_FALSE(found->comments_missing);

  // Counted but not there: the described part runs up to the record.
  std::vector<std::uint8_t> without = bytes(art);
  // Only 4 bytes precede this record, fewer than the 133 of the block, so the size test in
  // find_record settles it.
  without.insert(without.end(), record.begin(), record.end());
  const auto missing = find_record(without);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->start, art.size());
  EXPECT_TRUE(missing->comments_missing);
}

TEST(Sauce, FindsNoRecordWhereNoneEndsTheFile) {
  EXPECT_FALSE(find_record(bytes("short")));
  // Just long enough for a record, so the missing signature decides here and not the size.
  std::vector<std::uint8_t> file(kRecordSize, ' ');
  EXPECT_FALSE(find_record(file));
  const auto record = record_bytes(sample());
  file.assign(record.begin(), record.end());
  file.push_back('\n');  // one byte after it: it no longer ends the file
  EXPECT_FALSE(find_record(file));
}

// The moments include a leap day in a century year and the second before the epoch, which must
// count back to the day before.
TEST(Sauce, DatesTheDayOfAMoment) {
  const auto text = [](std::int64_t seconds) {
    const auto d = date_of(seconds);
    return std::string(d.begin(), d.end());
  };
  EXPECT_EQ(text(0), "19700101");
  EXPECT_EQ(text(1700000000), "20231114");
  EXPECT_EQ(text(951825600), "20000229");
  EXPECT_EQ(text(-1), "19691231");
}

}  // namespace
}  // namespace selfview::sauce
