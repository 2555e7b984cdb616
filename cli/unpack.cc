/*
 * Turns a packaged document back into bytes that can be written out: its stored text, its title,
 * or ANSI art. run_unpack settles the arguments and the output name before it loads the document,
 * builds the whole result in one byte vector and writes it as the last step, so an error found
 * earlier returns with no output begun. Text and title are both cut from the loaded image, the
 * title from a fixed row and the text from behind the fixed part. The art branch brings its own
 * date and bypasses the UTF-8 conversion.
 */
#include "cli/unpack.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>

#include "art/ansi_art.h"
#include "cli/file_io.h"
#include "cli/load_document.h"
#include "cli/pack.h"
#include "image/image_map.h"
#include "image/program_segment.h"
#include "image/text_import.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kHelp =
    "Usage: selfview unpack DOC.EXE [-o TEXT] [--utf8] [--title]\n"
    "       selfview unpack DOC.EXE [-o FILE.ANS] --ansi [--no-sauce]\n"
    "\n"
    "Writes the text stored in a packaged document exactly as it is stored: code page\n"
    "437, CR LF line ends, markup included. DOC.EXE may be - for standard input.\n"
    "\n"
    "  -o, --output TEXT  the file to write (default, or -: standard output)\n"
    "  --utf8             convert to UTF-8 with LF line ends; every byte becomes the\n"
    "                     symbol the screen shows for it, so packing the result again\n"
    "                     gives the same stored text (always so on a terminal)\n"
    "  --title            write the title instead (without the NUL bytes around it),\n"
    "                     ended by a line end\n"
    "  --ansi             write the document as ANSI art (.ANS) that the art tools\n"
    "                     open: its lines as the viewer draws them from the top, in\n"
    "                     their colours, then a SAUCE record with the title, the\n"
    "                     width, the number of lines and the date (of today, or of\n"
    "                     SOURCE_DATE_EPOCH when it is set); packing it again gives\n"
    "                     the same document when that was packed from art\n"
    "  --no-sauce         with --ansi, leave the SAUCE record out\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 written, 2 error (a damaged document is refused; nothing is\n"
    "written).\n";

// The title row's text without the NUL bytes around it.
std::vector<std::uint8_t> title_text(std::span<const std::uint8_t> image) {
  // subspan checks no bounds, so the image must reach the end of the title row; run_unpack calls
  // this only once loading has reported no errors.
  const auto row = image.subspan(image_map::title_row.image_offset(), image_map::title_row.size);
  const auto not_nul = [](std::uint8_t b) { return b != 0; };
  const auto first = std::find_if(row.begin(), row.end(), not_nul);
  // In a row of NUL bytes only, the backward search below would end at row.begin() while first is
  // row.end(), a reversed range.
  if (first == row.end()) return {};
  // base() points one past the last byte that is not NUL, just the exclusive end needed. A row 00
  // 41 00 42 00 gives first = 1 and end = 4, so 41 00 42: a NUL inside the title stays.
  return {first, std::find_if(row.rbegin(), row.rend(), not_nul).base()};
}

// The day that a written SAUCE record is dated: SOURCE_DATE_EPOCH's, as reproducible builds set
// it, or today's. Nothing when SOURCE_DATE_EPOCH is set but holds no number of seconds.
std::optional<std::array<std::uint8_t, sauce::kDateSize>> record_date() {
  const char* given = std::getenv("SOURCE_DATE_EPOCH");
  // Only an unset variable means today; one set to an empty string goes on and is refused below.
  if (given == nullptr) return sauce::date_of(std::time(nullptr));
  const std::string_view text(given);
  std::int64_t seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars stops at the first character that is no digit and still reports success, so "12x"
  // yields 12 with end at the x; comparing end refuses it. A number too large for 64 bits sets ec,
  // and "-5" parses but fails the sign test.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || seconds < 0) {
    return std::nullopt;
  }
  return sauce::date_of(seconds);
}

}  // namespace

