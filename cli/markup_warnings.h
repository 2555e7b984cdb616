// The warnings about a text's markup that a reader would want before packing it: markup that
// looks meant as plain tildes, and markup that does not do what it was written for. check
// prints them all; the commands that pack a text can print the ones that look unintended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
  /// Markup meant as markup that goes wrong: a tilde that opens nothing, a bookmark marker that
  /// no key reaches by its name.
  goes_wrong,
  /// A colour code whose foreground is its background, which hides its text: a mistake in a
  /// written text, but what drawn art means by it.
  hides_its_text,
};

struct MarkupWarning {
  TextPlace at;
  MarkupTrouble trouble;
  std::string message;
};

/// A bookmark marker named by a key's digit (1 to 9, 0), at the place of its tilde.
struct NamedMarker {
  TextPlace at;
  std::uint8_t digit;
};

struct LineMarkup {
  /// In the order of the line.
  std::vector<MarkupWarning> warnings;
  /// In the order of the line.
  std::vector<NamedMarker> markers;
};

/// Reads line `line_number` (from 1) of the stored text, its bytes up to its line end, as the
/// viewer draws it. With `literal` (the text was read with --literal, so every tilde is meant
/// to show) rows of tildes and markup inside words are no surprise.
LineMarkup read_line_markup(std::span<const std::uint8_t> line, std::size_t line_number,
                            bool literal);

/// The markup warnings of every line of a document image that validate_image accepts, in the
/// order of the text.
std::vector<MarkupWarning> markup_warnings(std::span<const std::uint8_t> image, bool literal);

}  // namespace selfview::cli
