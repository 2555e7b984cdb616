#include "cli/markup_warnings.h"

#include <algorithm>
#include <string_view>

#include "image/attribute.h"
#include "image/document_image.h"
#include "image/hex.h"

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

/// The letters and digits of ASCII, by table: asked of the bytes around nearly every tilde.
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> word{};
  for (int b = 0; b < 256; ++b)
    word[static_cast<std::size_t>(b)] =
        (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  return word;
}();

bool is_word_byte(std::uint8_t b) {
  return kWordBytes[b];
}

std::string byte_name(std::uint8_t b) {
  if (b > 0x20 && b < 0x7F) return std::string("\"") + static_cast<char>(b) + "\"";
  return "byte " + hex(b, 2);
}

/// The attribute's blink bit, seen from a colour code's background digit: blink, or a bright
/// background.
constexpr int kBlinkDigitBit = kBlinkBit >> kBackgroundShift;

/// Whether a colour code gives its text the colour of its background: the same colour, or
/// the same but for the top attribute bit, which means a bright background or blinking.
bool hides_its_text(std::uint8_t attribute) {
  const int background = attribute >> 4;
  const int foreground = attribute & 0xF;
  return foreground == background || foreground == (background & ~kBlinkDigitBit);
}

/// Why a colour code that hides_its_text cannot be seen.
std::string_view why_hidden(std::uint8_t attribute) {
  const int background = attribute >> 4;
  const int foreground = attribute & 0xF;
  if (foreground == background && background < kBlinkDigitBit)
    return "its background, so it cannot be seen";
  if (foreground == background) {
    return "its background where the top attribute bit means a bright background, so it cannot "
           "be seen there";
  }
  return "its background where the top attribute bit means blinking (the usual setting), so it "
         "cannot be seen there";
}

/// The markup at text[at], read as the line that holds it reads it: the reading looks at most
/// two bytes further, and the line's end ends it. Inlined, as it is asked of every tilde.
[[gnu::always_inline]] inline Markup markup_at(std::span<const std::uint8_t> text, std::size_t at) {
  const auto ends_line = [&](std::size_t k) {
    return k >= text.size() || text_bytes::is_line_end(text[k]);
  };
  return classify_markup(text.subspan(at, ends_line(at + 1) ? 1 : ends_line(at + 2) ? 2 : 3), 0);
}

}  // namespace

std::string markup_message(const MarkupWarning& w) {
  const std::string written(w.written.begin(), w.written.end());
  switch (w.fault) {
    case MarkupFault::tilde_row:
      return "these " + std::to_string(w.tildes) + " tildes show as " + std::to_string(w.shown) +
             " (two tildes make one); " + std::string(kLiteralHint);
    case MarkupFault::stray_tilde:
      return "this tilde opens no markup and shows; write ~~ for a tilde";
    case MarkupFault::stray_tilde_at_line_end:
      return "this tilde at the end of the line opens no markup and shows; write ~~ for a tilde";
    case MarkupFault::lost_tilde:
      return "this tilde and the one hexadecimal digit after it make no colour code, which "
             "needs two: the tilde vanishes and the digit shows; write ~~ for a tilde";
    case MarkupFault::marker_at_line_end:
      return "this bookmark marker at the end of the line takes the line end as its name, so no "
             "key reaches it";
    case MarkupFault::marker_inside_word:
      return "this bookmark marker stands inside a word, where a tilde is likely meant to show: "
             "it hides \"" +
             written + "\"; " + std::string(kLiteralHint);
    case MarkupFault::marker_without_key:
      return "this bookmark marker is named " + byte_name(w.written.back()) +
             ", which no key reaches: F1 to F9 find the markers named 1 to 9, F10 the one named "
             "0";
    case MarkupFault::colour_inside_word:
      return "colour code " + written +
             " stands inside a word or a version number, where a tilde is likely meant to show: "
             "it hides \"" +
             written + "\" and colours the text after it; " + std::string(kLiteralHint);
    case MarkupFault::hidden_colour: {
      const std::uint8_t attribute = classify_markup(w.written, 0).value;
      return "colour code " + written + " gives the text the colour of " +
             std::string(why_hidden(attribute));
    }
  }
  return {};
}

