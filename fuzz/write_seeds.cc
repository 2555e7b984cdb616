// Writes the seeds of the fuzz corpora into DIR/TARGET/: every document of the differential
// tests (as a text, packaged, and with each key script for the viewer target), the key scripts
// themselves, and terminal input of every kind the key parser knows.
//   selfview_fuzz_seeds DIR
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dos/code_region.h"
#include "emu/corpus.h"
#include "fuzz/fuzz_keys.h"
#include "image/document_image.h"
#include "image/packaged_file.h"

namespace {

namespace fs = std::filesystem;
using namespace selfview;

/// Documents longer than this get one key script in the viewer corpus, not every one, so that
/// the corpus stays small enough to load in a moment.
constexpr std::size_t kAllScriptsUpTo = 8192;
/// The viewer target takes at most this many keys (one count byte).
constexpr std::size_t kMaxKeys = 255;

// Terminal input: xterm, rxvt and linux console sequences (every number of ESC [ n ~) with
// modifiers, a mouse report and a query reply (to be dropped), control characters and UTF-8.
constexpr std::string_view kTerminalInputs[] = {
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
    "\x1bOA\x1bOP\x1bOQ\x1bOR\x1bOS",
    "\x1b[1;5C\x1b[1;2A\x1b[1;3D\x1b[5;5~\x1b[6^\x1b[3$",
    "\x1b[11~\x1b[15~\x1b[21~\x1b[24~\x1b[2~\x1b[3~",
    "\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~\x1b[12~",
    "\x1b[13~\x1b[14~\x1b[17~\x1b[18~\x1b[19~\x1b[20~",
    "\x1b[[A\x1b[[E\x1b[Z",
    "\x1b[<0;10;20M\x1b[?1;2c\x1b]11;rgb:0000/0000/0000\x07",
    "a\x7f\x08\t\r\n\x03\x13\x11 \xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80",
    "\x1b\x1b[A\x1bx\x1b",
};

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

std::string safe(std::string name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  return name;
}

std::string packaged(const std::string& text) {
  static constexpr std::array<std::uint8_t, kTitleRowSize> kNoTitle{};
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const auto file = packaged_file(build_image(bytes, viewer_code_region(), kNoTitle));
  return {file.begin(), file.end()};
}

// A script as the viewer target's key bytes, led by their count; keys it cannot press are left
// out.
std::string key_bytes(const std::string& script) {
  std::string bytes;
  for (const Keystroke key : emu::keys(script)) {
    if (const auto b = fuzz::byte_of_key(key); b && bytes.size() < kMaxKeys) {
      bytes += static_cast<char>(*b);
    }
  }
  return static_cast<char>(bytes.size()) + bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: selfview_fuzz_seeds DIR\n";
    return 2;
  }
  const fs::path dir = argv[1];
  for (const char* target :
       {"packaged_file", "text_import", "viewer", "terminal_keys", "key_script"}) {
    fs::create_directories(dir / target);
  }
  const auto scripts = emu::corpus_scripts();
  for (const emu::Document& doc : emu::corpus_documents()) {
    const std::string name = "corpus-" + safe(doc.name);
    write_file(dir / "packaged_file" / (name + ".EXE"), packaged(doc.text));
    // Options byte 1: code page 437, tabs expanded every 8 columns.
    write_file(dir / "text_import" / name, "\x01" + doc.text);
    for (std::size_t s = 0; s < scripts.size(); ++s) {
      if (doc.text.size() > kAllScriptsUpTo && s > 0) break;
      const std::string keys = key_bytes(scripts[s].keys);
      write_file(dir / "viewer" / (name + "-" + std::to_string(s)), keys + doc.text);
      if (s == 0) write_file(dir / "viewer" / (name + "-packaged"), keys + packaged(doc.text));
    }
  }
  for (std::size_t s = 0; s < scripts.size(); ++s)
    write_file(dir / "key_script" / ("corpus-" + std::to_string(s)), scripts[s].keys);
  for (std::size_t i = 0; i < std::size(kTerminalInputs); ++i) {
    // Pause every 0 (never), 1 and 3 bytes.
    for (const char pause : {'\0', '\1', '\3'}) {
      write_file(
          dir / "terminal_keys" / ("seed-" + std::to_string(i) + "-" + std::to_string(int{pause})),
          pause + std::string(kTerminalInputs[i]));
    }
  }
  return 0;
}
