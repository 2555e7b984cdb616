// The viewer core in a web page: the same viewer loop as on DOS and in the terminal, over a
// console whose screen is a BiosScreen in memory and whose keys come from the page, and DOS
// services that turn a write into a download or a print.
//
// The core's key read blocks, like the BIOS call it stands for. Here it is compiled with
// Asyncify: when no key is waiting, the wait for the page's next key unwinds the core's stack
// into memory and returns to the browser's event loop; the key rewinds it, and the read returns
// as if it had blocked. So the core runs once from start to Esc, exactly as on DOS.
//
// The page (web/page.js) passes itself in as Module.page; every call below into JavaScript goes
// to one of its methods, named where it is called.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos_device.h"
#include "console/keyboard.h"
#include "console/screen_console.h"
#include "core/viewer.h"
#include "image/cp437.h"
#include "image/document_image.h"
#include "image/packaged_file.h"
#include "image/program_segment.h"
#include "image/text_import.h"
#include "screen/document_text.h"
#include "viewer/viewer_loop.h"
#include "web/series_json.h"

namespace {

// A keystroke passed to and from the page as one number: scan code times 256 plus character
// code, as the BIOS returns it in AX. kNoKey means none.
constexpr int kNoKey = -1;
// The page's copy of the screen: each cell's character and attribute, row by row, as the PC's
// text-mode video memory holds them.
constexpr std::size_t kVideoBytes = 2 * selfview::kScreenRows * selfview::kScreenColumns;

// clang-format off
EM_JS(int, page_take_key, (), { return Module.page.takeKey(); });
EM_ASYNC_JS(int, page_wait_key, (), { return await Module.page.waitKey(); });
EM_JS(void, page_present, (const std::uint8_t* video, std::size_t size, int row, int column), {
  Module.page.present(HEAPU8.slice(video, video + size), row, column);
});
EM_JS(void, page_download, (const char* name, const std::uint8_t* bytes, std::size_t size), {
  Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, page_print, (const std::uint8_t* bytes, std::size_t size), {
  Module.page.print(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, page_refuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });
EM_JS(void, page_notice, (const char* message), { Module.page.notice(UTF8ToString(message)); });
EM_JS(void, page_ended, (), { Module.page.ended(); });
// clang-format on

int to_number(selfview::Keystroke key) {
  return key.scan_code << 8 | key.char_code;
}

}  // namespace

namespace selfview::web {

/// The page's console. A key read takes a key the page already holds without showing anything,
/// so keys typed ahead cost no drawing; only when the reader has to be waited for does the page
/// get the screen to paint, as the terminal console paints at each key wait.
class PageConsole : public ScreenConsole {
 public:
  Keystroke read_key() override {
    int key = page_take_key();
    if (key == kNoKey) {
      present();
      key = page_wait_key();
    }
    return {static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
  }

  /// Hands the page the screen and the cursor as they stand.
  void present() {
    std::array<std::uint8_t, kVideoBytes> video;
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell& cell = screen().cell(row, column);
        const auto at = static_cast<std::size_t>(2 * (row * kScreenColumns + column));
        video[at] = cell.character;
        video[at + 1] = cell.attribute;
      }
    }
    page_present(video.data(), video.size(), screen().cursor().row, screen().cursor().column);
  }
};

/// DOS services in a browser: nothing on the reader's disk is created, opened or changed. A file
/// name collects the bytes written and becomes a download of that name when closed; LPT1, LPT2
/// and PRN collect them for the browser's print dialog; NUL keeps nothing. The empty name is
/// refused, as DOS refuses it, so Enter on an empty field writes nothing.
class PageDosServices : public DosServices {
 public:
  explicit PageDosServices(Console& console) : console_(console) {}

  void display_string(std::span<const std::uint8_t> text) override {
    display_string_on(console_, text);
  }
  std::optional<FileHandle> create_file(std::string_view name) override {
    if (name.empty()) return std::nullopt;
    return add(name);
  }
  // Create never fails for a name the page can take, so an open only follows a refused create,
  // which nothing here would accept either.
  std::optional<FileHandle> open_file(std::string_view, std::uint8_t) override {
    return std::nullopt;
  }
  std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) override {
    const auto it = outputs_.find(handle);
    if (it == outputs_.end()) return 0;
    it->second.bytes.insert(it->second.bytes.end(), bytes.begin(), bytes.end());
    return static_cast<std::uint16_t>(bytes.size());
  }
  void close_file(FileHandle handle) override {
    const auto it = outputs_.find(handle);
    if (it == outputs_.end()) return;
    const Output& out = it->second;
    switch (out.device) {
      case DosDevice::none:
        page_download(out.name.c_str(), out.bytes.data(), out.bytes.size());
        break;
      case DosDevice::lpt1:
      case DosDevice::lpt2:
        page_print(out.bytes.data(), out.bytes.size());
        break;
      case DosDevice::nul:
        break;
    }
    outputs_.erase(it);
  }

 private:
  struct Output {
    std::string name;  ///< the download's name, each byte as its code page 437 glyph in UTF-8
    DosDevice device = DosDevice::none;
    std::vector<std::uint8_t> bytes;
  };

  FileHandle add(std::string_view name) {
    const FileHandle handle = lowest_free_handle(outputs_);
    Output out{{}, dos_device(name), {}};
    for (const char c : name)
      out.name += cp437::glyph_utf8(static_cast<std::uint8_t>(c));
    outputs_.emplace(handle, std::move(out));
    return handle;
  }

  Console& console_;
  std::map<FileHandle, Output> outputs_;
};

}  // namespace selfview::web

