#include "reading/compression.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <span>

#include "loading/shared_library.h"

namespace selfview::reading {
namespace {

// The three libraries, each opened when the first text compressed with its tool is read.
struct Zlib {
  SharedLibrary library{{"zlib", SELFVIEW_ZLIB_SONAME, SELFVIEW_ZLIB_PACKAGE, "reads gzip files"}};
  decltype(&::inflateInit2_) init = library.function("inflateInit2_");
  decltype(&::inflate) inflate = library.function("inflate");
  decltype(&::inflateReset) reset = library.function("inflateReset");
  decltype(&::inflateEnd) end = library.function("inflateEnd");
};

struct Lzma {
  SharedLibrary library{
      {"liblzma", SELFVIEW_LIBLZMA_SONAME, SELFVIEW_LIBLZMA_PACKAGE, "reads xz files"}};
  decltype(&::lzma_stream_decoder) decoder = library.function("lzma_stream_decoder");
  decltype(&::lzma_code) code = library.function("lzma_code");
  decltype(&::lzma_end) end = library.function("lzma_end");
};

struct Bzip2 {
  SharedLibrary library{
      {"libbz2", SELFVIEW_BZIP2_SONAME, SELFVIEW_BZIP2_PACKAGE, "reads bzip2 files"}};
  decltype(&::BZ2_bzDecompressInit) init = library.function("BZ2_bzDecompressInit");
  decltype(&::BZ2_bzDecompress) decompress = library.function("BZ2_bzDecompress");
  decltype(&::BZ2_bzDecompressEnd) end = library.function("BZ2_bzDecompressEnd");
};

// gzip's magic number and its one compression method, deflate: the three bytes that every gzip
// file starts with.
constexpr std::uint8_t kGzipMagic[] = {0x1F, 0x8B, 0x08};
constexpr std::uint8_t kXzMagic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr std::uint8_t kBzip2Magic[] = {'B', 'Z', 'h'};
// After bzip2's magic and its block size digit come the magic of a block (the digits of pi) or,
// for an empty file, that of the stream's end (those of the square root of pi): a text that
// starts with "BZh" is still read as a text.
constexpr std::size_t kBzip2BlockSizeAt = 3;
constexpr std::uint8_t kBzip2Block[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
constexpr std::uint8_t kBzip2End[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};

bool is_bzip2(std::span<const std::uint8_t> file);
/// zlib reads a gzip header (and only that) with windowBits 15 plus 16.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kChunk = 1 << 16;

bool starts_with(std::span<const std::uint8_t> file, std::span<const std::uint8_t> magic) {
  return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

bool is_bzip2(std::span<const std::uint8_t> file) {
  if (!starts_with(file, kBzip2Magic) || file.size() <= kBzip2BlockSizeAt) return false;
  const std::uint8_t size = file[kBzip2BlockSizeAt];
  const auto rest = file.subspan(kBzip2BlockSizeAt + 1);
  return size >= '1' && size <= '9' &&
         (starts_with(rest, kBzip2Block) || starts_with(rest, kBzip2End));
}

std::string too_large(std::size_t limit) {
  return "its content is larger than " + std::to_string(limit >> 20) +
         " MiB, far more than a packaged document can hold";
}

// The output being gathered: chunks appended up to the limit.
struct Sink {
  std::size_t limit;
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, kChunk> chunk{};
  /// Appends the first `used` bytes of the chunk; false when that passes the limit.
  bool take(std::size_t used) {
    if (out.size() + used > limit) return false;
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(used));
    return true;
  }
};

Decompressed gunzip(const std::vector<std::uint8_t>& file, std::size_t limit) {
  Decompressed result{{}, Compression::gzip, std::nullopt};
  static const Zlib zlib;
  if (zlib.library.missing()) {
    result.error = zlib.library.missing();
    return result;
  }
  Sink sink{limit, {}, {}};
  z_stream z{};
  if (zlib.init(&z, kGzipWindowBits, ZLIB_VERSION, static_cast<int>(sizeof(z))) != Z_OK) {
    result.error = "zlib cannot start";
    return result;
  }
  z.next_in = const_cast<Bytef*>(file.data());
  z.avail_in = static_cast<uInt>(file.size());
  for (;;) {
    z.next_out = sink.chunk.data();
    z.avail_out = static_cast<uInt>(sink.chunk.size());
    const int status = zlib.inflate(&z, Z_NO_FLUSH);
    if (!sink.take(sink.chunk.size() - z.avail_out)) {
      result.error = too_large(limit);
      break;
    }
    if (status == Z_STREAM_END) {
      // Another member may follow, as concatenated gzip files hold.
      if (starts_with({z.next_in, z.avail_in}, kGzipMagic)) {
        zlib.reset(&z);
        continue;
      }
      break;
    }
    if (status == Z_OK) continue;
    if (status == Z_BUF_ERROR && z.avail_in == 0) {
      result.error = "the gzip data ends early (the file is cut short)";
    } else {
      result.error =
          std::string("the gzip data is damaged") + (z.msg ? ": " : "") + (z.msg ? z.msg : "");
    }
    break;
  }
  zlib.end(&z);
  result.bytes = std::move(sink.out);
  return result;
}

Decompressed unxz(const std::vector<std::uint8_t>& file, std::size_t limit) {
  Decompressed result{{}, Compression::xz, std::nullopt};
  static const Lzma lzma;
  if (lzma.library.missing()) {
    result.error = lzma.library.missing();
    return result;
  }
  Sink sink{limit, {}, {}};
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma.decoder(&z, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
    result.error = "liblzma cannot start";
    return result;
  }
  z.next_in = file.data();
  z.avail_in = file.size();
  for (;;) {
    z.next_out = sink.chunk.data();
    z.avail_out = sink.chunk.size();
    const lzma_ret status = lzma.code(&z, z.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
    if (!sink.take(sink.chunk.size() - z.avail_out)) {
      result.error = too_large(limit);
      break;
    }
    if (status == LZMA_STREAM_END) break;
    if (status == LZMA_OK) continue;
    result.error = status == LZMA_BUF_ERROR ? "the xz data ends early (the file is cut short)"
                                            : "the xz data is damaged";
    break;
  }
  lzma.end(&z);
  result.bytes = std::move(sink.out);
  return result;
}

Decompressed bunzip2(const std::vector<std::uint8_t>& file, std::size_t limit) {
  Decompressed result{{}, Compression::bzip2, std::nullopt};
  static const Bzip2 bzip2;
  if (bzip2.library.missing()) {
    result.error = bzip2.library.missing();
    return result;
  }
  Sink sink{limit, {}, {}};
  bz_stream z{};
  if (bzip2.init(&z, 0, 0) != BZ_OK) {
    result.error = "libbz2 cannot start";
    return result;
  }
  z.next_in = const_cast<char*>(reinterpret_cast<const char*>(file.data()));
  z.avail_in = static_cast<unsigned>(file.size());
  for (;;) {
    z.next_out = reinterpret_cast<char*>(sink.chunk.data());
    z.avail_out = static_cast<unsigned>(sink.chunk.size());
    const int status = bzip2.decompress(&z);
    if (!sink.take(sink.chunk.size() - z.avail_out)) {
      result.error = too_large(limit);
      break;
    }
    if (status == BZ_STREAM_END) {
      // Another stream may follow, as concatenated bzip2 files hold.
      if (is_bzip2({reinterpret_cast<const std::uint8_t*>(z.next_in), z.avail_in})) {
        char* next = z.next_in;
        const unsigned left = z.avail_in;
        bzip2.end(&z);
        z = bz_stream{};
        bzip2.init(&z, 0, 0);
        z.next_in = next;
        z.avail_in = left;
        continue;
      }
      break;
    }
    if (status == BZ_OK && (z.avail_in > 0 || z.avail_out == 0)) continue;
    result.error = status == BZ_OK ? "the bzip2 data ends early (the file is cut short)"
                                   : "the bzip2 data is damaged";
    break;
  }
  bzip2.end(&z);
  result.bytes = std::move(sink.out);
  return result;
}

}  // namespace

Decompressed decompress(std::vector<std::uint8_t> file, std::size_t limit) {
  if (starts_with(file, kGzipMagic)) return gunzip(file, limit);
  if (starts_with(file, kXzMagic)) return unxz(file, limit);
  if (is_bzip2(file)) return bunzip2(file, limit);
  return {std::move(file), Compression::none, std::nullopt};
}

std::string_view compression_suffix(Compression compression) {
  switch (compression) {
    case Compression::none:
      break;
    case Compression::gzip:
      return ".gz";
    case Compression::xz:
      return ".xz";
    case Compression::bzip2:
      return ".bz2";
  }
  return "";
}

std::string_view compression_name(Compression compression) {
  switch (compression) {
    case Compression::none:
      break;
    case Compression::gzip:
      return "gzip";
    case Compression::xz:
      return "xz";
    case Compression::bzip2:
      return "bzip2";
  }
  return "";
}

}  // namespace selfview::reading
