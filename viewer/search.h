// Finding text: the F and C commands.
#pragma once

#include "viewer/viewer.h"

namespace selfview {

/// F: asks for a search text on the status row and brings the next line holding it to the top.
LoopEntry find_text(Viewer& v);

/// C: looks for the last accepted text again from the line after the top line.
LoopEntry find_next(Viewer& v);

}  // namespace selfview
