/*
 * Draws one screen with screen_png, decodes the PNG and compares single pixels with the palette.
 * put() fills chosen cells, decode() gives the pixels, and left() and top() turn a cell's place
 * into its first pixel. The size is asserted before a pixel is read, which also stops the test
 * when decode() has returned an empty picture.
 */
#include "picture/screen_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include "image/attribute.h"

namespace selfview {
namespace {

// A PNG decoded to 8-bit RGB with libpng, for reading single pixels.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb at(int x, int y) const {
    // Three bytes a pixel, rows without padding: at width 720, pixel (8, 15) starts at 3 * (15 *
    // 720 + 8) = 32424. Neither x nor y is checked against the size.
    const auto i = static_cast<std::size_t>(3 * (y * width + x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Decoded decode(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return {};
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 720 x 400 x 3 = 864000 bytes.
  image.format = PNG_FORMAT_RGB;
  Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // The row stride of 0 means rows packed end to end, as at() expects.
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "the PNG does not decode: " << image.message;
    return {};
  }
  return decoded;
}

void put(BiosScreen& screen, int row, int column, std::uint8_t character, std::uint8_t attribute) {
  screen.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
  screen.write_char_attr(character, attribute, 1);
}

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kHorizontalLine = 0xC4;
constexpr Rgb kBlack = kPcPalette[0];
constexpr Rgb kBlue = kPcPalette[1];
constexpr Rgb kYellow = kPcPalette[14];

TEST(ScreenPng, DrawsEachCellNinePixelsWideInTheSixteenColours) {
  BiosScreen screen;
  for (int colour = 0; colour < 16; ++colour)
    put(screen, 0, colour, kFullBlock, static_cast<std::uint8_t>(colour));
  // Only eight backgrounds, since bit 7 of the attribute is blink: colour 7 gives 0x70.
  for (int colour = 0; colour < 8; ++colour)
    put(screen, 1, colour, ' ', static_cast<std::uint8_t>(colour << 4));
  put(screen, 2, 0, 'A', 0x1E);
  put(screen, 2, 1, kHorizontalLine, 0x1E);
  put(screen, 3, 0, ' ', 0x8F);  // blinks: shows its black background, not dark grey
  put(screen, 3, 1, 'x', 0x9E);  // blinks: shows as yellow on blue
  put(screen, 24, 79, kFullBlock, 0x0E);

  const Picture picture = screen_png(screen);
  ASSERT_EQ(picture.error, std::nullopt);
  const Decoded image = decode(picture.png);
  ASSERT_EQ(image.width, kPictureWidth);
  ASSERT_EQ(image.height, kPictureHeight);
  EXPECT_EQ(kPictureWidth, 720);
  EXPECT_EQ(kPictureHeight, 400);

  const auto left = [](int column) { return column * kVgaCellWidth; };
  const auto top = [](int row) { return row * kVgaCellHeight; };
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    const Rgb rgb = kPcPalette[static_cast<std::size_t>(colour)];
    // A full block is a line-drawing byte: the ninth column copies the eighth.
    EXPECT_EQ(image.at(left(colour), top(0)), rgb);
    // The last pixel of the cell, so with the first one it shows that the block fills all 9 x 16.
    EXPECT_EQ(image.at(left(colour) + 8, top(0) + 15), rgb);
    if (colour < 8) {
      EXPECT_EQ(image.at(left(colour) + 4, top(1) + 8), rgb);
    }
  }
  // Row 2: the ninth column of a letter is its background; that of a horizontal line, the line.
  int letter_pixels = 0;
  int line_rows = 0;
  // Pixel rows 32 to 47. In each, x = 8 is the letter's ninth column and x = 17 the line's.
  for (int y = top(2); y < top(3); ++y) {
    EXPECT_EQ(image.at(left(1) - 1, y), kBlue);
    for (int x = left(0); x < left(1); ++x)
      letter_pixels += image.at(x, y) == kYellow;
    line_rows += image.at(left(2) - 1, y) == kYellow;
  }
  // Some yellow is enough: the test does not fix the shapes of the font.
  EXPECT_GT(letter_pixels, 0);
  EXPECT_GT(line_rows, 0);
  EXPECT_EQ(image.at(left(0) + 4, top(3) + 8), kBlack);
  EXPECT_EQ(image.at(left(1), top(3) + 1), kBlue);
  // Pixel (719, 399), the last of the picture; the cell to its left must still be black.
  EXPECT_EQ(image.at(left(79) + 8, top(24) + 15), kYellow);
  EXPECT_EQ(image.at(left(78) + 8, top(24) + 15), kBlack);
  EXPECT_EQ(image.at(left(40), top(12)), kBlack);
}

}  // namespace
}  // namespace selfview
