// Unpacking: the stored text or the title of a packaged document.
#pragma once

#include <span>
#include <string_view>

#include "cli/command.h"

namespace selfview::cli {

/// `selfview unpack DOC.EXE [-o TEXT] [--utf8] [--title]`.
int run_unpack(std::span<const std::string_view> args, Streams& io);

}  // namespace selfview::cli
