// The write command is not built yet: it redraws the page and changes nothing.
#include "prompt/write_document.h"

namespace selfview {

LoopEntry write_document(Viewer&) {
  return LoopEntry::full_redraw;
}

}  // namespace selfview
