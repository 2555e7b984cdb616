#include "posix/quoted_name.h"

#include <gtest/gtest.h>

namespace selfview {
namespace {

TEST(QuotedName, LeavesAPlainNameAndQuotesOneWithControlOrBrokenBytes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"notes.txt", "notes.txt"},
      {"my notes (2).txt", "my notes (2).txt"},                  // a message is no shell line
      {"R\xC3\xA9sum\xC3\xA9.txt", "R\xC3\xA9sum\xC3\xA9.txt"},  // UTF-8 as it is
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1B[2Jx", "$'\\033''[2Jx'"},
      {"tab\there", "'tab'$'\\t''here'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"caf\x82.txt", "'caf'$'\\202''.txt'"},  // code page 437, not UTF-8
      {"\xC2\x9B"
       "2J",
       "$'\\302\\233''2J'"},          // C1 control as UTF-8
      {"\xC0\xAF", "$'\\300\\257'"},  // an overlong form is no character
      {"x\x7F", "'x'$'\\177'"},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(quoted_name(name), shown);
  }
}

}  // namespace
}  // namespace selfview
