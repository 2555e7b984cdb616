// The whole document as its lines show, markup applied, for what is read outside the screen:
// the text of a web page that runs no script, and the text a browser prints.
#pragma once

#include <vector>

#include "console/console.h"
#include "image/program_segment.h"

namespace selfview {

/// Every line of the document text as the viewer shows it at column offset 0, but whole, not
/// cut at 80 columns: each shown byte with the attribute it shows in. The attribute carries
/// from line to line as it does down a page drawn from the first line, starting from the one
/// the viewer starts in (so a colour code at the very start of the text applies). A line whose
/// start lies outside the text shows nothing, as the drawer shows nothing for it.
std::vector<std::vector<Cell>> document_rows(const ProgramSegment& segment);

}  // namespace selfview
