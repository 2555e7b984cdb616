// `selfview view`: a packaged document or a plain text, shown full-screen in the terminal, or
// run on an in-memory screen with scripted keys for scripts, tests and bug reports.
#pragma once

#include <span>
#include <string_view>

#include "cli/command.h"

namespace selfview::cli {

/// `selfview view FILE... [--keys "KEYS"] [--dump[=ansi|html|cells]] [--png PICTURE] [-v]
/// [--title TEXT] [text options]`: exit code 0 when shown, 2 on errors; a signal that ends
/// programs ends it too, once the terminal is restored.
int run_view(std::span<const std::string_view> args, Streams& io);

}  // namespace selfview::cli
