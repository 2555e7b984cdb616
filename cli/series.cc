/*
 * Turns the files named for one run into a single list of documents, gathers what is to be said of
 * them, and lets two keys move between them. Each loaded file appends one or more images, and its
 * notes record the index of its first one, so notes can be worded only against the series filled
 * by the same load. While a document is shown, a wrapper around the console throws the index of
 * the next document to show.
 */
#include "cli/series.h"

#include <algorithm>

#include "cli/check.h"
#include "cli/load_document.h"
#include "image/document_image.h"
#include "image/key_codes.h"
#include "image/screen_layout.h"
#include "posix/quoted_name.h"

namespace selfview::cli {
namespace {

/// Where draw_status leaves the cursor, and so where it stands at every command key wait.
constexpr Cursor kCommandWaitCursor{kStatusRow, kScreenColumns - 1};
// Each sum is the column just after a full field, where the cursor can stand once the last
// character is typed, so even that must stay short of the waiting cell.
static_assert(kSearchFieldColumn + image_map::kSearchFieldMax < kCommandWaitCursor.column &&
                  kLineNumberFieldColumn + image_map::kLineNumberFieldMax <
                      kCommandWaitCursor.column &&
                  kWritePromptRow != kStatusRow,
              "no field of a prompt puts the cursor where a command key wait has it");

// What a face says of the characters it shows replaced: how many, and the first with its
// replacement.
std::string replaced_note(const std::string& name, const LoadedDocument& document) {
  if (document.replaced == 0) return {};
  const Replacement& first = document.replacements.front();
  return name + ": note: " + std::to_string(document.replaced) +
         (document.replaced == 1 ? " character" : " characters") +
         " without a glyph in code page 437 shown replaced, the first at " +
         std::to_string(first.line) + ":" + std::to_string(first.column) + " (" +
         character_name(first.code_point) +
         (first.bytes.empty() ? " dropped" : " as \"" + cp437_to_utf8(first.bytes) + "\"") +
         "); pack needs --translit for them, and view --strict refuses them as pack does\n";
}

}  // namespace

std::optional<std::string> series_operands_problem(std::span<const std::string_view> paths,
                                                   bool titled) {
  if (titled && paths.size() > 1)
    return "--title names the title of one document; give it with one FILE";
  if (std::count(paths.begin(), paths.end(), "-") > 1)
    return "standard input (-) can be read only once";
  return std::nullopt;
}

std::optional<Series> load_series(std::span<const std::string_view> paths,
                                  const Arguments& arguments, const TextArguments& text, Source& in,
                                  Output& err, SeriesNotes* notes) {
  LoadOptions load;
  load.import = text.options;
  load.force_text = text.force_text;
  load.from = text.from;
  load.art = text.ansi;
  load.title = arguments.value("title");
  load.split = true;
  Series series;
  // Once set it stays set: the loop goes on past a bad file so that one run reports the errors of
  // them all.
  bool failed = false;
  for (const std::string_view operand : paths) {
    const std::string path(operand);
    LoadedDocument document = load_document(path, in, load);
    const std::string name = path == "-" ? std::string(kStdinName) : path;
    if (document.art) {
      for (const art::ArtWarning& w : document.art->warnings)
        err << art_message(quoted_name(name), w, "warning") << "\n";
    }
    for (const std::string& line : document.errors)
      err << line << "\n";
    if (!document.errors.empty()) {
      failed = true;
      continue;
    }
    // Text already in the prompts' fields would stand at the prompt, ready to be taken.
    if (document.packaged && clear_input_fields(document.images.front())) {
      err << quoted_name(name) << ": warning: " << kPrefilledFields << "\n";
    }
    // Must run before the pushes below, while series.size() is still the index of this file's
    // first part. After a file of one part, a file of three is kept with 1 and fills 1, 2 and 3.
    if (notes) notes->keep(quoted_name(name), document, text.options.literal, series.size());
    const std::size_t n = document.images.size();
    for (std::size_t k = 0; k < n; ++k) {
      std::string shown =
          n == 1 ? name : name + " (" + std::to_string(k + 1) + " of " + std::to_string(n) + ")";
      series.push_back(
          {path, std::move(shown), std::move(document.images[k]), document.compression});
    }
  }
  if (failed) return std::nullopt;
  return series;
}

// Words the replaced note at once, because the caller's document is gone after its turn of the
// loop; of the markup it keeps only line numbers.
void SeriesNotes::keep(std::string name, const LoadedDocument& document, bool literal,
                       std::size_t first_in_series) {
  File file{std::move(name), {}, first_in_series, {}};
  if (replaced_) file.replaced = replaced_note(file.name, document);
  if (reports_markup(document, literal)) {
    for (const TextPart& part : document.parts)
      file.first_lines.push_back(part.first_line);
  }
  files_.push_back(std::move(file));
}

std::string SeriesNotes::text(const Series& series) const {
  std::string out;
  for (const File& file : files_) {
    out += file.replaced;
    std::vector<ReportedPart> parts;
    // Part k is matched to its image by position alone, so the series must keep the order it was
    // loaded in.
    for (std::size_t k = 0; k < file.first_lines.size(); ++k)
      parts.push_back({series[file.first_in_series + k].image, file.first_lines[k]});
    out += markup_report(file.name, parts);
  }
  return out;
}

Keystroke SeriesConsole::read_key() {
  // Asked before the key is read, since it is the place of this wait that decides whose key it is.
  const bool command_wait = inner_.read_cursor() == kCommandWaitCursor;
  const Keystroke key = inner_.read_key();
  if (command_wait) {
    if (key.scan_code == keyboard::kScanCtrlPgDn && shown_ + 1 < count_)
      throw SeriesMove{shown_ + 1};
    // The test for 0 also keeps the unsigned subtraction from wrapping.
    if (key.scan_code == keyboard::kScanCtrlPgUp && shown_ > 0) throw SeriesMove{shown_ - 1};
  }
  return key;
}

}  // namespace selfview::cli
