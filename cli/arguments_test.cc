#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace selfview::cli {
namespace {

constexpr Arguments::Option kOptions[] = {{"output", 'o', OptionValue::required},
                                          {"utf8", 0, OptionValue::none},
                                          {"dump", 0, OptionValue::optional}};

struct Case {
  std::vector<std::string_view> args;
  std::vector<std::string_view> operands = {};
  std::optional<std::string_view> output = std::nullopt;  ///< the value of --output
  bool utf8 = false;
  bool dump = false;
  std::optional<std::string_view> dump_value = std::nullopt;
  std::optional<std::string> error = std::nullopt;
};

// Every kind of option in each of its forms, "--" and "-" as operands, and each error.
TEST(Arguments, SplitOptionsFromOperandsAndSayWhatIsWrong) {
  const Case cases[] = {
      {{"a", "-o", "x", "b"}, {"a", "b"}, "x"},
      {{"--output", "x", "a"}, {"a"}, "x"},
      {{"--output=x", "--output=y", "a"}, {"a"}, "y"},
      {{"--output=", "a"}, {"a"}, ""},
      {{"-o", "--utf8"}, {}, "--utf8"},
      {{"--utf8", "-"}, {"-"}, std::nullopt, true},
      {{"--", "-o", "--utf8", "--", "-"}, {"-o", "--utf8", "--", "-"}},
      {{"a", "--", "--dump"}, {"a", "--dump"}},
      {{"--dump", "ansi"}, {"ansi"}, std::nullopt, false, true},
      {{"--dump=ansi", "a"}, {"a"}, std::nullopt, false, true, "ansi"},
      {{"--dump=ansi", "--dump"}, {}, std::nullopt, false, true},
      {{"-o"}, {}, std::nullopt, false, false, std::nullopt, "option '-o' needs a value"},
      {{"--utf8=yes"},
       {},
       std::nullopt,
       false,
       false,
       std::nullopt,
       "option --utf8 takes no value"},
      {{"--frobnicate"},
       {},
       std::nullopt,
       false,
       false,
       std::nullopt,
       "unknown option '--frobnicate'"},
      {{"-x"}, {}, std::nullopt, false, false, std::nullopt, "unknown option '-x'"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string_view a : c.args) {
      trace += ' ';
      trace += a;
    }
    SCOPED_TRACE(trace);
    const Arguments arguments(c.args, kOptions);
    EXPECT_EQ(arguments.error(), c.error);
    if (c.error) continue;
    EXPECT_EQ(arguments.operands(), c.operands);
    EXPECT_EQ(arguments.value("output"), c.output);
    EXPECT_EQ(arguments.has("utf8"), c.utf8);
    EXPECT_EQ(arguments.has("dump"), c.dump);
    EXPECT_EQ(arguments.value("dump"), c.dump_value);
  }
}

}  // namespace
}  // namespace selfview::cli
