#include "picture/screen_png.h"

#if SELFVIEW_HAVE_ANSILOVE
#include <ansilove.h>
#include <sys/mman.h>

#include "image/attribute.h"
#include "loading/shared_library.h"
#endif

namespace selfview {

#if SELFVIEW_HAVE_ANSILOVE
namespace {

// libansilove is loaded only when a picture is drawn: through libgd it brings some thirty
// libraries of image formats, whose loading and start-up would otherwise cost every command more
// than all of its own work.
struct Libansilove {
  SharedLibrary library{
      {"libansilove", SELFVIEW_ANSILOVE_SONAME, SELFVIEW_ANSILOVE_PACKAGE, "draws the pictures"}};
  decltype(&::ansilove_init) init = library.function("ansilove_init");
  decltype(&::ansilove_binary) binary = library.function("ansilove_binary");
  decltype(&::ansilove_error) error = library.function("ansilove_error");
  decltype(&::ansilove_clean) clean = library.function("ansilove_clean");
};

const Libansilove& ansilove() {
  static const Libansilove library;
  return library;
}

// A libansilove context and its options, cleaned up on every way out.
class Ansilove {
 public:
  // ansilove_init zeroes the options, so they are set after it.
  Ansilove() {
    ansilove().init(&ctx_, &options_);
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = kVgaCellWidth;
    options_.columns = kScreenColumns;
    options_.icecolors = false;  // bit 7 is blink, and still_attribute() has removed it
  }
  // ansilove_clean unmaps the input buffer unless it is MAP_FAILED, as ansilove_init leaves it;
  // ours is a vector, so that mark goes back before the clean, which then frees only the PNG.
  ~Ansilove() {
    ctx_.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
    ansilove().clean(&ctx_);
  }
  Ansilove(const Ansilove&) = delete;
  Ansilove& operator=(const Ansilove&) = delete;

  // Draws a stream of (character, attribute) pairs, kScreenColumns to a row, as its binary
  // loader reads them: no byte of it is interpreted, so every cell lands where it stands.
  Picture draw(std::vector<std::uint8_t>& cells) {
    ctx_.buffer = cells.data();
    ctx_.length = cells.size();
    if (ansilove().binary(&ctx_, &options_) != 0 || ctx_.png.buffer == nullptr) {
      // ansilove_error has no words for a failure that set no error code.
      const char* why = ansilove().error(&ctx_);
      return {
          {},
          std::string("libansilove could not draw the screen: ") + (why ? why : "it made no PNG")};
    }
    return {{ctx_.png.buffer, ctx_.png.buffer + ctx_.png.length}, std::nullopt};
  }

 private:
  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

}  // namespace

Picture screen_png(const BiosScreen& screen) {
  if (const auto missing = missing_png_support()) return {{}, missing};
  // Blinking cells show as still_attribute() has them, which also keeps libansilove from
  // painting the backgrounds of 0x80 to 0x8F dark grey: in blink mode it takes 8 off a
  // background only when it is above 8.
  std::vector<std::uint8_t> cells;
  cells.reserve(2 * kScreenRows * kScreenColumns);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      cells.push_back(cell.character);
      cells.push_back(still_attribute(cell.attribute));
    }
  }
  return Ansilove().draw(cells);
}

std::optional<std::string> missing_png_support() {
  return ansilove().library.missing();
}

#else

Picture screen_png(const BiosScreen&) {
  return {{}, missing_png_support()};
}

std::optional<std::string> missing_png_support() {
  return "this selfview was built without libansilove, which draws the pictures; install "
         "libansilove-dev (tools/setup.sh does) and build selfview again";
}

#endif

}  // namespace selfview
