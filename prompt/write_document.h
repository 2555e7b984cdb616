// T: writes the whole stored text to a file or printer device.
#pragma once

#include "core/viewer.h"

namespace selfview {

/// Asks for a file or device name and writes the text to it, byte for byte.
LoopEntry write_document(Viewer& v);

}  // namespace selfview
