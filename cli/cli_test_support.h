// What the tests of the commands share: a fresh folder for each test, the commands run
// in-process on it, and packaged documents made in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/command_run.h"
#include "dos/code_region.h"
#include "image/document_image.h"
#include "image/packaged_file.h"
#include "posix/temporary_folder.h"

namespace selfview::cli {

inline std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// A fresh directory for each test, removed afterwards, and the commands run in-process on it.
class CliTest : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return (dir_ / name).string(); }
  void write(std::string_view name, std::string_view content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string read(std::string_view name) const {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  using Run = CommandRun;
  static Run run(CommandMain command, std::vector<std::string> args, std::string in = "") {
    return run_command(command, std::move(args), std::move(in));
  }

  const testing::TemporaryFolder dir_{"selfview-cli"};
};

inline std::array<std::uint8_t, kTitleRowSize> row_with(std::string_view title, std::size_t at) {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(title.begin(), title.end(), row.begin() + static_cast<long>(at));
  return row;
}

inline std::string packaged(std::string_view stored,
                            const std::array<std::uint8_t, kTitleRowSize>& row) {
  const auto file = packaged_file(build_image(bytes(stored), viewer_code_region(), row));
  return {file.begin(), file.end()};
}

}  // namespace selfview::cli
