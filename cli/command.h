// What every selfview command shares: its streams, its exit codes, and a small parser for its
// arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/streams.h"

namespace selfview::cli {

/// The program's exit codes.
enum ExitCode : int {
  kExitOk = 0,
  /// check found something that would surprise a reader.
  kExitWarnings = 1,
  /// Bad arguments, an unreadable or invalid input, a failed write.
  kExitError = 2,
};

/// The streams a command reads and writes; main passes the process's own.
struct Streams {
  Source& in;
  Output& out;
  Output& err;
  /// Whether `out` is a terminal, which binary data must never reach.
  bool out_is_terminal = false;
};

/// A command's entry: it gets the arguments after its name.
using CommandMain = int (*)(std::span<const std::string_view> args, Streams& io);

/// One row of the program's command table.
struct Command {
  std::string_view name;
  std::string_view summary;
  CommandMain run;
};

/// The names shown for standard input and output in messages.
inline constexpr std::string_view kStdinName = "<stdin>";
inline constexpr std::string_view kStdoutName = "<stdout>";

/// Whether an option takes a value.
enum class OptionValue : std::uint8_t {
  none,      ///< a flag: --name or -n
  required,  ///< --name VALUE, --name=VALUE or -n VALUE
  optional,  ///< --name alone, or --name=VALUE (the next argument is never its value)
};

/// The arguments of one command, split into options and operands. An option is "--name",
/// "--name VALUE", "--name=VALUE" or a short "-o VALUE"; "-" alone is an operand (standard input
/// or output) and "--" ends the options.
class Arguments {
 public:
  /// An option the command knows: its long name, an optional one-letter short name, and
  /// whether it takes a value.
  struct Option {
    std::string_view name;
    char short_name;
    OptionValue value;
  };

  /// Splits args by the options given; after "--" every argument is an operand. On an unknown
  /// option, a missing value or a value given to a flag, error() says what is wrong.
  Arguments(std::span<const std::string_view> args, std::span<const Option> options);

  const std::optional<std::string>& error() const { return error_; }
  bool has(std::string_view name) const;
  /// The value of the option's last occurrence; nothing when it is not given, or when that
  /// occurrence carries no value (a flag, or an optional value left out).
  std::optional<std::string_view> value(std::string_view name) const;
  const std::vector<std::string_view>& operands() const { return operands_; }

 private:
  std::vector<std::pair<std::string_view, std::optional<std::string_view>>> given_;
  std::vector<std::string_view> operands_;
  std::optional<std::string> error_;
};

/// Reports a usage error of the named command on io.err, with where to find help. Returns
/// kExitError.
int usage_error(Streams& io, std::string_view command, std::string_view message);

/// How many operands a command takes.
enum class Operands : std::uint8_t { one, one_or_more };
/// Refuses to write binary data to a terminal, as gzip does: one line on io.err naming the way
/// that writes it elsewhere (`elsewhere`: "-o FILE"). Returns kExitError.
int not_for_a_terminal(Streams& io, std::string_view elsewhere);

/// The start that every command shares: reports a parse error, answers --help with help on
/// io.out, and wants exactly one operand (or with Operands::one_or_more at least one), called
/// `operand` in the message when it is missing or repeated. Returns the exit code when the
/// command is done at that, or nothing to go on.
std::optional<int> begin_command(const Arguments& arguments, std::string_view command,
                                 std::string_view help, std::string_view operand, Streams& io,
                                 Operands count = Operands::one);

}  // namespace selfview::cli
