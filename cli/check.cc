#include "cli/check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cli/file_io.h"
#include "cli/load_document.h"
#include "cli/markup_warnings.h"
#include "cli/series.h"
#include "console/console.h"
#include "dos/code_region.h"
#include "image/hex.h"
#include "image/image_map.h"
#include "image/markup.h"
#include "image/packaged_file.h"
#include "image/program_segment.h"
#include "image/text_import.h"
#include "viewer/jumps.h"
#include "viewer/scrolling.h"

namespace selfview::cli {
namespace {

constexpr std::size_t kShownPerRow = kScreenColumns;
constexpr auto kWidestShift = static_cast<std::size_t>(kLargestColumnOffset);
/// The status row's Row field and the go-to-line field hold four digits.
constexpr std::size_t kLargestShownLineNumber = 9999;
/// F1 to F9 find the bookmarks named 1 to 9, F10 the one named 0: the keys' order.
constexpr std::string_view kBookmarkDigits = "1234567890";

constexpr std::string_view kHelp =
    "Usage: selfview check FILE... [options]\n"
    "\n"
    "Checks each packaged document, or text as pack would store it, for what would\n"
    "surprise a reader, and prints each finding as FILE:LINE:COL: warning: ...\n"
    "(COL counts the bytes of the line as stored, tabs expanded, from 1):\n"
    "  - a line wider than the 80 columns of the screen, and text past the widest\n"
    "    view that Right reaches (the view shifts by at most 1020 bytes);\n"
    "  - more than 9999 lines (the status row and go-to-line count to 9999);\n"
    "  - a tilde that opens no markup: it shows, or before a single hexadecimal\n"
    "    digit it vanishes (write ~~ for a tilde);\n"
    "  - markup that looks meant as plain tildes: a colour code or bookmark marker\n"
    "    inside a word or a version number (1~deb12u1), and rows of four or more\n"
    "    tildes, which show half as long (not with --literal or for ANSI art);\n"
    "  - a colour code whose foreground is its background colour (not for art);\n"
    "  - a bookmark marker that no key reaches (F1 to F9 find ~#1 to ~#9, F10 ~#0);\n"
    "  - a file size that puts the end-of-text byte 0x1A into the header, so that\n"
    "    TYPE stops before the banner (FILE: warning: ...);\n"
    "  - a text too large for one packaged document;\n"
    "  - for a packaged document, a banner, 8086 code, fixed data or header word\n"
    "    that differs from what this selfview writes, with its first differing\n"
    "    byte: the file was changed, or made by another tool or version, and check\n"
    "    cannot tell whether its DOS program still works (FILE: warning: ...);\n"
    "  - for ANSI art (--ansi), first, at their places in the art's file: each\n"
    "    escape sequence skipped, each colour drawn in the nearest the screen has,\n"
    "    and a SAUCE record that disagrees with the file.\n"
    "Then a summary line and notes: the size of ANSI art, every character that\n"
    "--translit replaces (COL counting the characters of the input line), where\n"
    "pack --split would cut a text too large for one document, and every bookmark\n"
    "that a key reaches.\n"
    "\n"
    "  -h, --help         show this help\n"
    "\n"
    "A text is read as pack reads it, with the same options:\n";
constexpr std::string_view kHelpEnd =
    "\n"
    "Exit status: 0 clean, 1 warnings, 2 error (an unreadable or damaged file); for\n"
    "several files, the worst of theirs.\n";

/// The report is written in blocks of about this many bytes.
constexpr std::size_t kReportBlock = 16 * 1024;

/// File offset of image offset 0: the MZ header comes first.
constexpr std::uint32_t kImageStart = mz::kHeaderSize;

/// The keys' names, in the keys' order.
constexpr std::array<std::string_view, kBookmarkDigits.size()> kKeyNames = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};

std::string_view key_of(std::uint8_t digit) {
  return kKeyNames[kBookmarkDigits.find(static_cast<char>(digit))];
}

/// A line of the stored text as the keys' searches read it: up to its CR.
struct TextLine {
  int index;
  Address start;
  std::span<const std::uint8_t> bytes;
};

TextLine text_line(const ProgramSegment& segment, int i) {
  const Address start = segment.line_start(i);
  return {
      i, start,
      segment.bytes().subspan(start, static_cast<std::size_t>(segment.search_line_end(i) - start))};
}

TextPlace place_of(const TextLine& text, Address at) {
  return TextPlace{static_cast<std::size_t>(text.index) + 1,
                   static_cast<std::size_t>(at - text.start) + 1};
}

// A character the drawer shows: where it starts in the line and how many bytes it takes.
struct Shown {
  std::size_t at;
  std::size_t length;
};

// The k-th character (from 1) that shows when the line is drawn from byte `from`, or nothing
// when fewer show.
std::optional<Shown> nth_shown(std::span<const std::uint8_t> line, std::size_t from,
                               std::size_t k) {
  std::size_t count = 0;
  for (std::size_t i = from; i < line.size();) {
    const Markup m = classify_markup(line, i);
    if (m.shown != 0 && ++count == k) return Shown{i, m.taken};
    i += m.taken;
  }
  return std::nullopt;
}

std::size_t shown_width(std::span<const std::uint8_t> line) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size();) {
    const Markup m = classify_markup(line, i);
    count += m.shown;
    i += m.taken;
  }
  return count;
}

