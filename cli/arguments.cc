#include <algorithm>

#include "cli/command.h"

namespace selfview::cli {

Arguments::Arguments(std::span<const std::string_view> args, std::span<const Option> options) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size() && !error_; ++i) {
    const std::string_view arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const Option* option = nullptr;
    std::optional<std::string_view> inline_value;
    if (arg.starts_with("--")) {
      std::string_view name = arg.substr(2);
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      const auto it = std::find_if(options.begin(), options.end(),
                                   [&](const Option& o) { return o.name == name; });
      if (it != options.end()) option = &*it;
    } else if (arg.size() == 2) {
      const auto it = std::find_if(options.begin(), options.end(),
                                   [&](const Option& o) { return o.short_name == arg[1]; });
      if (it != options.end()) option = &*it;
    }
    if (!option) {
      error_ = "unknown option '" + std::string(arg) + "'";
    } else if (option->value == OptionValue::none && inline_value) {
      error_ = "option --" + std::string(option->name) + " takes no value";
    } else if (option->value == OptionValue::required && !inline_value) {
      if (i + 1 == args.size()) {
        error_ = "option '" + std::string(arg) + "' needs a value";
      } else {
        given_.emplace_back(option->name, args[++i]);
      }
    } else {
      given_.emplace_back(option->name, inline_value);
    }
  }
}

bool Arguments::has(std::string_view name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

std::optional<std::string_view> Arguments::value(std::string_view name) const {
  const auto it =
      std::find_if(given_.rbegin(), given_.rend(), [&](const auto& g) { return g.first == name; });
  if (it == given_.rend()) return std::nullopt;
  return it->second;
}

int not_for_a_terminal(Streams& io, std::string_view elsewhere) {
  io.err << kStdoutName << ": error: binary data is not written to a terminal; use " << elsewhere
         << " or a pipe\n";
  return kExitError;
}

int usage_error(Streams& io, std::string_view command, std::string_view message) {
  io.err << "selfview " << command << ": " << message << "\nTry 'selfview " << command
         << " --help'.\n";
  return kExitError;
}

std::optional<int> begin_command(const Arguments& arguments, std::string_view command,
                                 std::string_view help, std::string_view operand, Streams& io,
                                 Operands count) {
  if (arguments.error()) return usage_error(io, command, *arguments.error());
  if (arguments.has("help")) {
    io.out << help;
    return kExitOk;
  }
  const std::size_t given = arguments.operands().size();
  if (given == 0 || (given > 1 && count == Operands::one)) {
    return usage_error(io, command,
                       (arguments.operands().empty() ? "no " : "more than one ") +
                           std::string(operand) + " given");
  }
  return std::nullopt;
}

}  // namespace selfview::cli
