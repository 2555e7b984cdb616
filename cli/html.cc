#include "cli/html.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "cli/file_io.h"
#include "cli/load_document.h"
#include "console/screen_html.h"
#include "image/image_map.h"
#include "image/packaged_file.h"
#include "web/base64.h"
#include "web/page_template.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kHelp =
    "Usage: selfview html [FILE] [-o PAGE] [--title TEXT] [text options]\n"
    "\n"
    "Writes one self-contained web page that shows a packaged document, or a plain text\n"
    "packed in memory as 'selfview pack' would pack it, as 'selfview view' shows it: the\n"
    "same viewer, compiled to WebAssembly, with the same screen, keys, prompts and T\n"
    "command. The page needs no server and no network: open it from a file in a browser.\n"
    "In the page, T with a file name downloads the stored text under that name, LPT1,\n"
    "LPT2 and PRN print it, NUL discards it.\n"
    "\n"
    "Without FILE it writes the reader page, which opens any packaged document chosen\n"
    "with its file picker or dropped on it.\n"
    "\n"
    "  -o, --output PAGE  the page to write (default: FILE with its extension replaced\n"
    "                     by .html; needed for the reader page and for standard input;\n"
    "                     - writes to standard output)\n"
    "  -h, --help         show this help\n"
    "\n"
    "A text is read as pack reads it:\n"
    "  --title TEXT         the title (UTF-8) on the top row; by default the file's name\n";
constexpr std::string_view kHelpEnd =
    "\n"
    "Exit status: 0 written, 2 error (nothing is written).\n";

constexpr std::string_view kPageExtension = ".html";
constexpr std::string_view kReaderTitle = "selfview: open a packaged document";

// The title row's text, without the NULs and blanks around it, each byte as its glyph, as the
// text of an HTML element.
std::string title_of(std::span<const std::uint8_t> image) {
  const auto row = image.subspan(image_map::title_row.image_offset(), image_map::title_row.size);
  const auto shown = [](std::uint8_t b) { return b != 0 && b != ' '; };
  const auto first = std::find_if(row.begin(), row.end(), shown);
  const auto last = std::find_if(row.rbegin(), row.rend(), shown).base();
  std::string title;
  for (auto it = first; it < last; ++it)
    append_html_glyph(title, *it);
  return title;
}

// The template with its two marks replaced. The marks stand in page.html before any script,
// so the first of each is the one to replace.
std::string page_with(std::string_view page, std::string_view title_html,
                      std::string_view document) {
  std::string out(page);
  out.replace(out.find(web::kTitleMark), web::kTitleMark.size(), title_html);
  out.replace(out.find(web::kDocumentMark), web::kDocumentMark.size(), document);
  return out;
}

std::string default_output(const std::string& input) {
  const std::size_t slash = input.rfind('/');
  const std::size_t dot = input.rfind('.');
  const bool has_extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + std::string(kPageExtension);
}

}  // namespace

int run_html(std::span<const std::string_view> args, Streams& io) {
  static constexpr Arguments::Option kOptions[] = {{"output", 'o', OptionValue::required},
                                                   {"help", 'h', OptionValue::none},
                                                   {"title", 0, OptionValue::required},
                                                   kTextOptions[0],
                                                   kTextOptions[1],
                                                   kTextOptions[2],
                                                   kTextOptions[3],
                                                   kTextOptions[4],
                                                   kTextOptions[5]};
  const Arguments arguments(args, kOptions);
  if (arguments.error()) return usage_error(io, "html", *arguments.error());
  if (arguments.has("help")) {
    io.out << kHelp << kTextOptionsHelp << kHelpEnd;
    return kExitOk;
  }
  const TextArguments text_options = text_arguments(arguments);
  if (text_options.error) return usage_error(io, "html", *text_options.error);
  if (arguments.operands().size() > 1) return usage_error(io, "html", "more than one file given");
  const bool reader = arguments.operands().empty();
  const std::string input = reader ? std::string() : std::string(arguments.operands()[0]);
  const auto output_option = arguments.value("output");
  if (!output_option && (reader || input == "-")) {
    return usage_error(io, "html",
                       reader ? "the reader page needs -o PAGE" : "standard input needs -o PAGE");
  }
  const std::string output = output_option ? std::string(*output_option) : default_output(input);
  if (!reader && output != "-" && input != "-" && same_file(input, output)) {
    io.err << output << ": error: this is the document itself; choose another page name with -o\n";
    return kExitError;
  }
  const auto page = web::page_template();
  if (!page) {
    io.err << "selfview html: this selfview was built without its web page: " << web::page_missing()
           << "\n";
    return kExitError;
  }
  std::string written;
  if (reader) {
    written = page_with(*page, kReaderTitle, "");
  } else {
    const auto image = load_shown_document(input, arguments, text_options, io.in, io.err);
    if (!image) return kExitError;
    written = page_with(*page, title_of(*image), web::base64(packaged_file(*image)));
  }
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  return write_output_or_report(output, bytes, io.out, io.err) ? kExitOk : kExitError;
}

}  // namespace selfview::cli