int run_unpack(std::span<const std::string_view> args, Streams& io) {
  static constexpr Arguments::Option kOptions[] = {
      {"output", 'o', OptionValue::required}, {"utf8", 0, OptionValue::none},
      {"title", 0, OptionValue::none},        {"ansi", 0, OptionValue::none},
      {"no-sauce", 0, OptionValue::none},     {"help", 'h', OptionValue::none}};
  const Arguments arguments(args, kOptions);
  // operands()[0] is read below without a count check, which relies on this call having ended a
  // run that names no document.
  if (auto done = begin_command(arguments, "unpack", kHelp, "packaged document", io)) return *done;
  if (arguments.has("ansi") && (arguments.has("utf8") || arguments.has("title")))
    return usage_error(io, "unpack",
                       "--ansi writes the whole document as art; it goes with neither --utf8 "
                       "nor --title");
  if (arguments.has("no-sauce") && !arguments.has("ansi"))
    return usage_error(io, "unpack",
                       "--no-sauce leaves the SAUCE record out of ANSI art; it goes with --ansi");
  const std::string input(arguments.operands()[0]);
  // A missing -o and "-o -" become the same name, so the later tests compare with "-" alone.
  const std::string output(arguments.value("output").value_or("-"));
  if (same_file(input, output)) {
    io.err << shown_name(output, kStdoutName)
           << ": error: this is the packaged document itself; choose another output name with "
           << "-o\n";
    return kExitError;
  }
  // ANSI art is code page 437 bytes with escape sequences and a SAUCE record: nothing for a
  // terminal to take as its own.
  if (arguments.has("ansi") && output == "-" && io.out_is_terminal)
    return not_for_a_terminal(io, "-o FILE.ANS");
  const LoadedDocument document = load_packaged_document(input, io.in);
  // Only the first error is told. images.front() below relies on this return.
  if (!document.errors.empty()) {
    io.err << document.errors.front() << "\n";
    return kExitError;
  }
  // The span owns nothing: image and text point into document, which has to outlive them.
  const std::span<const std::uint8_t> image(document.images.front());
  ProgramSegment segment;
  // The segment is loaded just to learn the text's length; the bytes themselves come from image.
  segment.load_image(image);
  const auto text = image.subspan(image_map::kFixedPartSize, segment.text_length());
  std::vector<std::uint8_t> bytes;
  if (arguments.has("ansi")) {
    // Worked out even with --no-sauce, so an unusable SOURCE_DATE_EPOCH ends that run too.
    const auto date = record_date();
    if (!date) {
      io.err << "selfview unpack: error: SOURCE_DATE_EPOCH is \""
             << std::getenv("SOURCE_DATE_EPOCH")
             << "\", not a number of seconds since 1970; set it to one, or unset it to date the "
                "SAUCE record today\n";
      return kExitError;
    }
    art::WrittenArt written =
        art::write_ansi_art(text, {title_text(image), *date, !arguments.has("no-sauce")});
    const std::string name = shown_name(input, kStdinName);
    // Warnings change neither the art nor the exit status, and go to the error stream so that art
    // on standard output stays unmixed.
    for (const art::ArtWarning& w : written.warnings)
      io.err << art_message(name, w, "warning") << "\n";
    bytes = std::move(written.bytes);
  } else {
    if (arguments.has("title")) {
      bytes = title_text(image);
      // Added before the conversion below, which makes it a single LF; an empty title still gives
      // a line end.
      bytes.insert(bytes.end(), {'\r', '\n'});
    } else {
      bytes.assign(text.begin(), text.end());
    }
    // On a terminal, the stored bytes would be read as the terminal's own encoding and controls
    // (an ESC starting a sequence): there the text goes out as the glyphs the screen shows.
    if (arguments.has("utf8") || (output == "-" && io.out_is_terminal)) {
      const std::string utf8 = cp437_to_utf8(bytes);
      bytes.assign(utf8.begin(), utf8.end());
    }
  }
  return write_output_or_report(output, bytes, io.out, io.err) ? kExitOk : kExitError;
}

}  // namespace selfview::cli