/// Appends to `by_key`, for each key (F1 to F10), the markers in the line that its search stops
/// at, and marks their tildes in `stops`. The search runs from the line's start, and again one
/// byte after each marker it finds, as pressing the key again does; it never reads past the
/// line's end, and stops only where a marker's opening and the key's digit stand in a row, so
/// it runs only for the keys whose digits stand so in the line.
void reach_bookmarks(const ProgramSegment& segment, const TextLine& text,
                     std::array<std::vector<Bookmark>, kBookmarkDigits.size()>& by_key,
                     std::vector<bool>& stops) {
  const auto line = text.bytes;
  std::array<bool, kBookmarkDigits.size()> named{};
  for (std::size_t i = 0; i + kMarkupLength <= line.size(); ++i) {
    if (line[i] != kMarkerOpening[0] || line[i + 1] != kMarkerOpening[1]) continue;
    if (const auto k = kBookmarkDigits.find(static_cast<char>(line[i + 2]));
        k != std::string_view::npos) {
      named[k] = true;
    }
  }
  for (std::size_t k = 0; k < kBookmarkDigits.size(); ++k) {
    if (!named[k]) continue;
    const auto digit = static_cast<std::uint8_t>(kBookmarkDigits[k]);
    for (auto at = scan_bookmark(segment, text.start, digit); at;
         at = scan_bookmark(segment, static_cast<Address>(*at + 1), digit)) {
      by_key[k].push_back({digit, place_of(text, *at)});
      stops[*at] = true;
    }
  }
}

