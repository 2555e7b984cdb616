#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>
#include <vector>

#include "image/cp437.h"
#include "reading/compression.h"
#include "reading/encoding.h"
#include "reading/file_type.h"
#include "reading/transliteration.h"

namespace selfview::reading {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}
std::string text_of(const std::vector<std::uint8_t>& b) {
  return {b.begin(), b.end()};
}

// "hello, world\n" and "again\n" compressed by gzip -n.
const std::string kHello(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\xd7\x51\x28\xcf\x2f\xca\x49\xe1"
    "\x02\x00\x53\x74\x24\xf4\x0d\x00\x00\x00",
    33);
const std::string kAgain(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x4c\x4f\xcc\xcc\xe3\x02\x00\xff\x19\x4f\x86"
    "\x06\x00\x00\x00",
    26);

TEST(Decompress, ReadsEveryMemberAndKeepsWhatIsNoCompressedFile) {
  const Decompressed both = decompress(bytes(kHello + kAgain), 1 << 20);
  EXPECT_EQ(both.compression, Compression::gzip);
  EXPECT_FALSE(both.error);
  EXPECT_EQ(text_of(both.bytes), "hello, world\nagain\n");

  // A text that starts as bzip2's magic does is still a text.
  const Decompressed text = decompress(bytes("BZh9 is no block\n"), 1 << 20);
  EXPECT_EQ(text.compression, Compression::none);
  EXPECT_EQ(text_of(text.bytes), "BZh9 is no block\n");

  const Decompressed too_large = decompress(bytes(kHello), 4);
  EXPECT_EQ(too_large.error.value_or(""),
            "its content is larger than 0 MiB, far more than a packaged document can hold");
  const Decompressed damaged = decompress(bytes(kHello.substr(0, 12) + "xxxxxxxxxxxx"), 1 << 20);
  EXPECT_TRUE(damaged.error.value_or("").starts_with("the gzip data is damaged")) << *damaged.error;
}

TEST(DecodeText, ReadsEachEncodingOrSaysWhereItFails) {
  struct Case {
    const char* what;
    std::string input;
    std::string from;  // none when empty, "437" for --cp437
    std::string text;  // when it is read
    std::size_t line, column;
    std::string error;  // when it is not
  };
  const Case cases[] = {
      {"UTF-8 as it is", "a\xc3\xa9\n", "", "a\xc3\xa9\n", 0, 0, ""},
      {"NFC", "e\xcc\x81\n", "", "\xc3\xa9\n", 0, 0, ""},
      {"UTF-16LE with its byte order mark",
       std::string("\xFF\xFEh\0\xE9\0\n\0", 8),
       {},
       "h\xc3\xa9\n",
       0,
       0,
       ""},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0B", 8), "", "B", 0, 0, ""},
      {"UTF-16LE cut inside a character",
       "\xFF\xFE"
       "a",
       {},
       "",
       1,
       1,
       "this is not a valid UTF-16LE (it starts with its byte order mark) text: it ends inside a "
       "character"},
      {"UTF-16BE with a lone surrogate",
       std::string("\xFE\xFF\0a\0\n\xDC\0", 8),
       {},
       "",
       2,
       1,
       "this is not a valid UTF-16BE (it starts with its byte order mark) text: the bytes at "
       "file offset 6 encode no character"},
      {"--from", "\xe9t\xe9\n", "ISO-8859-1", "\xc3\xa9t\xc3\xa9\n", 0, 0, ""},
      {"--from utf-8,OTHER", "\xc3\xa9 \xe9\n", "UTF-8,windows-1252", "\xc3\xa9 \xc3\xa9\n", 0, 0,
       ""},
      {"--from an unknown encoding", "x", "KLINGON", "", 1, 1,
       "iconv knows no encoding 'KLINGON' (iconv -l lists those it knows)"},
      {"--from two encodings, the first not UTF-8", "x", "latin1,cp1252", "", 1, 1,
       "--from takes one encoding, or utf-8 and a second encoding (utf-8,windows-1252), not "
       "'latin1,cp1252'"},
      {"--from utf-8,OTHER with bytes OTHER cannot read", "ok\n\xc3\xa9\x81\n",
       "utf-8,windows-1252", "", 2, 2,
       "byte 0x81 is neither UTF-8 nor a character of windows-1252"},
      {"code page 437 as it is", "\x82\xe9", "437", "\x82\xe9", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeOptions options;
    if (c.from == "437") {
      options.cp437 = true;
    } else if (!c.from.empty()) {
      options.from = c.from;
    }
    const DecodedText d = decode_text(bytes(c.input), options);
    if (c.error.empty()) {
      EXPECT_FALSE(d.error) << d.error->message;
      EXPECT_EQ(text_of(d.text), c.text);
      continue;
    }
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->line, c.line);
    EXPECT_EQ(d.error->column, c.column);
    EXPECT_EQ(d.error->message, c.error);
  }
}

