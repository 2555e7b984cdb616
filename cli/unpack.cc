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
    "  -o, --output TEXT  the file to write (default: standard output)\n"
    "  --utf8             convert to UTF-8 with LF line ends; every byte becomes the\n"
    "                     symbol the screen shows for it, so packing the result again\n"
    "                     gives the same stored text\n"
    "  --title            write the title instead (without the NUL bytes around it),\n"
    "                     ended by a line end\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 written, 2 error (a damaged document is refused and nothing written).\n";

}  // namespace

int run_unpack(std::span<const std::string_view> args, Streams& io) {
  static constexpr Arguments::Option kOptions[] = {
      {"output", 'o', true}, {"utf8", 0, false}, {"title", 0, false}, {"help", 'h', false}};
  const Arguments arguments(args, kOptions);
  const auto usage_error = [&](const std::string& message) {
    io.err << "selfview unpack: " << message << "\nTry 'selfview unpack --help'.\n";
    return kExitError;
  };
  if (arguments.error()) return usage_error(*arguments.error());
  if (arguments.has("help")) {
    io.out << kHelp;
    return kExitOk;
  }
  if (arguments.operands().size() != 1) {
    return usage_error(arguments.operands().empty() ? "no packaged document given"
                                                    : "more than one packaged document given");
  }
  const LoadedDocument document =
      load_packaged_document(std::string(arguments.operands()[0]), io.in);
  if (document.error) {
    io.err << *document.error << "\n";
    return kExitError;
  }
  ProgramSegment segment;
  segment.load_image(document.image);
  std::vector<std::uint8_t> stored;
  if (arguments.has("title")) {
    const auto row = std::span(document.image)
                         .subspan(image_map::title_row.image_offset(), image_map::title_row.size);
    const auto first = std::find_if(row.begin(), row.end(), [](std::uint8_t b) { return b != 0; });
    const auto last = std::find_if(row.rbegin(), row.rend(), [](std::uint8_t b) { return b != 0; });
    stored.assign(first, last.base());
    stored.insert(stored.end(), {'\r', '\n'});
  } else {
    const auto text =
        std::span(document.image).subspan(image_map::kFixedPartSize, segment.text_length());
    stored.assign(text.begin(), text.end());
  }
  std::vector<std::uint8_t> bytes = stored;
  if (arguments.has("utf8")) {
    const std::string utf8 = cp437_to_utf8(stored);
    bytes.assign(utf8.begin(), utf8.end());
  }
  const auto output = arguments.value("output");
  if (!output || *output == "-") {
    io.out.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    if (!io.out) {
      io.err << "selfview unpack: writing to standard output failed\n";
      return kExitError;
    }
    return kExitOk;
  }
  if (auto problem = write_file_atomically(std::string(*output), bytes)) {
    io.err << *output << ": error: cannot write: " << *problem << "\n";
    return kExitError;
  }
  return kExitOk;
}

}  // namespace selfview::cli