/// Appends to `found` the warnings about a line, in the order of their columns: its markup, its
/// bookmark markers that no key's search stops at, its width, and the line past the last one
/// the status row can number.
void line_warnings(const ProgramSegment& segment, const TextLine& text,
                   const std::vector<bool>& stops, const CheckOptions& options,
                   std::vector<Warning>& found) {
  const auto line = text.bytes;
  const std::size_t first = found.size();
  const auto warn = [&](std::size_t offset, std::string message) {
    found.push_back(
        {place_of(text, static_cast<Address>(text.start + offset)), std::move(message)});
  };

  // Markup drawn from art is the colour of each cell: a colour change inside a word, or a
  // colour that hides a cell's character, is what the art shows.
  TextMarkup markup;
  read_markup(line, static_cast<std::size_t>(text.index) + 1, options.literal || options.drawn,
              std::nullopt, markup);
  for (const MarkupWarning& w : markup.warnings) {
    if (!options.drawn || w.trouble != MarkupTrouble::hides_its_text)
      found.push_back({w.at, markup_message(w)});
  }
  for (const NamedMarker& marker : markup.markers) {
    if (!stops[text.start + marker.at.column - 1]) {
      found.push_back({marker.at, std::string(key_of(marker.digit)) +
                                      " never stops at this bookmark marker: its search reads "
                                      "the tilde that names the marker before it as the first "
                                      "of a literal tilde"});
    }
  }

  // Each character shown takes a byte at least, so only a longer line can be too wide.
  if (line.size() > kShownPerRow) {
    if (const auto first_hidden = nth_shown(line, 0, kShownPerRow + 1)) {
      warn(first_hidden->at, "the line is " + std::to_string(shown_width(line)) +
                                 " columns wide; the screen shows 80, the rest only after Right "
                                 "shifts the view");
    }
  }
  if (line.size() > kWidestShift) {
    if (const auto last = nth_shown(line, kWidestShift, kShownPerRow)) {
      if (const auto beyond = nth_shown(line, last->at + last->length, 1)) {
        warn(beyond->at,
             "Right cannot bring the text from here on into view: it shifts the view "
             "by at most " +
                 std::to_string(kWidestShift) + " bytes, and 80 characters show from there");
      }
    }
  }
  if (static_cast<std::size_t>(text.index) == kLargestShownLineNumber) {
    warn(0, "the document has " + std::to_string(segment.line_count()) +
                " lines; the status row shows line numbers with four digits and go-to-line "
                "reaches line 9999 at most");
  }
  std::stable_sort(found.begin() + static_cast<long>(first), found.end(),
                   [](const Warning& a, const Warning& b) { return a.at.column < b.at.column; });
}

/// The warnings about the file as a whole: its header and its fixed part.
std::vector<Warning> file_warnings(std::span<const std::uint8_t> image) {
  std::vector<Warning> found;
  // DOS's TYPE stops at the first 0x1A byte. The header's size words hold one for some sizes,
  // and then a listing of the file ends inside the header, before the banner.
  const auto header = mz_header(image.size());
  for (const mz::Field field : {mz::e_cblp, mz::e_cp, mz::e_minalloc}) {
    for (std::size_t b = 0; b < 2; ++b) {
      if (header[field.offset + b] != image_map::kEndOfText) continue;
      found.push_back(
          {kWholeDocument,
           "the file's header holds the end-of-text byte 0x1A in " + std::string(field.name) +
               " (set by the file's size), so listing the file with TYPE stops before its "
               "banner; a slightly longer or shorter text avoids it"});
    }
  }

  // What no check can prove: that the 8086 code, the banner and the fixed data are the ones
  // this selfview writes. A difference means the file was changed or made by another tool.
  for (const FixedPartDifference& d : fixed_part_differences(image, viewer_code_region())) {
    found.push_back(
        {kWholeDocument, std::string(d.part) + " differs from what this selfview writes in " +
                             std::to_string(d.bytes) + (d.bytes == 1 ? " byte" : " bytes") +
                             ", first at file offset " + hex(d.first_image_offset + kImageStart) +
                             " (in " + d.region +
                             "): the file was changed after it was made, or made by another "
                             "tool or version, and its DOS program may not work as this one"});
  }
  return found;
}

}  // namespace

MarkupFindings unintended_markup(std::span<const std::uint8_t> image, std::size_t limit) {
  MarkupFindings findings;
  const std::vector<MarkupWarning> found =
      markup_warnings(image, false, MarkupTrouble::looks_unintended);
  for (std::size_t k = 0; k < found.size() && k < limit; ++k)
    findings.listed.push_back({found[k].at, markup_message(found[k])});
  findings.count = found.size();
  return findings;
}

bool reports_markup(const LoadedDocument& document, bool literal) {
  return !document.packaged && !literal && !document.art;
}

std::string markup_report(std::string_view name, std::span<const ReportedPart> parts) {
  std::string out;
  std::size_t count = 0;
  std::size_t listed = 0;
  for (const ReportedPart& part : parts) {
    const MarkupFindings found = unintended_markup(part.image, kListedMarkupWarnings - listed);
    for (const Warning& w : found.listed) {
      ++listed;
      out.append(name)
          .append(":")
          .append(std::to_string(w.at.line + part.first_line))
          .append(":")
          .append(std::to_string(w.at.column))
          .append(": warning: ")
          .append(w.message) += "\n";
    }
    count += found.count;
  }
  if (count == 0) return out;
  if (count > kListedMarkupWarnings) {
    out.append(name).append(": note: ").append(std::to_string(count - kListedMarkupWarnings)) +=
        " more such warnings are not listed\n";
  }
  out.append(name)
      .append(
          ": note: in a text, ~ starts markup; --literal takes the text as written, and "
          "selfview check ")
      .append(name) += " lists every finding\n";
  return out;
}