// What the reading takes as composing with nothing, and brings to normalisation form C without
// utf8proc, is so by utf8proc's tables: each such character is of combining class 0, its own form
// C, and neither the second of a canonical decomposition nor a character whose decomposition
// starts with one.
TEST(Normalisation, WhatComposesWithNothingIsSoByUtf8proc) {
  constexpr char32_t kLast = 0x10FFFF;
  constexpr utf8proc_ssize_t kLongest = 8;
  const auto decomposed = [](char32_t c) {
    std::vector<utf8proc_int32_t> parts(kLongest);
    int boundary = 0;
    const utf8proc_ssize_t length = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(c), parts.data(), kLongest, UTF8PROC_DECOMPOSE, &boundary);
    parts.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return parts;
  };
  // The characters that may join the one before them.
  std::vector<bool> second(kLast + 1);
  for (char32_t c = 0; c <= kLast; ++c) {
    const auto parts = decomposed(c);
    for (std::size_t i = 1; i < parts.size(); ++i)
      second[static_cast<std::size_t>(parts[i])] = true;
  }
  int taken = 0;
  for (char32_t c = 0; c <= kLast; ++c) {
    if (!composes_with_nothing(c)) continue;
    ++taken;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    std::string utf8;
    cp437::append_utf8(utf8, c);
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::string form_c = length >= 0 ? std::string(composed, composed + length) : "";
    std::free(composed);
    const auto parts = decomposed(c);
    ASSERT_FALSE(parts.empty());
    ASSERT_EQ(form_c, utf8);
    ASSERT_EQ(utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class, 0);
    ASSERT_FALSE(second[c]);
    ASSERT_FALSE(second[static_cast<std::size_t>(parts[0])]);
  }
  // Latin, punctuation, the arrows, box drawing and the rest: some thousands.
  EXPECT_GT(taken, 2000);
}

TEST(FileType, NamesWhatIsNoTextAndLetsTextsBe) {
  EXPECT_EQ(
      not_a_text(bytes(std::string("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n\0\1\2\xff", 27)), true)
          .kind.value_or(""),
      "a PDF document");
  // A text with a stray control byte, a UTF-16 text, and NUL bytes in a code page 437 text.
  EXPECT_FALSE(not_a_text(bytes("a\x01 b\n"), false).kind);
  EXPECT_FALSE(not_a_text(bytes(std::string("\xFF\xFEh\0i\0", 6)), false).kind);
  EXPECT_FALSE(not_a_text(bytes(std::string("\xC9\xCD\0\xBB\n", 5)), true).kind);
  EXPECT_FALSE(not_a_text({}, false).kind);
}

// ASCII is passed over 64 and 16 bytes at a time: a byte that is no UTF-8, or a character
// beyond ASCII, at any place of texts of every length up to past two such strides must be found.
TEST(ValidUtf8, FindsWhatIsNotAsciiAnywhere) {
  for (std::size_t length = 2; length <= 140; ++length) {
    EXPECT_TRUE(valid_utf8(bytes(std::string(length, 'a'))));
    for (std::size_t at = 0; at + 1 < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\xff';
      EXPECT_FALSE(valid_utf8(bytes(text))) << length << ", " << at;
      text.replace(at, 2, "\xc3\xa9");
      EXPECT_TRUE(valid_utf8(bytes(text))) << length << ", " << at;
      text[at + 1] = 'a';
      EXPECT_FALSE(valid_utf8(bytes(text))) << length << ", " << at;
    }
  }
}

// A text is looked at byte by byte only where a block holds a control byte: a NUL at places of
// each kind in a longer text (in the first block, at a block's start and end, in the last bytes)
// is found, and libmagic names the bytes binary.
TEST(FileType, FindsAControlByteAnywhereInALongerText) {
  const std::string lines = "some text\nand more of it\n";
  std::string text;
  while (text.size() < 100)
    text += lines;
  for (const std::size_t at : {0u, 5u, 15u, 16u, 31u, 63u, 64u, 65u, 95u, 99u}) {
    std::string binary = text;
    binary[at] = '\0';
    EXPECT_EQ(not_a_text(bytes(binary), false).kind.value_or(""), "binary data") << at;
  }
  EXPECT_FALSE(not_a_text(bytes(text), false).kind);
}

TEST(Transliteration, IsGlibcsAfterTheLookAlikes) {
  const Transliteration glibc = glibc_transliteration();
  EXPECT_EQ(glibc(0xA9), bytes("(C)"));
  EXPECT_EQ(glibc(0x21D2), bytes("=>"));
  EXPECT_EQ(glibc(0x301), bytes(""));
  EXPECT_EQ(glibc(0x1F600), std::nullopt);
  EXPECT_EQ(replacement_for(0x2501, glibc), bytes("\xCD"));
  EXPECT_EQ(replacement_for(0x1F600, glibc), bytes("?"));
  EXPECT_EQ(ascii_transliteration("gr\xc3\xbc\xc3\x9f"
                                  "e \xff"),
            "grusse ?");
}

}  // namespace
}  // namespace selfview::reading
