// Runs a packaged document's image on the C++ viewer core and on its own 8086 code with one key
// script, checks that the two agree, and writes the screen they left as video memory holds it:
// 2000 cells, each its character byte and then its attribute byte, row by row.
//
//   selfview_emu_screen PACKAGED_FILE "KEY SCRIPT" OUTPUT
//
// Exit code 0 when written, 1 when the viewers differ, 2 on a bad argument or file.
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/bios_screen.h"
#include "emu/corpus.h"
#include "emu/differential.h"
#include "image/packaged_file.h"

int main(int argc, char** argv) {
  using namespace selfview;
  if (argc != 4) {
    std::cerr << "usage: selfview_emu_screen PACKAGED_FILE \"KEY SCRIPT\" OUTPUT\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (!in.eof() && !in) {
    std::cerr << "selfview_emu_screen: cannot read " << path << "\n";
    return 2;
  }
  if (const auto problem = validate_packaged_file(file)) {
    std::cerr << "selfview_emu_screen: " << path << ": " << *problem << "\n";
    return 2;
  }
  emu::Scenario scenario{path, "", {}};
  try {
    scenario.keys = emu::keys(argv[2]);
  } catch (const std::invalid_argument& e) {
    std::cerr << "selfview_emu_screen: " << e.what() << "\n";
    return 2;
  }
  BiosScreen screen;
  if (const auto difference = emu::compare_viewers_on_image(
          scenario, image_of(file), emu::kScenarioBudget, nullptr, &screen)) {
    std::cerr << *difference;
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      out.put(static_cast<char>(screen.cell(row, column).character));
      out.put(static_cast<char>(screen.cell(row, column).attribute));
    }
  }
  if (!out.flush()) {
    std::cerr << "selfview_emu_screen: cannot write " << argv[3] << "\n";
    return 2;
  }
  return 0;
}