/// Runs the viewer on a packaged file until Esc, then tells the page it has ended. A file that
/// is not a sound packaged document is refused with the sentence that says why; one whose
/// prompts came with text is shown with them empty, and the page says so.
extern "C" EMSCRIPTEN_KEEPALIVE void selfview_run(const std::uint8_t* file, std::size_t size) {
  using namespace selfview;
  const std::span<const std::uint8_t> bytes(file, size);
  if (const auto problem = validate_packaged_file(bytes)) {
    page_refuse(("not a sound packaged document: " + *problem +
                 "; selfview pack makes one of a text, and selfview html a page that shows it")
                    .c_str());
    return;
  }
  const auto shown = image_of(bytes);
  std::vector<std::uint8_t> image(shown.begin(), shown.end());
  // Text already in the prompts' fields would stand at the prompt, ready to be taken.
  if (clear_input_fields(image)) {
    page_notice(
        "This document came with text already typed into its prompts (at T, a file name that "
        "Enter would write the text to); it is shown with them empty.");
  }
  const auto segment = std::make_unique<ProgramSegment>();
  segment->load_image(image);
  web::PageConsole console;
  web::PageDosServices dos(console);
  Viewer viewer{*segment, console, dos};
  viewer_loop(viewer);
  console.present();
  page_ended();
}

/// The keystroke of a key named as --keys names it ("PgDn", "Ctrl+T", "a", "F10"); kNoKey for
/// a name that is none.
extern "C" EMSCRIPTEN_KEEPALIVE int selfview_key(const char* name) {
  const auto key = selfview::keyboard::key_by_name(name);
  return key ? to_number(*key) : kNoKey;
}

/// The keystroke that types the character of code point c (a glyph of code page 437); kNoKey
/// for one that no key gives.
extern "C" EMSCRIPTEN_KEEPALIVE int selfview_glyph_key(char32_t c) {
  const auto key = selfview::keyboard::key_for_glyph(c);
  return key ? to_number(*key) : kNoKey;
}

namespace selfview::web {
namespace {

// Byte order marks of UTF-16 and UTF-32, whose texts hold NUL bytes.
bool starts_wide(std::span<const std::uint8_t> bytes) {
  const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  return starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}) || starts({0x00, 0x00, 0xFE, 0xFF});
}

// The first sentence of an import's message: the rest advises options of the command line.
std::string_view first_sentence(std::string_view message) {
  return message.substr(0, message.find(';'));
}

/// What the reader page opened from one file: the packaged file of each of its documents, and
/// the answer that selfview_read gives, kept until the next read.
struct ReadFile {
  std::vector<std::vector<std::uint8_t>> files;
  std::string answer;
};

ReadFile refused(std::string_view reason) {
  ReadFile read;
  read.answer = "{\"refused\":\"";
  append_json_string(read.answer, reason);
  read.answer += "\"}";
  return read;
}

