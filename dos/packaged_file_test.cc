#include "image/packaged_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "dos/code_region.h"
#include "image/document_image.h"

namespace selfview {
namespace {

using namespace image_map;

std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::array<std::uint8_t, kTitleRowSize> no_title() {
  return {};
}

std::vector<std::uint8_t> file_for(std::string_view text) {
  return packaged_file(build_image(bytes(text), viewer_code_region(), no_title()));
}

// A header written out word by word, with the three words that depend on the size given.
std::vector<std::uint8_t> header(std::uint16_t cblp, std::uint16_t cp, std::uint16_t minalloc) {
  const std::uint16_t words[] = {0x5A4D, cblp,   cp, 0,      4,      minalloc, 0xFFFF,
                                 0xFFF0, 0xFFFE, 0,  0x0100, 0xFFF0, 0x0040,   0};
  std::vector<std::uint8_t> h;
  for (const std::uint16_t w : words) {
    h.push_back(static_cast<std::uint8_t>(w));
    h.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  h.resize(64, 0);
  return h;
}

TEST(PackagedFile, TwoLineExampleIsExactlyTheHeaderTheFixedPartTheTextAndTheTable) {
  std::vector<std::uint8_t> expected = header(65, 7, 3903);
  std::vector<std::uint8_t> fixed = build_fixed_part(viewer_code_region(), no_title());
  // DocumentHeader: top_line, column_offset, draw_row 0; text_length 6; 3 entries; table 0x0CFB.
  const std::uint8_t document_header_words[] = {0, 0, 0, 0, 0, 0, 6, 0, 3, 0, 0xFB, 0x0C};
  std::copy(std::begin(document_header_words), std::end(document_header_words),
            fixed.begin() + document_header.image_offset());
  expected.insert(expected.end(), fixed.begin(), fixed.end());
  const std::uint8_t text_and_table[] = {'A',  'B',  0x0D, 0x0A, 0x0D, 0x0A,
                                         0xF5, 0x0C, 0xF9, 0x0C, 0xFB, 0x0C};
  expected.insert(expected.end(), std::begin(text_and_table), std::end(text_and_table));

  const auto file = file_for("AB\r\n\r\n");
  ASSERT_EQ(file.size(), 3137u);
  EXPECT_EQ(file, expected);
  EXPECT_TRUE(std::equal(viewer_code_region().begin(), viewer_code_region().end(),
                         file.begin() + 64 + code_region.image_offset()));
  EXPECT_EQ(validate_packaged_file(file), std::nullopt);
}

TEST(PackagedFile, HeaderSizeWordsFollowTheImageSize) {
  struct Case {
    std::size_t image_size;
    std::uint16_t cblp, cp, minalloc;
  };
  const Case cases[] = {
      {54957, 237, 108, 661},
      {17653, 309, 35, 2992},
      {4032, 0, 8, 3844},  // the file fills its last page exactly: 4096 bytes
      {kMaxImageSize, 318, 127, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image_size);
    // One line: the image is the fixed part, the text and two LineTable entries.
    std::string text(c.image_size - kFixedPartSize - 4 - 2, 'x');
    text += "\r\n";
    const auto file = file_for(text);
    ASSERT_EQ(file.size(), 64 + c.image_size);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 64),
              header(c.cblp, c.cp, c.minalloc));
    EXPECT_EQ(validate_packaged_file(file), std::nullopt);
  }
}

TEST(ValidatePackagedFile, NamesTheFieldOrByteOfEachDamage) {
  const auto good = file_for("AB\r\n\r\n");
  const auto put_word = [](std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {"empty", [](auto& f) { f.clear(); },
       "the file is 0 bytes long, shorter than the 64-byte header of a packaged document"},
      {"cut inside the header", [](auto& f) { f.resize(63); },
       "the file is 63 bytes long, shorter than the 64-byte header of a packaged document"},
      {"signature swapped", [](auto& f) { std::swap(f[0], f[1]); },
       "e_magic (file offset 0x00) is 0x4D5A, not \"MZ\": this is not a DOS executable"},
      {"longer header", [&](auto& f) { put_word(f, 0x08, 32); },
       "e_cparhdr (file offset 0x08) is 32, but a packaged document has a header of 4 "
       "paragraphs, with its image at file offset 0x40"},
      {"one byte appended", [](auto& f) { f.push_back(0); },
       "e_cblp (file offset 0x02) is 65, but the file is 3138 bytes long, which makes it 66: "
       "the file was cut short or has bytes after its image"},
      {"last byte cut", [](auto& f) { f.pop_back(); },
       "e_cblp (file offset 0x02) is 65, but the file is 3136 bytes long, which makes it 64: "
       "the file was cut short or has bytes after its image"},
      {"one page cut", [](auto& f) { f.resize(f.size() - 512); },
       "e_cp (file offset 0x04) is 7, but the file is 2625 bytes long, which makes it 6: the "
       "file was cut short or has bytes after its image"},
      {"relocations", [&](auto& f) { put_word(f, 0x06, 1); },
       "e_crlc (file offset 0x06) is 0x0001, but a packaged document of this size needs 0x0000 "
       "there"},
      {"too little memory", [&](auto& f) { put_word(f, 0x0A, 0); },
       "e_minalloc (file offset 0x0A) is 0x0000, but a packaged document of this size needs "
       "0x0F3F there"},
      {"stack segment", [&](auto& f) { put_word(f, 0x0E, 0); },
       "e_ss (file offset 0x0E) is 0x0000, but a packaged document of this size needs 0xFFF0 "
       "there"},
      {"stack pointer", [&](auto& f) { put_word(f, 0x10, 0x8000); },
       "e_sp (file offset 0x10) is 0x8000, but a packaged document of this size needs 0xFFFE "
       "there"},
      {"entry point", [&](auto& f) { put_word(f, 0x14, 0); },
       "e_ip (file offset 0x14) is 0x0000, but a packaged document of this size needs 0x0100 "
       "there"},
      {"code segment", [&](auto& f) { put_word(f, 0x16, 0); },
       "e_cs (file offset 0x16) is 0x0000, but a packaged document of this size needs 0xFFF0 "
       "there"},
      {"text_length", [&](auto& f) { put_word(f, 64 + text_length.image_offset(), 7); },
       "its document image is damaged: the image is 3073 bytes, but text_length 7 and "
       "line_entry_count 3 make it 3074"},
      {"a line end", [](auto& f) { f[64 + kFixedPartSize + 2] = 'x'; },
       "its document image is damaged: line 1 holds an LF without a CR before it, at text byte 3 "
       "(image offset 3064); every line ends with CR LF"},
      {"a LineTable entry", [](auto& f) { f[f.size() - 4] = 0xFA; },
       "its document image is damaged: LineTable entry 1 is 0x0CFA, but line 1 starts at 0x0CF9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = good;
    c.damage(file);
    EXPECT_EQ(validate_packaged_file(file), c.message);
  }
}

TEST(ValidatePackagedFile, RefusesAnImageThatReachesTheStackBeforeItsLoaderWords) {
  // Consistent in itself, but one byte larger than the largest image.
  std::string text(kMaxImageSize - kFixedPartSize - 4 - 1, 'x');
  text += "\r\n";
  const auto file = file_for(text);
  EXPECT_EQ(validate_packaged_file(file),
            "its document image is damaged: the image is 64767 bytes, 1 more than the 64766 that "
            "fit below the stack");
}

TEST(ValidatePackagedFile, TreatsTheCodeRegionAndUnusedWordsAsOpaque) {
  auto file = file_for("x\r\n");
  for (std::size_t i = 0; i < code_region.size; ++i)
    file[64 + code_region.image_offset() + i] ^= 0xA5;
  file[0x0C] = 0x00;  // e_maxalloc: DOS gives at least e_minalloc anyway
  file[0x12] = 0x34;  // e_csum
  file[0x3F] = 0x01;  // the zero fill
  EXPECT_EQ(validate_packaged_file(file), std::nullopt);
}

TEST(ValidatePackagedFile, RefusesEveryTruncationWithoutReadingPastIt) {
  const auto good = file_for("ab\r\n~1fcd\r\n\r\n");
  for (std::size_t size = 0; size < good.size(); ++size) {
    // A copy of exactly this size, so a read past it is caught by the sanitizers.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
    EXPECT_TRUE(validate_packaged_file(cut).has_value()) << size;
  }
}

}  // namespace
}  // namespace selfview
