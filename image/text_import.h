// Text import: turning a text as people write it (UTF-8 or code page 437, LF or CR LF line ends,
// tabs) into the stored text of a document image (code page 437, every line ended by CR LF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfview {

enum class TextEncoding { utf8, cp437 };

inline constexpr int kDefaultTabSize = 8;
/// The widest tab stop step accepted: one screen width.
inline constexpr int kMaxTabSize = 80;

struct ImportOptions {
  TextEncoding encoding = TextEncoding::utf8;
  /// Tabs go to the next multiple of tab_size visible columns (1 to kMaxTabSize).
  int tab_size = kDefaultTabSize;
  /// Keep tab bytes as they are; the viewer shows them as their glyph.
  bool keep_tabs = false;
};

/// Where an input went wrong: line and column count from 1, the column in characters of the
/// input line (a multi-byte UTF-8 character is one column, a tab is one column).
struct ImportError {
  std::size_t line;
  std::size_t column;
  std::string message;
};

/// The stored text, or the first error (then text is empty).
struct ImportResult {
  std::vector<std::uint8_t> text;
  std::optional<ImportError> error;
};

/// Converts an input text into a stored text that build_image accepts: characters to code page
/// 437 bytes (UTF-8 input: every character must have a glyph, other than those of CR and LF; the
/// C0 controls and DEL keep their byte; a leading byte order mark is dropped), LF and CR LF to CR
/// LF, a final line end added, tabs expanded at visible columns (markup shows nothing and takes
/// none). Errors: an empty text, a CR not followed by LF, invalid UTF-8, a character without a
/// glyph, and a text whose image would not fit below the viewer's stack.
ImportResult import_text(std::span<const std::uint8_t> input, const ImportOptions& options);

/// Converts one UTF-8 string, character by character, to code page 437 (as import_text does,
/// with no line ends and no tab expansion). Errors name column 1 onwards of line 1.
ImportResult utf8_to_cp437(std::string_view utf8);

/// Code page 437 bytes as UTF-8, each byte as the glyph the screen shows for it (so converting
/// back gives the same bytes), CR LF turned into LF.
std::string cp437_to_utf8(std::span<const std::uint8_t> bytes);

}  // namespace selfview
