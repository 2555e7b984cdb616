// ANSI art in and out: the .ANS files of the text-mode art tools (code page 437 bytes with
// cursor moves and colours as escape sequences, and often a SAUCE record) drawn on a virtual
// screen and turned into a document's text with colour codes, and a document's text written back
// as such a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art/sauce.h"

namespace selfview::art {

/// The width that art wraps at unless its SAUCE record gives another: the screen's.
inline constexpr std::size_t kDefaultWidth = 80;
/// The widest art read: the viewer's Right shifts the view by at most 1020 columns, and 80 show
/// from there.
inline constexpr std::size_t kMaxWidth = 1100;
/// The tallest art read: the status row and go-to-line count lines to 9999.
inline constexpr std::size_t kMaxRows = 9999;
/// The attribute of a cell that nothing has drawn, and of the text after a reset: light grey on
/// black.
inline constexpr std::uint8_t kDefaultAttribute = 0x07;

/// A place in the art's file: the line (counting LF bytes) and the byte in that line, from 1;
/// {0, 0} for the file as a whole.
struct FilePlace {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const FilePlace&, const FilePlace&) = default;
};

struct ArtWarning {
  FilePlace at;
  std::string message;
  friend bool operator==(const ArtWarning&, const ArtWarning&) = default;
};

/// Art read into a document's text.
struct AnsiArt {
  /// The stored text: code page 437, each row of the drawn screen one line ended by CR LF, with
  /// a colour code (~XY) wherever the attribute changes and ~~ for a tilde. Empty on an error.
  std::vector<std::uint8_t> text;
  /// The SAUCE record, when the file ends in one.
  std::optional<sauce::Record> record;
  /// The width the art wraps at, and the rows the text holds.
  std::size_t width = kDefaultWidth;
  std::size_t rows = 0;
  /// What could not be drawn as the art asks, in the order of the file, then about the whole file.
  std::vector<ArtWarning> warnings;
  /// Why there is no text.
  std::optional<ArtWarning> error;
};

/// Draws the art of a .ANS file as the art tools show it, on a screen `width` columns wide (the
/// SAUCE record's, or kDefaultWidth) and as tall as it needs:
///   - LF goes to the next row's column 0, CR to column 0, TAB to the next multiple of 8; a
///     character written in the last column moves the cursor to the next row at once, so a full
///     row followed by CR LF leaves an empty row, as libansilove draws it;
///   - the escape sequences of cursor moves (ESC[nA, B, C, D: C stops just past the last
///     column, so the next character starts a new row), positions (H, f), save and restore (s,
///     u), erasing the screen (2J, which also moves to the top) and the line (K, 1K, 2K, in the
///     colour in force); colours (SGR 0, 1, 5, 7, 22, 25, 27, 30 to 37, 39, 40 to 47, 49, 90
///     to 97, 100 to 107); PabloDraw's 24-bit colours (ESC[0;R;G;Bt the background,
///     ESC[1;R;G;Bt the foreground), drawn in the nearest colour the screen has, with a warning;
///   - any other sequence is skipped, with a warning that names it and its place: nothing passes
///     through; every other byte is drawn as its glyph.
/// The art ends at the first SUB (0x1A) byte, or where a comment block or SAUCE record starts.
/// Every other byte is a glyph. With iCE colours (the record's flag), attribute bit 7 means a
/// bright background, which the viewer cannot show (its bit 7 blinks): such cells, and those of
/// SGR 100 to 107, take the dark colour of its pair (or, when that is their foreground, the
/// nearest other), with a warning.
/// Errors: art wider than kMaxWidth or taller than kMaxRows, and art that draws nothing.
AnsiArt read_ansi_art(std::span<const std::uint8_t> file);

/// Whether a file is read as art without being asked: its SAUCE record says it is text art.
bool carries_art_record(std::span<const std::uint8_t> file);

/// The title that the record names: "Title by Author / Group", each part only when it is given,
/// with `fallback` (a file's name, say) when the title is not. Code page 437.
std::vector<std::uint8_t> title_of(const sauce::Record& record,
                                   std::span<const std::uint8_t> fallback);

/// What to write a document as.
struct ArtWriteOptions {
  /// The document's title, code page 437: the record's title, or when it is longer than the
  /// record's 35 bytes, its title, author and group when the title reads "Title by Author /
  /// Group" and each fits, else cut.
  std::vector<std::uint8_t> title;
  /// "CCYYMMDD", the record's date.
  std::array<std::uint8_t, sauce::kDateSize> date{};
  /// Append the end-of-file byte's SAUCE record.
  bool sauce = true;
};

struct WrittenArt {
  std::vector<std::uint8_t> bytes;
  /// What the file cannot carry: glyphs that are control bytes there, bookmarks, a long title.
  std::vector<ArtWarning> warnings;
};

/// Writes a stored text (code page 437, CR LF, markup) as a .ANS file that shows it as the
/// viewer draws it from its top: a reset (ESC[0m), then each line's characters with an SGR
/// sequence of at most 12 bytes before each change of attribute, CR LF after each line but not
/// after one as wide as the art (the next row starts there by itself), the SUB byte, and with
/// options.sauce the record (title, width, lines, font "IBM VGA", iCE colours off, date). The
/// warnings name their places as line and column of the stored text. Reading the file back
/// gives the same text when that text was read from art.
WrittenArt write_ansi_art(std::span<const std::uint8_t> text, const ArtWriteOptions& options);

}  // namespace selfview::art
