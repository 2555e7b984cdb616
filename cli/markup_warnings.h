// The warnings about a text's markup that a reader would want before packing it: markup that
// looks meant as plain tildes, and markup that does not do what it was written for. check
// prints them all; the commands that pack a text can print the ones that look unintended.
//
// A warning is found as a fault and its place, and worded only when it is shown
// (markup_message): a text with many of them lists a few and counts the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/markup.h"

namespace selfview::cli {

/// A place in the stored text: line and column from 1, the column counting the bytes of the
/// line as stored (a text's tabs already expanded).
struct TextPlace {
  std::size_t line;
  std::size_t column;
};

enum class MarkupTrouble : std::uint8_t {
  /// Markup that a plain text's tilde made by chance: a colour code or bookmark marker inside a
  /// word or a version number ("1~deb12u1"), a row of four or more tildes, or a tilde after a
  /// letter or digit that vanishes before a single hexadecimal digit ("1.2~exp1").
  looks_unintended,
  /// Markup meant as markup that goes wrong: a tilde that opens no markup, a bookmark marker
  /// that no key reaches by its name.
  goes_wrong,
  /// A colour code whose foreground is its background, which hides its text: a mistake in a
  /// written text, but what drawn art means by it.
  hides_its_text,
};

/// What a warning is about, each worded by markup_message.
enum class MarkupFault : std::uint8_t {
  /// A row of four tildes or more, which shows half as long.
  tilde_row,
  /// A tilde that opens no markup and shows.
  stray_tilde,
  /// The same at the end of the line.
  stray_tilde_at_line_end,
  /// A tilde before a single hexadecimal digit, which vanishes.
  lost_tilde,
  /// A bookmark marker that takes the line end as its name.
  marker_at_line_end,
  /// A bookmark marker inside a word.
  marker_inside_word,
  /// A bookmark marker named by a byte that no key reaches.
  marker_without_key,
  /// A colour code inside a word or a version number.
  colour_inside_word,
  /// A colour code whose foreground is its background (hides_its_text).
  hidden_colour,
};

struct MarkupWarning {
  TextPlace at;
  MarkupTrouble trouble;
  MarkupFault fault;
  /// The markup as written, for the faults that quote it: a colour code's or a bookmark
  /// marker's kMarkupLength bytes.
  std::array<std::uint8_t, kMarkupLength> written{};
  /// For a row of tildes: how many, and how many of them show.
  std::size_t tildes = 0;
  std::size_t shown = 0;
};

/// What a warning says, as a sentence of check's and pack's messages.
std::string markup_message(const MarkupWarning& warning);

/// A bookmark marker named by a key's digit (1 to 9, 0), at the place of its tilde.
struct NamedMarker {
  TextPlace at;
  std::uint8_t digit;
};

struct TextMarkup {
  /// In the order of the text.
  std::vector<MarkupWarning> warnings;
  /// In the order of the text.
  std::vector<NamedMarker> markers;
};

/// Reads a stored text as the viewer draws it, its lines numbered from `first_line`, and appends
/// what it finds to `found`: one line (its bytes up to its line end) or several, each but the
/// last ended by CR LF. With `literal` (the text was read with --literal, so every tilde is
/// meant to show) rows of tildes and markup inside words are no surprise. With `only`, only the
/// warnings of that trouble are kept, and no markers.
void read_markup(std::span<const std::uint8_t> text, std::size_t first_line, bool literal,
                 std::optional<MarkupTrouble> only, TextMarkup& found);

/// The markup warnings of every line of a document image that validate_image accepts, in the
/// order of the text: all of them, or with `only` those of that trouble alone.
std::vector<MarkupWarning> markup_warnings(std::span<const std::uint8_t> image, bool literal,
                                           std::optional<MarkupTrouble> only = std::nullopt);

}  // namespace selfview::cli