void read_markup(std::span<const std::uint8_t> text, std::size_t first_line, bool literal,
                 std::optional<MarkupTrouble> only, TextMarkup& found) {
  std::size_t line_number = first_line;
  std::size_t line_start = 0;
  const auto place = [&](std::size_t at) { return TextPlace{line_number, at - line_start + 1}; };
  // The warning made at text[at], or nothing when it is not wanted.
  const auto warn = [&](std::size_t at, MarkupTrouble trouble,
                        MarkupFault fault) -> MarkupWarning* {
    if (only && trouble != *only) return nullptr;
    return &found.warnings.emplace_back(MarkupWarning{place(at), trouble, fault, {}, 0, 0});
  };
  const auto quoting = [&](MarkupWarning* w, std::size_t at) {
    if (w) std::copy_n(text.begin() + static_cast<long>(at), kMarkupLength, w->written.begin());
  };
  // The last character shown on the line, a tilde for a tilde that shows. Markup between a
  // letter or digit and a letter or digit right after it stands inside a word or a version
  // number ("1~deb12u1", "17.0.15~5ea-1"), where a plain text's tilde is meant to show.
  std::uint8_t last_shown = kTilde;
  const auto inside_word = [&](std::size_t end) {
    return !literal && is_word_byte(last_shown) && end < text.size() && is_word_byte(text[end]);
  };
  for (std::size_t i = 0; i < text.size();) {
    // A run of plain bytes, most of a line, is taken whole: it holds no markup, and the last of
    // it is the last character shown.
    if (!ends_plain_run(text[i])) {
      i = plain_run_end(text, i + 1);
      last_shown = text[i - 1];
      continue;
    }
    if (text_bytes::is_line_end(text[i])) {
      // The next line starts after the LF (of a CR LF, taken at once), nothing of it shown yet.
      if (text[i] == text_bytes::kCr && i + 1 < text.size() && text[i + 1] == text_bytes::kLf) ++i;
      if (text[i] == text_bytes::kLf) {
        ++line_number;
        line_start = i + 1;
      }
      last_shown = kTilde;
      ++i;
      continue;
    }
    // A tilde.
    if (!literal && i + 1 < text.size() && text[i + 1] == kTilde) {
      std::size_t row = 2;
      while (i + row < text.size() && text[i + row] == kTilde)
        ++row;
      if (row >= kTildeRow) {
        // An odd run's last tilde is read on its own: where it opens no markup it shows too,
        // and this warning tells of it; where it opens markup, that markup is read as such.
        const bool last_shows =
            row % 2 == 1 && markup_at(text, i + row - 1).kind == MarkupKind::stray_tilde;
        if (MarkupWarning* w = warn(i, MarkupTrouble::looks_unintended, MarkupFault::tilde_row)) {
          w->tildes = row;
          w->shown = row / 2 + (last_shows ? 1 : 0);
        }
        i += last_shows ? row : row / 2 * 2;
        last_shown = kTilde;
        continue;
      }
    }
    const Markup piece = markup_at(text, i);
    switch (piece.kind) {
      case MarkupKind::stray_tilde:
        warn(i, MarkupTrouble::goes_wrong,
             i + 1 == text.size() || text_bytes::is_line_end(text[i + 1])
                 ? MarkupFault::stray_tilde_at_line_end
                 : MarkupFault::stray_tilde);
        break;
      case MarkupKind::lost_tilde:
        // After a letter or digit ("1.2~exp1") the tilde was meant to show; elsewhere it is
        // likelier a colour code short of a digit.
        warn(i,
             !literal && is_word_byte(last_shown) ? MarkupTrouble::looks_unintended
                                                  : MarkupTrouble::goes_wrong,
             MarkupFault::lost_tilde);
        break;
      case MarkupKind::bookmark_marker:
        if (piece.taken < kMarkupLength) {
          warn(i, MarkupTrouble::goes_wrong, MarkupFault::marker_at_line_end);
          break;
        }
        if (inside_word(i + piece.taken)) {
          quoting(warn(i, MarkupTrouble::looks_unintended, MarkupFault::marker_inside_word), i);
        }
        if (kKeyDigits.find(static_cast<char>(piece.value)) == std::string_view::npos) {
          quoting(warn(i, MarkupTrouble::goes_wrong, MarkupFault::marker_without_key), i);
        } else if (!only) {
          found.markers.push_back({place(i), piece.value});
        }
        break;
      case MarkupKind::colour_code:
        if (inside_word(i + piece.taken)) {
          quoting(warn(i, MarkupTrouble::looks_unintended, MarkupFault::colour_inside_word), i);
        } else if (hides_its_text(piece.value)) {
          quoting(warn(i, MarkupTrouble::hides_its_text, MarkupFault::hidden_colour), i);
        }
        break;
      case MarkupKind::line_end:
      case MarkupKind::plain:
      case MarkupKind::literal_tilde:
        break;
    }
    // A character shown decides what the next piece of markup stands after; markup that shows
    // nothing leaves it as it was.
    if (piece.shown != 0) last_shown = text[i];
    i += piece.taken;
  }
}

std::vector<MarkupWarning> markup_warnings(std::span<const std::uint8_t> image, bool literal,
                                           std::optional<MarkupTrouble> only) {
  TextMarkup found;
  read_markup(image_text(image), 1, literal, only, found);
  return std::move(found.warnings);
}

}  // namespace selfview::cli
