// For the tests: a command run in-process, its standard streams caught.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace selfview::cli {

/// What a command gave: its exit code, its standard output and its standard error.
struct CommandRun {
  int code;
  std::string out;
  std::string err;
};

/// Runs the command on args with `in` as its standard input; out_is_terminal says whether its
/// standard output stands for a terminal.
inline CommandRun run_command(CommandMain command, std::vector<std::string> args,
                              std::string in = "", bool out_is_terminal = false) {
  StringSource input(std::move(in));
  StringOutput out;
  StringOutput err;
  Streams io{input, out, err, out_is_terminal};
  const std::vector<std::string_view> views(args.begin(), args.end());
  const int code = command(views, io);
  return {code, out.text(), err.text()};
}

}  // namespace selfview::cli
