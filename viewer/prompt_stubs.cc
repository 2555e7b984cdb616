// The prompt commands are not built yet: each redraws the page and changes nothing.
#include "prompt/write_document.h"
#include "viewer/jumps.h"
#include "viewer/search.h"

namespace selfview {

LoopEntry find_text(Viewer&) { return LoopEntry::full_redraw; }
LoopEntry find_next(Viewer&) { return LoopEntry::full_redraw; }
LoopEntry go_to_line(Viewer&) { return LoopEntry::full_redraw; }
LoopEntry jump_to_bookmark(Viewer&, std::uint8_t) { return LoopEntry::full_redraw; }
LoopEntry write_document(Viewer&) { return LoopEntry::full_redraw; }

}  // namespace selfview
