// File names as messages show them, so that a name cannot move a terminal's cursor, hide part
// of a message or pass for another name.
#pragma once

#include <string>
#include <string_view>

namespace selfview {

/// The name as it stands when it is valid UTF-8 without control characters (C0, DEL, C1);
/// else quoted as a POSIX shell would read it back: 'a'$'\n''b' for a, a line feed and b,
/// each control byte and each byte that is not UTF-8 as an escape in $'...' (\n, \t and the
/// like by their letter, others in octal, \033), and a quote as '\''.
std::string quoted_name(std::string_view name);

}  // namespace selfview
