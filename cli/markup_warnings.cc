#include "cli/markup_warnings.h"

#include <string_view>

#include "image/attribute.h"
#include "image/hex.h"
#include "image/markup.h"
#include "image/program_segment.h"

namespace selfview::cli {
namespace {

using text_bytes::kTilde;

/// F1 to F9 find the bookmarks named 1 to 9, F10 the one named 0.
constexpr std::string_view kKeyDigits = "1234567890";

/// A run of this many tildes or more is read as a row of literal tildes that shows half as
/// long, which in a plain text is an underline or a rule cut short.
constexpr std::size_t kTildeRow = 4;

constexpr std::string_view kLiteralHint =
    "write ~~ for a tilde that shows, or pack the text with --literal";

bool is_word_byte(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

std::string byte_name(std::uint8_t b) {
  if (b > 0x20 && b < 0x7F) return std::string("\"") + static_cast<char>(b) + "\"";
  return "byte " + hex(b, 2);
}

/// The attribute's blink bit, seen from a colour code's background digit: blink, or a bright
/// background.
constexpr int kBlinkDigitBit = kBlinkBit >> kBackgroundShift;

/// What is wrong with a colour code whose foreground and background are as given, or nothing;
/// the sentence is made only for a code that has a fault, as nearly every code has none.
std::string colour_trouble(int background, int foreground, std::string_view code) {
  std::string_view why;
  if (foreground == background && background < kBlinkDigitBit) {
    why = "its background, so it cannot be seen";
  } else if (foreground == background) {
    why =
        "its background where the top attribute bit means a bright background, so it cannot be "
        "seen there";
  } else if (foreground == (background & ~kBlinkDigitBit)) {
    why =
        "its background where the top attribute bit means blinking (the usual setting), so it "
        "cannot be seen there";
  }
  if (why.empty()) return {};
  return "colour code " + std::string(code) + " gives the text the colour of " + std::string(why);
}

}  // namespace

LineMarkup read_line_markup(std::span<const std::uint8_t> line, std::size_t line_number,
                            bool literal) {
  LineMarkup found;
  const auto warn = [&](std::size_t offset, MarkupTrouble trouble, std::string message) {
    found.warnings.push_back({{line_number, offset + 1}, trouble, std::move(message)});
  };
  // The last character shown, a tilde for a tilde that shows. Markup between a letter or digit
  // and a letter or digit right after it stands inside a word or a version number ("1~deb12u1",
  // "17.0.15~5ea-1"), where a plain text's tilde is meant to show.
  std::uint8_t last_shown = kTilde;
  const auto inside_word = [&](std::size_t end) {
    return !literal && is_word_byte(last_shown) && end < line.size() && is_word_byte(line[end]);
  };
  for (std::size_t i = 0; i < line.size();) {
    // A run of plain bytes, most of a line, is taken whole: it holds no markup, and the last of
    // it is the last character shown.
    if (!ends_plain_run(line[i])) {
      std::size_t end = i + 1;
      while (end < line.size() && !ends_plain_run(line[end]))
        ++end;
      last_shown = line[end - 1];
      i = end;
      continue;
    }
    if (!literal && line[i] == kTilde) {
      std::size_t row = 0;
      while (i + row < line.size() && line[i + row] == kTilde)
        ++row;
      if (row >= kTildeRow) {
        // An odd run's last tilde is read on its own: where it opens no markup it shows too,
        // and this warning tells of it; where it opens markup, that markup is read as such.
        const bool last_shows =
            row % 2 == 1 && classify_markup(line, i + row - 1).kind == MarkupKind::stray_tilde;
        warn(i, MarkupTrouble::looks_unintended,
             "these " + std::to_string(row) + " tildes show as " +
                 std::to_string(row / 2 + (last_shows ? 1 : 0)) + " (two tildes make one); " +
                 std::string(kLiteralHint));
        i += last_shows ? row : row / 2 * 2;
        last_shown = kTilde;
        continue;
      }
    }
    const Markup piece = classify_markup(line, i);
    // The piece as written, for the warnings that quote it.
    const std::string_view bytes(reinterpret_cast<const char*>(line.data() + i), piece.taken);
    switch (piece.kind) {
      case MarkupKind::stray_tilde:
        warn(i, MarkupTrouble::goes_wrong,
             i + 1 == line.size()
                 ? "this tilde at the end of the line opens no markup and shows; write ~~ for a "
                   "tilde"
                 : "this tilde opens no markup and shows; write ~~ for a tilde");
        break;
      case MarkupKind::lost_tilde:
        // After a letter or digit ("1.2~exp1") the tilde was meant to show; elsewhere it is
        // likelier a colour code short of a digit.
        warn(i,
             !literal && is_word_byte(last_shown) ? MarkupTrouble::looks_unintended
                                                  : MarkupTrouble::goes_wrong,
             "this tilde and the one hexadecimal digit after it make no colour code, which "
             "needs two: the tilde vanishes and the digit shows; write ~~ for a tilde");
        break;
      case MarkupKind::bookmark_marker:
        if (piece.taken < kMarkupLength) {
          warn(i, MarkupTrouble::goes_wrong,
               "this bookmark marker at the end of the line takes the line end as its name, so "
               "no key reaches it");
          break;
        }
        if (inside_word(i + piece.taken)) {
          warn(i, MarkupTrouble::looks_unintended,
               "this bookmark marker stands inside a word, where a tilde is likely meant to "
               "show: it hides \"" +
                   std::string(bytes) + "\"; " + std::string(kLiteralHint));
        }
        if (kKeyDigits.find(static_cast<char>(piece.value)) == std::string_view::npos) {
          warn(i, MarkupTrouble::goes_wrong,
               "this bookmark marker is named " + byte_name(piece.value) +
                   ", which no key reaches: F1 to F9 find the markers named 1 to 9, F10 the one "
                   "named 0");
        } else {
          found.markers.push_back({{line_number, i + 1}, piece.value});
        }
        break;
      case MarkupKind::colour_code:
        if (inside_word(i + piece.taken)) {
          warn(i, MarkupTrouble::looks_unintended,
               "colour code " + std::string(bytes) +
                   " stands inside a word or a version number, where a tilde is likely meant to "
                   "show: it hides \"" +
                   std::string(bytes) + "\" and colours the text after it; " +
                   std::string(kLiteralHint));
        } else if (std::string trouble = colour_trouble(piece.value >> 4, piece.value & 0xF, bytes);
                   !trouble.empty()) {
          warn(i, MarkupTrouble::hides_its_text, std::move(trouble));
        }
        break;
      case MarkupKind::line_end:
      case MarkupKind::plain:
      case MarkupKind::literal_tilde:
        break;
    }
    // A character shown decides what the next piece of markup stands after; markup that shows
    // nothing leaves it as it was.
    if (piece.shown != 0) last_shown = line[i];
    i += piece.taken;
  }
  return found;
}

std::vector<MarkupWarning> markup_warnings(std::span<const std::uint8_t> image, bool literal) {
  const ProgramSegment segment(image);
  std::vector<MarkupWarning> found;
  for (int i = 0; i < segment.line_count(); ++i) {
    const Address start = segment.line_start(i);
    const auto line = segment.bytes().subspan(
        start, static_cast<std::size_t>(segment.search_line_end(i) - start));
    LineMarkup markup = read_line_markup(line, static_cast<std::size_t>(i) + 1, literal);
    for (MarkupWarning& w : markup.warnings)
      found.push_back(std::move(w));
  }
  return found;
}

}  // namespace selfview::cli
