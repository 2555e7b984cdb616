// `selfview html`: one self-contained web page that shows a document with the viewer compiled
// to WebAssembly, or the reader page that opens any packaged document.
#pragma once

#include <span>
#include <string_view>

#include "cli/command.h"

namespace selfview::cli {

/// `selfview html [FILE] [-o PAGE]`.
int run_html(std::span<const std::string_view> args, Streams& io);

}  // namespace selfview::cli
