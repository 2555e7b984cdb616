// The SAUCE record that the art tools append to a file: 128 bytes at its very end that name the
// piece, its author and group, its kind and width, and how to show it, sometimes with a block of
// comment lines before it. A reader of the art never shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selfview::sauce {

/// The record's size and its first bytes (its ID "SAUCE" and version "00").
inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::string_view kSignature = "SAUCE00";
/// A comment block: its ID, then kCommentLineSize bytes a line.
inline constexpr std::string_view kCommentSignature = "COMNT";
inline constexpr std::size_t kCommentLineSize = 64;

/// The room of the record's text fields, padded with blanks.
inline constexpr std::size_t kTitleSize = 35;
inline constexpr std::size_t kAuthorSize = 20;
inline constexpr std::size_t kGroupSize = 20;
/// The date, "CCYYMMDD".
inline constexpr std::size_t kDateSize = 8;
/// The font's name (TInfoS), NUL-padded.
inline constexpr std::size_t kFontSize = 22;

/// DataType 1: text characters; its FileTypes 0 (plain ASCII) and 1 (ANSI escape sequences).
inline constexpr std::uint8_t kCharacterData = 1;
inline constexpr std::uint8_t kAsciiFile = 0;
inline constexpr std::uint8_t kAnsiFile = 1;
/// TFlags bit 0: attribute bit 7 means a bright background, not blink ("iCE colours").
inline constexpr std::uint8_t kIceColours = 0x01;
/// The art tools' end-of-file byte, which ends the art before the comment block and record.
inline constexpr std::uint8_t kEndOfFile = 0x1A;

/// A record's fields. The text fields are code page 437 bytes without their padding.
struct Record {
  std::vector<std::uint8_t> title;
  std::vector<std::uint8_t> author;
  std::vector<std::uint8_t> group;
  std::array<std::uint8_t, kDateSize> date{};
  /// The art's size in bytes as the record gives it (without end-of-file byte, comments and
  /// record).
  std::uint32_t file_size = 0;
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  /// For text characters: the width in columns and the number of lines.
  std::uint16_t width = 0;
  std::uint16_t lines = 0;
  std::uint8_t comment_lines = 0;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> font;

  /// Whether the record says the file is text art: plain ASCII or ANSI.
  bool says_text_art() const {
    return data_type == kCharacterData && (file_type == kAsciiFile || file_type == kAnsiFile);
  }
};

/// A file's record, and where the part of the file that it describes ends.
struct Found {
  Record record;
  /// The offset of the comment block, or of the record when there is none.
  std::size_t start;
  /// The record counts comment lines, but no comment block precedes it.
  bool comments_missing = false;
};

/// The record at the end of the file, or nothing when the file does not end in one.
std::optional<Found> find_record(std::span<const std::uint8_t> file);

/// The record's 128 bytes: the text fields cut to their room and padded with blanks, the font
/// NUL-padded, the numbers little-endian.
std::array<std::uint8_t, kRecordSize> record_bytes(const Record& record);

/// "CCYYMMDD" of the day that holds the given second of the Unix epoch (UTC).
std::array<std::uint8_t, kDateSize> date_of(std::int64_t unix_seconds);

}  // namespace selfview::sauce
