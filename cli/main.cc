// The selfview program: one command per subcommand, chosen from the table below.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "cli/check.h"
#include "cli/command.h"
#include "cli/html.h"
#include "cli/pack.h"
#include "cli/unpack.h"
#include "cli/view.h"

namespace selfview::cli {
namespace {

// Every command of the program, in the order --help lists them. A new command adds its row.
constexpr Command kCommands[] = {
    {"pack", "turn a text into a packaged document (a DOS executable)", run_pack},
    {"unpack", "write the text or the title stored in a packaged document", run_unpack},
    {"check", "report what would surprise a reader of a document or a text", run_check},
    {"view", "show a packaged document or a text full-screen in the terminal", run_view},
    {"html", "write a web page that shows a document with the same viewer", run_html},
};

void print_help(Output& out) {
  out << "Usage: selfview COMMAND [ARGUMENTS]\n"
         "\n"
         "Makes packaged documents: DOS executables that show their text full-screen.\n"
         "\n"
         "Commands:\n";
  for (const Command& c : kCommands) {
    out << "  " << c.name << std::string(10 - c.name.size(), ' ') << c.summary << "\n";
  }
  out << "\n"
         "  -h, --help     show this help; 'selfview COMMAND --help' shows a command's own\n"
         "  --version      show the version\n"
         "\n"
         "Exit status: 0 success, 1 warnings (check), 2 error.\n";
}

int run(std::span<const std::string_view> args, Streams& io) {
  if (args.empty()) {
    print_help(io.err);
    return kExitError;
  }
  const std::string_view first = args[0];
  if (first == "-h" || first == "--help" || first == "help") {
    print_help(io.out);
    return kExitOk;
  }
  if (first == "--version") {
    io.out << "selfview " << SELFVIEW_VERSION << "\n";
    return kExitOk;
  }
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const Command& c) { return c.name == first; });
  if (it == std::end(kCommands)) {
    io.err << "selfview: unknown command '" << first << "'\nTry 'selfview --help'.\n";
    return kExitError;
  }
  return it->run(args.subspan(1), io);
}

// Standard output is held back in blocks of this size and sent once at the end when it is less.
constexpr std::size_t kOutputBlock = 1 << 16;

}  // namespace
}  // namespace selfview::cli

// Standard error is sent as each message is written, so that it is seen even when the program
// then ends by a signal; standard output is held back. A failure to write standard output that
// the command did not report already is reported here: a report lost on a full disk or a closed
// terminal is no success.
int main(int argc, char** argv) {
  using namespace selfview::cli;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  DescriptorSource in(STDIN_FILENO);
  DescriptorOutput out(STDOUT_FILENO, kOutputBlock);
  DescriptorOutput err(STDERR_FILENO, 0);
  Streams io{in, out, err, ::isatty(STDOUT_FILENO) == 1};
  int code = run(args, io);
  if (!out.flush() && code != kExitError) {
    err << kStdoutName << ": error: cannot write: " << *out.failure() << "\n";
    code = kExitError;
  }
  return code;
}
