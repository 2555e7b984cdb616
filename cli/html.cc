#include "cli/html.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "cli/check.h"
#include "cli/file_io.h"
#include "cli/load_document.h"
#include "cli/series.h"
#include "image/image_map.h"
#include "image/packaged_file.h"
#include "picture/screen_html.h"
#include "screen/document_text.h"
#include "web/base64.h"
#include "web/page_template.h"
#include "web/series_json.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: selfview html [FILE...] [-o PAGE] [--title TEXT] [text options]\n"
    "\n";
constexpr std::string_view kHelp =
    "\n"
    "Writes one self-contained web page that shows packaged documents, or plain texts\n"
    "packed in memory as 'selfview pack' would pack them, as 'selfview view' shows\n"
    "them: the same viewer, compiled to WebAssembly, with the same screen, keys,\n"
    "prompts and T command. The page needs no server and no network: open it from a\n"
    "file in a browser. Several files, and the parts that 'pack --split' makes of a\n"
    "text too large for one document, make a series: the page lists its documents\n"
    "beside the screen, and its address's fragment (#3, or #NAME for the file of that\n"
    "name) opens one. In the page, T with a file name downloads the stored text under\n"
    "that name, LPT1, LPT2 and PRN print it, NUL discards it.\n"
    "\n"
    "Without FILE it writes the reader page, which opens packaged documents, texts,\n"
    "folders and zip archives of them, chosen with its file pickers or dropped on it.\n"
    "\n"
    "  -o, --output PAGE  the page to write (default: FILE with its extension\n"
    "                     replaced by .html; needed for the reader page, for several\n"
    "                     files and for standard input; - writes to standard output)\n"
    "  -h, --help         show this help\n"
    "\n"
    "A text is read as pack reads it:\n"
    "  --title TEXT       the title (UTF-8) on the top row, for one FILE only; by\n"
    "                     default the file's name\n";
constexpr std::string_view kHelpEnd =
    "\n"
    "Exit status: 0 written, 2 error (nothing is written).\n";

constexpr std::string_view kPageExtension = ".html";
constexpr std::string_view kReaderTitle = "selfview: open a packaged document";

// The title, each byte as its glyph, as the text of an HTML element.
std::string title_of(std::span<const std::uint8_t> image) {
  std::string title;
  for (const std::uint8_t b : web::title_bytes(image))
    append_html_glyph(title, b);
  return title;
}

// The series as the page reads it: a JSON list of its documents in order, each with the name
// of its file (without folders), its title, the size of its packaged file, its lines and that
// file in base64.
std::string series_json(const Series& series) {
  std::string out = "[";
  for (const SeriesDocument& document : series) {
    if (out.size() > 1) out += ',';
    const std::vector<std::uint8_t> file = packaged_file(document.image);
    out += web::document_json(document.path == "-" ? kStdinName : base_name(document.path),
                              document.image, file.size(), web::base64(file));
  }
  return out + "]";
}

// The text of the series as the page holds it: each document's lines as HTML, in a <pre> of
// its own, after a heading with its title when there are several.
std::string text_html(const Series& series) {
  const auto segment = std::make_unique<ProgramSegment>();  // 64 KiB: not on the stack
  std::string out;
  for (const SeriesDocument& document : series) {
    if (series.size() > 1) out += "<h2>" + title_of(document.image) + "</h2>\n";
    out += "<pre>";
    segment->load_image(document.image);
    for (const auto& row : document_rows(*segment)) {
      append_cells_html(out, row);
      out += '\n';
    }
    out += "</pre>\n";
  }
  return out;
}

// The template with its marks replaced. The marks stand in page.html before any script, and
// nothing put in their place can hold one, so the first of each is the one to replace.
std::string page_with(std::string_view page, std::string_view title_html, std::string_view document,
                      std::string_view text) {
  std::string out(page);
  for (int i = 0; i < web::kTitleMarkCount; ++i)
    out.replace(out.find(web::kTitleMark), web::kTitleMark.size(), title_html);
  out.replace(out.find(web::kDocumentMark), web::kDocumentMark.size(), document);
  out.replace(out.find(web::kTextMark), web::kTextMark.size(), text);
  return out;
}

}  // namespace

int run_html(std::span<const std::string_view> args, Streams& io) {
  static constexpr auto kOptions = with_text_options({{"output", 'o', OptionValue::required},
                                                      {"help", 'h', OptionValue::none},
                                                      {"title", 0, OptionValue::required}});
  const Arguments arguments(args, kOptions);
  if (arguments.error()) return usage_error(io, "html", *arguments.error());
  if (arguments.has("help")) {
    io.out << kUsage << kMarkupHelp << kHelp << kTextOptionsHelp << kHelpEnd;
    return kExitOk;
  }
  const TextArguments text_options = text_arguments(arguments);
  if (text_options.error) return usage_error(io, "html", *text_options.error);
  const std::span<const std::string_view> inputs(arguments.operands());
  if (const auto problem = series_operands_problem(inputs, arguments.has("title")))
    return usage_error(io, "html", *problem);
  const bool reader = inputs.empty();
  const auto output_option = arguments.value("output");
  if (!output_option) {
    if (reader) return usage_error(io, "html", "the reader page needs -o PAGE");
    if (inputs.size() > 1) return usage_error(io, "html", "a page of several files needs -o PAGE");
    if (inputs[0] == "-") return usage_error(io, "html", "standard input needs -o PAGE");
  }
  // A page written over one of its documents would lose it.
  const auto writes_over_a_document = [&](const std::string& output) {
    for (const std::string_view input : inputs) {
      if (same_file(std::string(input), output)) {
        io.err << shown_name(output, kStdoutName)
               << ": error: this is a document of the page; choose another page name with -o\n";
        return true;
      }
    }
    return false;
  };
  if (output_option && writes_over_a_document(std::string(*output_option))) return kExitError;
  const auto page = web::page_template();
  if (!page) {
    io.err << "selfview html: this selfview was built without its web page: " << web::page_missing()
           << "\n";
    return kExitError;
  }
  std::string written;
  SeriesNotes notes(false);
  std::optional<Series> series;
  if (reader) {
    written = page_with(*page, kReaderTitle, "", "");
  } else {
    series = load_series(inputs, arguments, text_options, io.in, io.err, &notes);
    if (!series) return kExitError;
    written =
        page_with(*page, title_of(series->front().image), series_json(*series), text_html(*series));
  }
  // Without -o the page is named after its one text, less the suffix of the text's compression
  // ("NEWS.gz" gives "NEWS.html"), as pack names its output.
  const std::string output =
      output_option
          ? std::string(*output_option)
          : with_extension(content_name(std::string(inputs[0]), series->front().compression),
                           kPageExtension);
  if (!output_option && writes_over_a_document(output)) return kExitError;
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  if (!write_output_or_report(output, bytes, io.out, io.err)) return kExitError;
  if (series) io.err << notes.text(*series);
  return kExitOk;
}

}  // namespace selfview::cli
