// Compressed input: a file that gzip, xz or bzip2 made is read as the file it holds, so that
// `selfview view NEWS.gz` reads as `selfview view NEWS` does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selfview::reading {

enum class Compression : std::uint8_t { none, gzip, xz, bzip2 };

struct Decompressed {
  /// The file's content: the file itself when it is not compressed.
  std::vector<std::uint8_t> bytes;
  Compression compression = Compression::none;
  /// Why the content could not be read: a damaged stream, or more than `limit` bytes.
  std::optional<std::string> error;
};

/// The content of `file`, decompressed when its first bytes are the magic number of gzip
/// (several members, as `cat a.gz b.gz` makes, read one after the other), xz or bzip2; the
/// name of the file plays no part. At most `limit` bytes are kept.
Decompressed decompress(std::vector<std::uint8_t> file, std::size_t limit);

/// The suffix that a compressed file's name usually carries: ".gz", ".xz", ".bz2"; "" for none.
std::string_view compression_suffix(Compression compression);

/// The name of the tool that made such a file, for messages: "gzip", "xz", "bzip2".
std::string_view compression_name(Compression compression);

}  // namespace selfview::reading
