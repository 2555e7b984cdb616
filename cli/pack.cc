#include "cli/pack.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "cli/file_io.h"
#include "dos/code_region.h"
#include "image/packaged_file.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kHelp =
    "Usage: selfview pack INPUT [-o OUTPUT] [--title TEXT] [options]\n"
    "\n"
    "Turns a text into a packaged document: one DOS executable that shows the text\n"
    "full-screen when it is run. INPUT is a text file, or - for standard input.\n"
    "\n"
    "  -o, --output OUTPUT  the file to write, - for standard output; by default INPUT\n"
    "                       with its extension replaced by .EXE (needed when INPUT is -)\n"
    "  --title TEXT         the title (UTF-8) on the top row, centred; by default the\n"
    "                       input file's name, for standard input the output file's\n"
    "                       name, and none when both are standard streams\n"
    "  --cp437              the text is in code page 437: take its bytes as they are\n"
    "                       (by default it is UTF-8 and is converted)\n"
    "  --tab-size N         expand tabs to stops every N visible columns (default 8)\n"
    "  --keep-tabs          keep tabs; the viewer shows them as a symbol\n"
    "  -h, --help           show this help\n"
    "\n"
    "Line ends may be LF or CR LF; they are stored as CR LF. The output is written to a\n"
    "temporary file beside it and renamed into place, so an error leaves nothing behind.\n"
    "\n"
    "Exit status: 0 packed, 2 error (nothing written).\n";

std::string located(std::string_view name, const ImportError& e) {
  return std::string(name) + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) +
         ": error: " + e.message;
}

}  // namespace

std::optional<std::array<std::uint8_t, kTitleRowSize>> centred_title_row(
    std::span<const std::uint8_t> title) {
  if (title.size() > kTitleRowSize) return std::nullopt;
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(title.begin(), title.end(), row.begin() + (kTitleRowSize - title.size()) / 2);
  return row;
}

Built pack_text(std::span<const std::uint8_t> input, std::string_view name, std::string_view title,
                const ImportOptions& options) {
  const ImportResult title_bytes = utf8_to_cp437(title);
  if (title_bytes.error) {
    return {{},
            std::string(name) + ": error: the title \"" + std::string(title) +
                "\": " + title_bytes.error->message + "; choose another with --title"};
  }
  const auto row = centred_title_row(title_bytes.text);
  if (!row) {
    return {{},
            std::string(name) + ": error: the title \"" + std::string(title) + "\" is " +
                std::to_string(title_bytes.text.size()) +
                " characters long, but the title "
                "row holds " +
                std::to_string(kTitleRowSize) + "; choose a shorter one with --title"};
  }
  const ImportResult text = import_text(input, options);
  if (text.error) return {{}, located(name, *text.error)};
  return {build_image(text.text, viewer_code_region(), *row), std::nullopt};
}

std::string default_output_name(const std::string& input) {
  const std::size_t base = input.size() - base_name(input).size();
  const auto dot = input.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > base;
  return (has_extension ? input.substr(0, dot) : input) + ".EXE";
}

ImportArguments import_arguments(const Arguments& arguments) {
  ImportArguments result;
  if (arguments.has("cp437")) result.options.encoding = TextEncoding::cp437;
  result.options.keep_tabs = arguments.has("keep-tabs");
  if (const auto text = arguments.value("tab-size")) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec != std::errc{} || end != text->data() + text->size() || n < 1 || n > kMaxTabSize) {
      result.error = "--tab-size needs a number from 1 to " + std::to_string(kMaxTabSize) +
                     ", not '" + std::string(*text) + "'";
    }
    result.options.tab_size = n;
  }
  return result;
}

int run_pack(std::span<const std::string_view> args, Streams& io) {
  static constexpr Arguments::Option kOptions[] = {{"output", 'o', true}, {"title", 0, true},
                                                   {"help", 'h', false},  kImportOptions[0],
                                                   kImportOptions[1],     kImportOptions[2]};
  const Arguments arguments(args, kOptions);
  if (auto done = begin_command(arguments, "pack", kHelp, "input file", io)) return *done;
  const ImportArguments import = import_arguments(arguments);
  if (import.error) return usage_error(io, "pack", *import.error);

  const std::string input_path(arguments.operands()[0]);
  const bool from_stdin = input_path == "-";
  const auto output_option = arguments.value("output");
  if (from_stdin && !output_option)
    return usage_error(io, "pack", "reading standard input needs -o OUTPUT");
  const std::string output =
      output_option ? std::string(*output_option) : default_output_name(input_path);
  const std::string name = from_stdin ? std::string(kStdinName) : input_path;
  const bool to_stdout = output == "-";
  if (same_file(input_path, output)) {
    io.err << (to_stdout ? std::string(kStdoutName) : output)
           << ": error: this is the input file itself; choose another output name with -o\n";
    return kExitError;
  }

  const Input input = read_input(input_path, io.in);
  if (input.error) {
    io.err << name << ": error: cannot read: " << *input.error << "\n";
    return kExitError;
  }
  const auto title_option = arguments.value("title");
  const std::string title = title_option ? std::string(*title_option)
                            : from_stdin ? (to_stdout ? std::string() : base_name(output))
                                         : base_name(input_path);
  const Built built = pack_text(input.bytes, name, title, import.options);
  if (built.error) {
    io.err << *built.error << "\n";
    return kExitError;
  }
  if (auto problem = write_output(output, packaged_file(built.image), io.out)) {
    io.err << (to_stdout ? std::string(kStdoutName) : output)
           << ": error: cannot write: " << *problem << "\n";
    return kExitError;
  }
  return kExitOk;
}

}  // namespace selfview::cli
