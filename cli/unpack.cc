#include "cli/unpack.h"

#include <algorithm>
#include <ostream>

#include "cli/file_io.h"
#include "cli/load_document.h"
#include "image/image_map.h"
#include "image/program_segment.h"
#include "image/text_import.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kHelp =
    "Usage: selfview unpack DOC.EXE [-o TEXT] [--utf8] [--title]\n"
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
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 written, 2 error (a damaged document is refused; nothing is\n"
    "written).\n";

}  // namespace

int run_unpack(std::span<const std::string_view> args, Streams& io) {
  static constexpr Arguments::Option kOptions[] = {{"output", 'o', OptionValue::required},
                                                   {"utf8", 0, OptionValue::none},
                                                   {"title", 0, OptionValue::none},
                                                   {"help", 'h', OptionValue::none}};
  const Arguments arguments(args, kOptions);
  if (auto done = begin_command(arguments, "unpack", kHelp, "packaged document", io)) return *done;
  const std::string input(arguments.operands()[0]);
  const std::string output(arguments.value("output").value_or("-"));
  if (same_file(input, output)) {
    io.err << shown_name(output, kStdoutName)
           << ": error: this is the packaged document itself; choose another output name with "
           << "-o\n";
    return kExitError;
  }
  const LoadedDocument document = load_packaged_document(input, io.in);
  if (!document.errors.empty()) {
    io.err << document.errors.front() << "\n";
    return kExitError;
  }
  ProgramSegment segment;
  segment.load_image(document.images.front());
  std::vector<std::uint8_t> stored;
  if (arguments.has("title")) {
    const auto row = std::span(document.images.front())
                         .subspan(image_map::title_row.image_offset(), image_map::title_row.size);
    const auto not_nul = [](std::uint8_t b) { return b != 0; };
    const auto first = std::find_if(row.begin(), row.end(), not_nul);
    if (first != row.end()) {
      stored.assign(first, std::find_if(row.rbegin(), row.rend(), not_nul).base());
    }
    stored.insert(stored.end(), {'\r', '\n'});
  } else {
    const auto text = std::span(document.images.front())
                          .subspan(image_map::kFixedPartSize, segment.text_length());
    stored.assign(text.begin(), text.end());
  }
  std::vector<std::uint8_t> bytes = stored;
  // On a terminal, the stored bytes would be read as the terminal's own encoding and controls
  // (an ESC starting a sequence): there the text goes out as the glyphs the screen shows.
  if (arguments.has("utf8") || (output == "-" && io.out_is_terminal)) {
    const std::string utf8 = cp437_to_utf8(stored);
    bytes.assign(utf8.begin(), utf8.end());
  }
  return write_output_or_report(output, bytes, io.out, io.err) ? kExitOk : kExitError;
}

}  // namespace selfview::cli
