// Checking a document for what would surprise its reader: lines too wide for the screen or for
// the widest sideways view, too many lines for the status row, markup that goes wrong, and
// bookmarks that no key reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/load_document.h"
#include "cli/markup_warnings.h"

namespace selfview::cli {

/// The place of a warning about the whole file rather than a line of its text.
inline constexpr TextPlace kWholeDocument{0, 0};

struct Warning {
  TextPlace at;
  std::string message;
};

/// A bookmark that a function key reaches: the key's digit and the place of the marker's tilde.
struct Bookmark {
  std::uint8_t digit;
  TextPlace at;
};

struct CheckReport {
  std::size_t lines = 0;
  /// In the order of the text, then those about the whole file (at kWholeDocument).
  std::vector<Warning> warnings;
  /// By key (F1 to F10), then in the order of the text.
  std::vector<Bookmark> bookmarks;
};

struct CheckOptions {
  /// The text was read with --literal: its tildes are all meant to show, so rows of them are no
  /// surprise.
  bool literal = false;
  /// The text was drawn from ANSI art: its colour codes are the colours of its cells, which
  /// change inside words and may hide a cell's character as the art does, and its tildes are
  /// all literal.
  bool drawn = false;
};

/// Checks a document image that validate_image accepts.
CheckReport check_document(std::span<const std::uint8_t> image, const CheckOptions& options = {});

/// The warnings of markup that looks meant as plain tildes (a row of tildes, a colour code or
/// bookmark marker inside a word or version number, a tilde that vanishes) in a document image
/// that validate_image accepts: the first `limit` of them, and how many there are.
struct MarkupFindings {
  std::vector<Warning> listed;
  std::size_t count = 0;
};
MarkupFindings unintended_markup(std::span<const std::uint8_t> image, std::size_t limit);

/// The most such warnings that pack, view and html print.
inline constexpr std::size_t kListedMarkupWarnings = 10;

/// Whether pack, view and html report a document's markup that looks unintended: not for a
/// packaged document, a text read with --literal or one drawn from ANSI art (its markup is of
/// its reading's own making).
bool reports_markup(const LoadedDocument& document, bool literal);

/// One part of a text whose markup is reported: its document image, and the index of its first
/// line in the whole text.
struct ReportedPart {
  std::span<const std::uint8_t> image;
  std::size_t first_line;
};

/// What pack, view and html say on standard error of a text's markup that looks unintended,
/// over its parts: up to kListedMarkupWarnings warnings ("NAME:LINE:COL: warning: ..."), the
/// count of the rest, and a note naming --literal and selfview check; nothing for a text
/// without such markup.
std::string markup_report(std::string_view name, std::span<const ReportedPart> parts);

/// The same for a loaded document, and nothing when it is not reported (see reports_markup).
std::string markup_report(std::string_view name, const LoadedDocument& document, bool literal);

/// `selfview check FILE [text options]`: prints the warnings, a summary and notes for the
/// replaced characters, the cuts of a text too large for one document and the bookmarks; exit code
/// 0 when clean, 1 with warnings, 2 on errors.
int run_check(std::span<const std::string_view> args, Streams& io);

}  // namespace selfview::cli