std::string markup_report(std::string_view name, const LoadedDocument& document, bool literal) {
  if (!reports_markup(document, literal)) return {};
  std::vector<ReportedPart> parts;
  for (std::size_t k = 0; k < document.images.size(); ++k)
    parts.push_back({document.images[k], document.parts[k].first_line});
  return markup_report(name, parts);
}

CheckReport check_document(std::span<const std::uint8_t> image, const CheckOptions& options) {
  ProgramSegment segment;
  segment.load_image(image);
  CheckReport report;
  report.lines = static_cast<std::size_t>(segment.line_count());
  std::array<std::vector<Bookmark>, kBookmarkDigits.size()> by_key;
  std::vector<bool> stops(segment.bytes().size());
  for (int i = 0; i < segment.line_count(); ++i) {
    const TextLine text = text_line(segment, i);
    reach_bookmarks(segment, text, by_key, stops);
    line_warnings(segment, text, stops, options, report.warnings);
  }
  const std::vector<Warning> file = file_warnings(image);
  report.warnings.insert(report.warnings.end(), file.begin(), file.end());
  for (const std::vector<Bookmark>& key : by_key)
    report.bookmarks.insert(report.bookmarks.end(), key.begin(), key.end());
  return report;
}

namespace {

// Checks one file and writes its report: the exit code of a check of that file alone.
int check_file(const std::string& path, const TextArguments& text_options, Streams& io) {
  LoadOptions load;
  load.import = text_options.options;
  load.force_text = text_options.force_text;
  load.art = text_options.ansi;
  load.from = text_options.from;
  load.title = "";
  load.split = true;
  const LoadedDocument document = load_document(path, io.in, load);
  if (!document.errors.empty()) {
    for (const std::string& line : document.errors)
      io.err << line << "\n";
    return kExitError;
  }
  const std::string name = shown_name(path, kStdinName);
  const CheckOptions options{text_options.options.literal, document.art.has_value()};

  // The report goes out in blocks of a few pages, so that a long one never sits whole in memory.
  // Every message starts with its place.
  std::string out;
  const auto at = [&](const TextPlace& p) -> std::string& {
    if (out.size() >= kReportBlock) {
      io.out << out;
      out.clear();
    }
    out += name;
    if (p.line != 0)
      out.append(":").append(std::to_string(p.line)).append(":").append(std::to_string(p.column));
    return out += ": ";
  };

  // Each part of a text too large for one document is checked as the document pack --split
  // makes of it, its lines numbered as in the whole text. A part's line warnings are written as
  // soon as it is checked, so that no more than one part's are ever held.
  const std::size_t part_count = document.images.size();
  CheckReport report;
  std::size_t warnings = 0;
  std::vector<Warning> whole_file;
  // What reading the art found comes first: its places are the art file's, not the text's.
  std::vector<std::string> art_lines;
  if (document.art) {
    for (const art::ArtWarning& w : document.art->warnings)
      art_lines.push_back(art_message(name, w, "warning"));
  }
  for (const std::string& line : art_lines)
    out.append(line) += '\n';
  warnings += art_lines.size();
  for (std::size_t k = 0; k < part_count; ++k) {
    CheckReport part = check_document(document.images[k], options);
    const std::size_t first_line = document.packaged ? 0 : document.parts[k].first_line;
    for (Warning& w : part.warnings) {
      if (w.at.line == 0) {
        if (part_count > 1) {
          w.message.insert(
              0, "part " + std::to_string(k + 1) + " of " + std::to_string(part_count) + ": ");
        }
        whole_file.push_back(std::move(w));
      } else {
        w.at.line += first_line;
        at(w.at).append("warning: ").append(w.message) += '\n';
        ++warnings;
      }
    }
    for (Bookmark& b : part.bookmarks)
      b.at.line += first_line;
    report.bookmarks.insert(report.bookmarks.end(), part.bookmarks.begin(), part.bookmarks.end());
    report.lines += part.lines;
  }
  if (part_count > 1) {
    std::size_t text_length = 0;
    for (const TextPart& part : document.parts)
      text_length += part.size;
    const std::uint32_t size = image_size_for(static_cast<std::uint32_t>(text_length),
                                              static_cast<std::uint32_t>(report.lines));
    whole_file.insert(
        whole_file.begin(),
        {kWholeDocument,
         "the text is too large for one packaged document: its image would be " +
             std::to_string(size) + " bytes, " + std::to_string(size - kMaxImageSize) +
             " more than the " + std::to_string(kMaxImageSize) +
             " that fit; pack --split writes it "
             "as " +
             std::to_string(part_count) + " packaged documents, cut where the notes below say"});
  }
  for (const std::string& difference : document.header_differences) {
    whole_file.push_back({kWholeDocument, "the header's " + difference +
                                              "; DOS loads the file the same, but it was changed "
                                              "after it was made, or made by another tool"});
  }
  warnings += whole_file.size();
  for (const Warning& w : whole_file)
    at(w.at).append("warning: ").append(w.message) += '\n';

  const auto count = [](std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
  };
  at(kWholeDocument)
      .append(count(report.lines, "line"))
      .append(", ")
      .append(count(warnings, "warning"))
      .append(", ")
      .append(count(report.bookmarks.size(), "bookmark")) += '\n';
  if (document.art) {
    at(kWholeDocument)
        .append("note: ANSI art ")
        .append(std::to_string(document.art->width))
        .append(" columns wide, drawn into ")
        .append(count(document.art->rows, "row")) += '\n';
  }
  for (const Replacement& r : document.replacements) {
    at({r.line, r.column}).append("note: ").append(character_name(r.code_point));
    if (r.bytes.empty()) {
      out += " is dropped\n";
    } else {
      out.append(" is replaced by \"").append(cp437_to_utf8(r.bytes)) += "\"\n";
    }
  }
  if (document.replaced > document.replacements.size()) {
    at(kWholeDocument)
        .append("note: ")
        .append(std::to_string(document.replaced - document.replacements.size())) +=
        " more characters replaced are not listed\n";
  }
  for (std::size_t k = 1; k < part_count; ++k) {
    at({document.parts[k].first_line + 1, 1})
        .append("note: pack --split starts part ")
        .append(std::to_string(k + 1))
        .append(" of ")
        .append(std::to_string(part_count)) += " here\n";
  }
  for (const Bookmark& b : report.bookmarks) {
    at(b.at)
        .append("note: bookmark ")
        .append(1, static_cast<char>(b.digit))
        .append(" (")
        .append(key_of(b.digit)) += ")\n";
  }
  io.out << out;
  io.out.flush();
  return warnings == 0 ? kExitOk : kExitWarnings;
}

}  // namespace

int run_check(std::span<const std::string_view> args, Streams& io) {
  static constexpr auto kOptions = with_text_options({{"help", 'h', OptionValue::none}});
  static const std::string help =
      std::string(kHelp) + std::string(kTextOptionsHelp) + std::string(kHelpEnd);
  const Arguments arguments(args, kOptions);
  if (auto done = begin_command(arguments, "check", help, "file", io, Operands::one_or_more))
    return *done;
  const TextArguments text_options = text_arguments(arguments);
  if (text_options.error) return usage_error(io, "check", *text_options.error);
  const std::span<const std::string_view> paths(arguments.operands());
  if (const auto problem = series_operands_problem(paths, false))
    return usage_error(io, "check", *problem);
  // Each file is checked whatever became of the ones before; the worst outcome is the exit code.
  int code = kExitOk;
  for (const std::string_view path : paths)
    code = std::max(code, check_file(std::string(path), text_options, io));
  return code;
}

}  // namespace selfview::cli
