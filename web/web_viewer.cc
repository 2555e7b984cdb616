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

#include <array>
#include <cstddef>
#include <cstdint>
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
#include "image/packaged_file.h"
#include "image/program_segment.h"
#include "viewer/viewer_loop.h"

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
/// is not a sound packaged document is refused with the sentence that says why.
extern "C" EMSCRIPTEN_KEEPALIVE void selfview_run(const std::uint8_t* file, std::size_t size) {
  using namespace selfview;
  const std::span<const std::uint8_t> bytes(file, size);
  if (const auto problem = validate_packaged_file(bytes)) {
    page_refuse(("not a sound packaged document: " + *problem +
                 "; selfview pack makes one of a text, and selfview html a page that shows it")
                    .c_str());
    return;
  }
  const auto segment = std::make_unique<ProgramSegment>();
  segment->load_image(image_of(bytes));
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