// The documents of one file, as `selfview view` reads it: a packaged document, checked, or a
// text (UTF-8 in normalisation form C, which the page made of it) cut into parts as pack --split
// cuts it, titled with its name. The reasons for refusing a file are said in plain words, for a
// reader who never met a file header.
ReadFile read_file(std::span<const std::uint8_t> bytes, std::string_view name) {
  std::vector<std::vector<std::uint8_t>> images;
  switch (file_kind(bytes)) {
    case FileKind::packaged_document: {
      if (validate_packaged_file(bytes))
        return refused("a damaged packaged document (selfview check names what is wrong)");
      const auto image = image_of(bytes);
      images.emplace_back(image.begin(), image.end());
      break;
    }
    case FileKind::dos_program:
      return refused("not a packaged document or a text: an MS-DOS or Windows program");
    case FileKind::text: {
      if (!starts_wide(bytes) && std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        return refused("not a packaged document or a text: a binary file (it holds NUL bytes)");
      // As view shows a text: a character without a glyph as its look-alike, else as "?".
      ImportOptions options;
      options.whole = true;
      options.translit = true;
      const ImportResult text = import_text(bytes, options);
      if (!text.errors.empty()) {
        const ImportError& e = text.errors.front();
        return refused("a text that cannot be shown: line " + std::to_string(e.line) + ", column " +
                       std::to_string(e.column) + ": " + std::string(first_sentence(e.message)));
      }
      const TextCut cut = cut_into_parts(text.text);
      if (cut.oversized_line) {
        return refused("a text whose line " + std::to_string(*cut.oversized_line + 1) +
                       " alone is too large for a packaged document");
      }
      images = part_images(text.text, cut, name_to_cp437(name, kTitleRowSize), blank_code_region());
      break;
    }
  }
  ReadFile read;
  read.answer = "{\"documents\":[";
  for (const auto& image : images) {
    read.files.push_back(packaged_file(image));
    if (read.files.size() > 1) read.answer += ',';
    read.answer += document_json(name, image, read.files.back().size());
  }
  read.answer += "]}";
  return read;
}

ReadFile last_read;

}  // namespace
}  // namespace selfview::web

/// Reads one file that the reader page was given, named name (UTF-8): a packaged document or a
/// text, as `selfview view` reads them. Returns JSON: {"documents":[ENTRY...]}, an entry of the
/// series for each document (web/series_json.h), whose packaged files selfview_read_file gives,
/// or {"refused":"REASON"}. What it returns stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* selfview_read(const std::uint8_t* file,
                                                          std::size_t size, const char* name) {
  using namespace selfview::web;
  last_read = {};  // the last file's documents are freed before this one's are made
  last_read = read_file({file, size}, name);
  return last_read.answer.c_str();
}

/// The packaged file of document i of the last read, and its size.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* selfview_read_file(std::size_t i) {
  return selfview::web::last_read.files.at(i).data();
}
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t selfview_read_file_size(std::size_t i) {
  return selfview::web::last_read.files.at(i).size();
}

namespace selfview::web {
namespace {

/// Ends each line of the text that selfview_text gives: a cell whose character is LF, which no
/// line shows, as LF ends a line.
constexpr std::uint8_t kLineEnd = 0x0A;

std::vector<std::uint8_t> last_text;

}  // namespace
}  // namespace selfview::web

/// The text of a sound packaged file as the page prints it, kept until the next call: every
/// line with its markup applied (document_rows), as each cell's character and attribute, each
/// line followed by the cell (LF, 0). Nothing for a file that is not sound.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* selfview_text(const std::uint8_t* file,
                                                                  std::size_t size) {
  using namespace selfview;
  web::last_text.clear();
  const std::span<const std::uint8_t> bytes(file, size);
  if (!validate_packaged_file(bytes)) {
    const auto segment = std::make_unique<ProgramSegment>();
    segment->load_image(image_of(bytes));
    for (const auto& row : document_rows(*segment)) {
      for (const Cell& cell : row) {
        web::last_text.push_back(cell.character);
        web::last_text.push_back(cell.attribute);
      }
      web::last_text.push_back(web::kLineEnd);
      web::last_text.push_back(0);
    }
  }
  return web::last_text.data();
}

/// The bytes of the text that selfview_text gave last.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t selfview_text_size() {
  return selfview::web::last_text.size();
}
