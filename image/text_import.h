// Text import: turning a text (UTF-8 in normalisation form C, or code page 437; LF or CR LF line
// ends; tabs) into the stored text of a document image (code page 437, every line ended by CR LF).
// Files, compression and other encodings are read before, by reading/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/look_alikes.h"

namespace selfview {

enum class TextEncoding { utf8, cp437 };

inline constexpr int kDefaultTabSize = 8;
/// The widest tab stop step accepted: one screen width.
inline constexpr int kMaxTabSize = 80;
/// The most characters without a glyph, or replaced, that an import lists one by one; the rest
/// are counted.
inline constexpr std::size_t kListedGlyphErrors = 20;
/// The largest stored text that an import for cutting into parts keeps (ImportOptions::whole).
inline constexpr std::size_t kMaxWholeTextSize = 16u << 20;

struct ImportOptions {
  TextEncoding encoding = TextEncoding::utf8;
  /// Tabs go to the next multiple of tab_size visible columns (1 to kMaxTabSize).
  int tab_size = kDefaultTabSize;
  /// Keep tab bytes as they are; the viewer shows them as their glyph.
  bool keep_tabs = false;
  /// Store every tilde as a literal tilde (~~), so the text shows as written and has no markup.
  bool literal = false;
  /// Replace a character without a glyph (see replacement_for: its look-alike, else `further`'s
  /// transliteration, else "?") instead of refusing the text.
  bool translit = false;
  Transliteration further;
  /// Keep a text too large for one document image (up to kMaxWholeTextSize), to be cut into
  /// parts, instead of refusing it.
  bool whole = false;
};

/// A place in the input and what went wrong there: line and column count from 1, the column in
/// characters of the input line (a multi-byte character is one column, a tab is one column).
struct ImportError {
  std::size_t line;
  std::size_t column;
  std::string message;
};

/// A character that translit replaced: where it stood in the input, and the code page 437 bytes
/// it became (empty when it was dropped).
struct Replacement {
  std::size_t line;
  std::size_t column;
  char32_t code_point;
  std::vector<std::uint8_t> bytes;
};

struct ImportResult {
  /// The stored text; empty when there are errors.
  std::vector<std::uint8_t> text;
  /// Why there is no text: each character without a glyph (up to kListedGlyphErrors of them, in
  /// the order of the text), or the one error that stopped the reading. Empty on success.
  std::vector<ImportError> errors;
  /// The characters without a glyph, listed or not.
  std::size_t without_glyph = 0;
  /// With translit: the first characters replaced (up to kListedGlyphErrors), in the order of
  /// the text, and how many were replaced in all.
  std::vector<Replacement> replacements;
  std::size_t replaced = 0;
};

/// Converts an input text into a stored text (one that build_image accepts unless options.whole
/// kept a larger one): characters to code page 437 bytes (every character must have a glyph other
/// than those of CR and LF, or be replaced with options.translit; the C0 controls and DEL keep
/// their byte; a leading byte order mark is dropped), LF and CR LF to CR LF, a final line end
/// added, tabs expanded at visible columns (markup shows nothing and takes none). A replacement
/// never opens or changes markup: a tilde that it gives is stored as a literal tilde, and markup of
/// the input that a replacement would complete is stored so that it shows as it would have. Errors:
/// an empty text, a CR not followed by LF, invalid UTF-8, characters without a glyph, and a text
/// whose image would not fit below the viewer's stack.
ImportResult import_text(std::span<const std::uint8_t> input, const ImportOptions& options);

/// Converts one UTF-8 string, character by character, to code page 437 (as import_text does,
/// with no line ends, no tab expansion and no markup). Errors name column 1 onwards of line 1.
ImportResult utf8_to_cp437(std::string_view utf8, bool translit = false,
                           const Transliteration& further = {});

/// A name (a file's, say) in code page 437 that never fails: bytes that are not UTF-8 become
/// "?", characters without a glyph their replacement (see replacement_for), and the result is cut
/// to at most max_length bytes.
std::vector<std::uint8_t> name_to_cp437(std::string_view name, std::size_t max_length,
                                        const Transliteration& further = {});

/// Code page 437 bytes as UTF-8, each byte as the glyph the screen shows for it (so converting
/// back gives the same bytes), CR LF turned into LF.
std::string cp437_to_utf8(std::span<const std::uint8_t> bytes);

/// How messages name a character: "U+0159 (ř)", the character itself left out for a control.
std::string character_name(char32_t c);

}  // namespace selfview
