// The web page that `selfview html` writes: the viewer core as WebAssembly, its page and the
// glyphs, as the build joined them, with two places left for a document.
#pragma once

#include <optional>
#include <string_view>

namespace selfview::web {

/// Stands in the page's <title> and again in its heading for the document's title,
/// HTML-escaped.
inline constexpr std::string_view kTitleMark = "<!--selfview-title-->";
inline constexpr int kTitleMarkCount = 2;
/// Stands where the packaged file goes, in base64; left empty, the page is the reader page,
/// which asks for a packaged document instead.
inline constexpr std::string_view kDocumentMark = "<!--selfview-document-->";

/// Stands where the document's text goes as HTML, every line with its markup applied: what the
/// page shows without script, and what the browser prints.
inline constexpr std::string_view kTextMark = "<!--selfview-text-->";

/// The page with its marks in it, or nothing when the build could not make it.
std::optional<std::string_view> page_template();

/// Why the build did not make the page, and what to do, when page_template gives nothing.
std::string_view page_missing();

}  // namespace selfview::web
