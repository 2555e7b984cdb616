#include "screen/draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <span>

#include "image/image_map.h"
#include "image/markup.h"
#include "image/text_bytes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif
// (The C library's header is C: its _Bool is a GNU extension in C++, which clang refuses; a
// clang build asks the processor itself.)
#if defined(__x86_64__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

namespace selfview {
namespace {

using text_bytes::hex_digit_value;
using text_bytes::is_line_end;
using text_bytes::kTilde;

/// The document text's addresses. Every read of the text stays inside them and takes their
/// ends for a line end, so an image that breaks the layout's rules (a last line without CR LF,
/// a LineTable entry outside the text) cannot lead the drawer anywhere else.
struct TextBounds {
  explicit TextBounds(const ProgramSegment& segment) : end(segment.text_end()) {}
  bool holds(Address a) const { return a >= image_map::kTextStart && a < end; }
  Address end;
};

// Rows are built in a buffer of cells from runs of bytes, each run in one attribute. Where the
// processor has SSE2 the bytes are taken 16 at a time.
#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;
#else
constexpr std::size_t kBlock = 1;
#endif
static_assert(sizeof(Cell) == 2, "a cell is its character byte, then its attribute byte");

// The text area is drawn by one of two copies of the same code, which draw_page picks by the
// processor it runs on: one for processors with AVX2 and BMI (tzcnt), whose pen (Avx2Pen)
// stores a block of cells in one instruction and finds a block's stops by one look-up, and one
// for any other x86-64 (Pen). The two pens give the same cells, so the copies draw alike. Each
// copy is flattened (every routine it calls is built into it), so that it is built whole for
// its processor. Elsewhere (the web page) there is one copy.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__ELF__)
#define DRAWER_HAS_AVX2_COPY 1
#define DRAWER_FOR_AVX2 [[gnu::target("avx2,bmi")]]
#endif

/// The cells of one row, built in full before they go to the console in one write, with room
/// for one block of cells beyond the row: a block is stored whole before its length is known.
class RowCells {
 public:
  static constexpr std::size_t kSize = kScreenColumns + kBlock;
  /// The cells, not set up: the drawer writes each cell before it sends it.
  Cell* begin() { return std::launder(reinterpret_cast<Cell*>(storage_.data())); }

 private:
  alignas(Cell) std::array<std::byte, kSize * sizeof(Cell)> storage_;
};

#if defined(__SSE2__)
__m128i load_block(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

/// Stores 16 cells: the 16 characters in `characters`, each with the attribute in `attribute`.
void store_block(Cell* cells, __m128i characters, __m128i attribute) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(characters, attribute));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 8), _mm_unpackhi_epi8(characters, attribute));
}
#endif

/// Draws the 80 bytes that start at `row_bytes` on screen row `row` in the frame attribute.
void draw_frame_row(Viewer& v, std::uint8_t row, Address row_bytes) {
  const auto characters = v.segment.bytes().subspan(row_bytes).first<kScreenColumns>();
  RowCells buffer;
  Cell* const cells = buffer.begin();
#if defined(__SSE2__)
  static_assert(kScreenColumns % kBlock == 0);
  const __m128i a = _mm_set1_epi8(static_cast<char>(kFrameAttribute));
  for (std::size_t k = 0; k < kScreenColumns; k += kBlock)
    store_block(&cells[k], load_block(&characters[k]), a);
#else
  for (std::size_t k = 0; k < kScreenColumns; ++k)
    cells[k] = {characters[k], kFrameAttribute};
#endif
  v.console.write_cells({row, 0}, std::span<const Cell>(cells, kScreenColumns));
}

#if defined(__SSE2__)
/// For each attribute, a block of it: a block's attributes by table rather than by shuffles.
struct alignas(16) AttributeBlock {
  std::array<std::uint8_t, kBlock> bytes;
};
constexpr std::array<AttributeBlock, 256> kAttributeBlocks = [] {
  std::array<AttributeBlock, 256> blocks{};
  for (std::size_t a = 0; a < blocks.size(); ++a)
    blocks[a].bytes.fill(static_cast<std::uint8_t>(a));
  return blocks;
}();

/// How many bytes of a block come before its first stop: `stops` holds 0xFF for each byte that
/// ends a plain run, 0 for the others.
std::size_t count_plain(__m128i stops) {
  // Counted in 64 bits, the width of the positions it is added to.
  const auto mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(stops)));
  return static_cast<std::size_t>(std::countr_zero(mask | (std::uint64_t{1} << kBlock)));
}

/// The bytes of kPlainRunEnds, each in a block, for the compares that find them.
struct RunEndBlocks {
  static_assert(kPlainRunEnds.size() == 3, "one compare for each byte that ends a run");
  __m128i end0 = _mm_set1_epi8(static_cast<char>(kPlainRunEnds[0]));
  __m128i end1 = _mm_set1_epi8(static_cast<char>(kPlainRunEnds[1]));
  __m128i end2 = _mm_set1_epi8(static_cast<char>(kPlainRunEnds[2]));

  /// How many of the 16 bytes of `b`, from the first, are plain.
  std::size_t plain(__m128i b) const {
    return count_plain(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, end0), _mm_cmpeq_epi8(b, end1)),
                                    _mm_cmpeq_epi8(b, end2)));
  }
};
#endif

/// The attribute that the next cells take, kept as a block of cells' attributes where the
/// processor takes blocks.
class Pen {
 public:
  explicit Pen(std::uint8_t attribute) { set(attribute); }
#if defined(__SSE2__)
  std::uint8_t attribute() const {
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(block_));
  }
  void set(std::uint8_t a) {
    block_ = _mm_load_si128(reinterpret_cast<const __m128i*>(&kAttributeBlocks[a]));
  }
  __m128i block() const {
    return block_;
  }
  /// Stores kBlock cells: the bytes from `bytes` on, each in the pen's attribute.
  void store(Cell* cells, const std::uint8_t* bytes) const {
    store_block(cells, load_block(bytes), block_);
  }
  /// How many of the 16 bytes of `b`, from the first, are plain.
  static std::size_t plain(__m128i b) {
    return RunEndBlocks{}.plain(b);
  }
  /// The reading of a colour code's digits `first` and `second`, as kColourDigits gives it.
  static unsigned colour_code(std::uint8_t first, std::uint8_t second) {
    return kColourDigits.background[first] | kColourDigits.foreground[second];
  }
#else
  std::uint8_t attribute() const {
    return attribute_;
  }
  void set(std::uint8_t a) {
    attribute_ = a;
  }
#endif

 private:
#if defined(__SSE2__)
  __m128i block_;
#else
  std::uint8_t attribute_;
#endif
};

#if defined(DRAWER_HAS_AVX2_COPY)
/// Where a cell's attribute lies in the cell read as one 16-bit word: its high byte.
constexpr int kAttributeShift = 8;

/// For each attribute, a cell of it with character 0: the AVX2 pen's cells by one broadcast.
constexpr std::array<std::uint16_t, 256> kAttributeWords = [] {
  std::array<std::uint16_t, 256> words{};
  for (std::size_t a = 0; a < words.size(); ++a)
    words[a] = static_cast<std::uint16_t>(a << kAttributeShift);
  return words;
}();

/// The tables the AVX2 copy reads a colour code and sets its pen by, side by side, so that the
/// loop reaches both from one address: kColourDigits, and kAttributeWords.
struct ColourTables {
  ColourDigits digits;
  std::array<std::uint16_t, 256> attribute_words;
};
constexpr ColourTables kColourTables{kColourDigits, kAttributeWords};

/// For each value of a byte's low four bits, the byte of kPlainRunEnds with those low bits, or
/// 0xFF where there is none. A byte below 0x80 is a run end exactly when it equals the entry its
/// low bits pick; the look-up (pshufb) gives 0 for a byte from 0x80 up, which is no run end and
/// equals no such byte. That holds because the run ends lie below 0x80, each with low bits of
/// its own.
struct alignas(16) RunEndsByLowBits {
  /// The bits of a byte that pick its entry, and the bit for which the look-up gives 0.
  static constexpr std::uint8_t kLowBits = 0x0F;
  static constexpr std::uint8_t kHighBit = 0x80;
  /// The entry for low bits that no run end has: a byte no byte below kHighBit equals.
  static constexpr std::uint8_t kNoRunEnd = 0xFF;
  std::array<std::uint8_t, kLowBits + 1> bytes;
};
constexpr RunEndsByLowBits kRunEndsByLowBits = [] {
  RunEndsByLowBits t{};
  t.bytes.fill(RunEndsByLowBits::kNoRunEnd);
  for (const std::uint8_t end : kPlainRunEnds)
    t.bytes[end & RunEndsByLowBits::kLowBits] = end;
  return t;
}();
static_assert(
    [] {
      for (const std::uint8_t end : kPlainRunEnds)
        if (end >= RunEndsByLowBits::kHighBit ||
            kRunEndsByLowBits.bytes[end & RunEndsByLowBits::kLowBits] != end)
          return false;
      return true;
    }(),
    "each run end lies below 0x80 and has low bits no other run end has");

/// The pen of the AVX2 copy, as Pen: the attribute in the high byte of each of kBlock cells,
/// so that a block of cells is its bytes widened and or-ed with it, one store for 16 cells.
class Avx2Pen {
 public:
  DRAWER_FOR_AVX2 explicit Avx2Pen(std::uint8_t attribute) { set(attribute); }
  DRAWER_FOR_AVX2 std::uint8_t attribute() const {
    return static_cast<std::uint8_t>(_mm256_extract_epi8(cells_, 1));
  }
  DRAWER_FOR_AVX2 void set(std::uint8_t a) {
    cells_ = _mm256_broadcastw_epi16(_mm_loadu_si16(&kColourTables.attribute_words[a]));
  }
  /// The reading of a colour code's digits `first` and `second`, as kColourDigits gives it.
  DRAWER_FOR_AVX2 static unsigned colour_code(std::uint8_t first, std::uint8_t second) {
    return kColourTables.digits.background[first] | kColourTables.digits.foreground[second];
  }
  /// Stores kBlock cells: the bytes from `bytes` on, each in the pen's attribute.
  DRAWER_FOR_AVX2 void store(Cell* cells, const std::uint8_t* bytes) const {
    static_assert(sizeof(__m256i) == kBlock * sizeof(Cell));
    const __m256i characters = _mm256_cvtepu8_epi16(load_block(bytes));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), _mm256_or_si256(characters, cells_));
  }
  /// How many of the 16 bytes of `b`, from the first, are plain: by one byte-wise look-up (see
  /// kRunEndsByLowBits) and one compare, where Pen needs a compare for each byte of
  /// kPlainRunEnds.
  DRAWER_FOR_AVX2 static std::size_t plain(__m128i b) {
    const __m128i ends = _mm_load_si128(reinterpret_cast<const __m128i*>(&kRunEndsByLowBits));
    const __m128i stops = _mm_cmpeq_epi8(_mm_shuffle_epi8(ends, b), b);
    // As count_plain, which sets a bit past the block's end; here none is needed, since tzcnt
    // of a 16-bit mask with no bit set is 16, the block's length. (A processor without BMI
    // runs tzcnt as bsf, whose count of 0 is undefined: so only this copy relies on it.)
    return __tzcnt_u16(static_cast<std::uint16_t>(_mm_movemask_epi8(stops)));
  }

 private:
  __m256i cells_;
};
#endif

#if defined(__SSE2__)
/// A line's readings from `p_in_out` on while they stay at or before `line_end`, where a line
/// end lies inside the text and a block from any position up to it lies inside the segment: as
/// the first stop of a block always lies at or before that line end, the loop needs no bounds
/// of its own. LanePen (Pen, or Avx2Pen in the AVX2 copy) stores the blocks of cells; both store
/// the same cells, so the copies draw alike. Returns whether the line is done (the row full, or its
/// line end read); otherwise p_in_out has passed `line_end` (a bookmark marker took the line end as
/// its name).
template <class LanePen>
bool draw_before_line_end(const std::uint8_t* segment, std::size_t line_end, std::size_t& p_in_out,
                          Cell*& out_in_out, const Cell* row_end, LanePen& pen) {
  // Kept in registers while the loop runs, and given back when it ends: q is the byte at
  // position p.
  const std::uint8_t* q = segment + p_in_out;
  const std::uint8_t* const last = segment + line_end;
  Cell* out = out_in_out;
  const auto done = [&](bool line_done) {
    p_in_out = static_cast<std::size_t>(q - segment);
    out_in_out = out;
    return line_done;
  };
  for (;;) {
    // Sixteen cells stored at once; those from the first stop on are written again later.
    pen.store(out, q);
    const std::size_t plain = LanePen::plain(load_block(q));
    out += plain;
    q += plain;
    if (out >= row_end) return done(true);
    // The run ends at a tilde, or at a line end, which ends the line; or the block was plain
    // to its end, and the next byte, a tilde or not, starts the next reading. A colour code,
    // the commonest markup, goes by table; a colour code's digits are no line end, so one never
    // takes the line end. Its digits are read before they are known to lie inside the text,
    // which is harmless: when the first is the line end, it is no digit.
    if (q[0] != kTilde) {
      if (plain == kBlock) continue;
      return done(true);
    }
    const unsigned code = LanePen::colour_code(q[1], q[2]);
    if (code < ColourDigits::kNoColour) [[likely]] {
      pen.set(static_cast<std::uint8_t>(code));
      q += kMarkupLength;
      continue;
    }
    // Any other tilde by table too. The byte after it lies at or before the line end, inside
    // the text; when that is a number sign, so does the one after it, the marker's name.
    const TildeReadings::Reading r = kTildeReadings.after[q[1]];
    if (r.shown != 0) *out++ = {kTilde, pen.attribute()};
    q += r.taken;
    if (out >= row_end) return done(true);
    if (q > last) return done(false);
  }
}
#endif

/// Reads from `p_in_out` as draw_before_line_end does, with every read inside the text (which
/// ends at `end`), for what that loop cannot take: a line of an image that breaks the layout's
/// rules, a line near the segment's end, the rest of a line whose line end a bookmark marker
/// took as its name, and every line where the processor has no blocks.
void draw_checked(std::span<const std::uint8_t> segment, std::size_t end, std::size_t& p_in_out,
                  Cell*& out_in_out, Cell* row_end, Pen& pen) {
  const auto bytes = segment.first(end);
  std::size_t p = p_in_out;
  Cell* out = out_in_out;
#if defined(__SSE2__)
  const RunEndBlocks ends;
  // A block may be read wherever it lies inside the segment; what lies past the text's end is
  // cut off.
  const std::size_t last_block = segment.size() - kBlock;
#endif
  while (out < row_end && p < end) {
    // Most bytes are plain, shown as themselves: only the bytes of kPlainRunEnds stop the copy.
#if defined(__SSE2__)
    if (p <= last_block) {
      const __m128i b = load_block(&segment[p]);
      store_block(out, b, pen.block());
      const auto plain = std::min<std::size_t>(ends.plain(b), end - p);
      out += plain;
      p += plain;
      if (plain == kBlock) continue;
      if (out >= row_end || p == end) break;
    } else
#endif
        if (!ends_plain_run(bytes[p])) {
      *out++ = {bytes[p++], pen.attribute()};
      continue;
    }
    // A colour code, the commonest markup, by table; everything else by the classifier.
    if (bytes[p] == kTilde && p + 2 < end) {
      const unsigned code =
          kColourDigits.background[bytes[p + 1]] | kColourDigits.foreground[bytes[p + 2]];
      if (code < ColourDigits::kNoColour) {
        pen.set(static_cast<std::uint8_t>(code));
        p += kMarkupLength;
        continue;
      }
    }
    const Markup m = classify_markup(bytes, p);
    if (m.kind == MarkupKind::line_end) break;
    if (m.kind == MarkupKind::colour_code) pen.set(m.value);
    if (m.shown != 0) *out++ = {bytes[p], pen.attribute()};
    p += m.taken;
  }
  p_in_out = p;
  out_in_out = std::min(out, row_end);
}

/// Draws document text from address `at` on screen row `row` from column 0, interpreting
/// markup, at most 80 shown characters, as the 8086 draw_line does. `line_end` is where the
/// line's entry in the LineTable says it ends (the next line's start, less one). The row is
/// built in `cells`: a caller that draws many rows lends one buffer to them all. LanePen is the
/// pen of this copy of the drawer. The segment and the console are taken apart from the viewer,
/// so that they stay in registers from row to row.
template <class LanePen>
void draw_line(ProgramSegment& image, Console& console, std::uint8_t row, Address at,
               [[maybe_unused]] Address line_end, RowCells& cells) {
  const TextBounds text(image);
  Cell* const first = cells.begin();
  Cell* const row_end = first + kScreenColumns;
  Cell* out = first;
  if (text.holds(at)) {
    const auto segment = image.bytes();
    const std::size_t end = text.end;
    std::uint8_t attribute = image.current_attribute();
    std::size_t p = at;
    bool done = false;
#if defined(__SSE2__)
    // A line whose entry ends it where a line end lies, as in every image that keeps the
    // layout's rules, goes without bounds; the rest, and what is left of it, checked.
    if (p <= line_end && line_end < end && line_end + kBlock <= segment.size() &&
        is_line_end(segment[line_end])) [[likely]] {
      LanePen pen(attribute);
      done = draw_before_line_end(segment.data(), line_end, p, out, row_end, pen);
      attribute = pen.attribute();
    }
#endif
    if (!done) {
      Pen pen(attribute);
      draw_checked(segment, end, p, out, row_end, pen);
      attribute = pen.attribute();
    }
    image.set_current_attribute(attribute);
  }
  console.write_cells({row, 0}, std::span<const Cell>(first, out));
}

/// draw_page_line on row draw_row, with the row's buffer lent by the caller.
template <class LanePen>
void draw_page_line_in(ProgramSegment& image, Console& console, int i, RowCells& cells) {
  Address at = image.line_start(i);
  const TextBounds text(image);
  // The skip counts raw bytes, markup included, as an unsigned 16-bit number.
  const auto skip = static_cast<std::uint16_t>(image.column_offset());
  for (std::uint16_t n = 0; n < skip; ++n) {
    if (!text.holds(at) || is_line_end(image.byte(at))) return;
    ++at;
  }
  draw_line<LanePen>(image, console, static_cast<std::uint8_t>(image.draw_row()), at,
                     static_cast<Address>(image.line_start(i + 1) - 1), cells);
}

template <class LanePen>
void draw_page_with(Viewer& v) {
  ProgramSegment& image = v.segment;
  Console& console = v.console;
  RowCells cells;
  const int top = image.top_line();
  const int entries = image.line_entry_count();
  // A page not shifted sideways, the common case, draws each line from its entry on.
  const bool unshifted = image.column_offset() == 0;
  for (int r = kFirstTextRow; r <= kLastTextRow; ++r) {
    const int i = top + r - kFirstTextRow;
    // A negative index names no line either: the page shows nothing for it.
    if (i < 0 || i + 1 >= entries) return;
    image.set_draw_row(static_cast<std::uint16_t>(r));
    if (unshifted) {
      draw_line<LanePen>(image, console, static_cast<std::uint8_t>(r), image.line_start(i),
                         static_cast<Address>(image.line_start(i + 1) - 1), cells);
    } else {
      draw_page_line_in<LanePen>(image, console, i, cells);
    }
  }
}

template <class LanePen>
void draw_page_line_with(Viewer& v, int i) {
  RowCells cells;
  draw_page_line_in<LanePen>(v.segment, v.console, i, cells);
}

[[gnu::flatten]] void draw_page_any(Viewer& v) {
  draw_page_with<Pen>(v);
}
[[gnu::flatten]] void draw_page_line_any(Viewer& v, int i) {
  draw_page_line_with<Pen>(v, i);
}

#if defined(DRAWER_HAS_AVX2_COPY)
DRAWER_FOR_AVX2 [[gnu::flatten]] void draw_page_avx2(Viewer& v) {
  draw_page_with<Avx2Pen>(v);
}
DRAWER_FOR_AVX2 [[gnu::flatten]] void draw_page_line_avx2(Viewer& v, int i) {
  draw_page_line_with<Avx2Pen>(v, i);
}

/// Whether the processor runs the AVX2 copy of the drawer (AVX2 and BMI); asked once. The C
/// library has asked the processor already as it loaded: the compiler's own way asks again, a
/// dozen CPUID instructions that cost some 70 microseconds of every start in a virtual machine,
/// where each traps to the host.
bool runs_avx2() {
#if defined(CPU_FEATURE_ACTIVE)
  static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1);
#else
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
  }();
#endif
  return avx2;
}
#endif

/// Writes `value` modulo 10^count as `count` decimal digits, the units digit last, at
/// status_template position `first`.
void write_status_digits(ProgramSegment& segment, std::uint16_t first, std::uint16_t count,
                         std::uint16_t value) {
  for (int k = count - 1; k >= 0; --k) {
    segment.set_byte(static_cast<Address>(image_map::status_template.address + first + k),
                     static_cast<std::uint8_t>('0' + value % 10));
    value = static_cast<std::uint16_t>(value / 10);
  }
}

}  // namespace

void draw_frame(Viewer& v) {
  v.console.scroll_down(kClearWindow, v.segment.current_attribute(), kTextArea);
  draw_frame_row(v, kTitleRow, image_map::title_row.address);
}

void draw_status(Viewer& v) {
  // Both values are taken as unsigned 16-bit numbers; digits above the field's width are dropped.
  const auto row_value = static_cast<std::uint16_t>(v.segment.top_line() + 1);
  const auto col_value = static_cast<std::uint16_t>(v.segment.column_offset() + 1);
  write_status_digits(v.segment, image_map::kRowDigitsFirst, image_map::kRowDigitCount, row_value);
  write_status_digits(v.segment, image_map::kColDigitsFirst, image_map::kColDigitCount, col_value);
  draw_frame_row(v, kStatusRow, image_map::status_template.address);
}

Address parse_colour_code(Viewer& v, Address at) {
  const TextBounds text(v.segment);
  if (!text.holds(at) || !text.holds(static_cast<Address>(at + 1))) return at;
  const int background = hex_digit_value(v.segment.byte(at));
  const int foreground = hex_digit_value(v.segment.byte(static_cast<Address>(at + 1)));
  if (background < 0 || foreground < 0) return at;
  v.segment.set_current_attribute(static_cast<std::uint8_t>(background * 16 + foreground));
  return static_cast<Address>(at + 2);
}

void draw_page(Viewer& v) {
#if defined(DRAWER_HAS_AVX2_COPY)
  if (runs_avx2()) return draw_page_avx2(v);
#endif
  draw_page_any(v);
}

void draw_page_line(Viewer& v, int i) {
#if defined(DRAWER_HAS_AVX2_COPY)
  if (runs_avx2()) return draw_page_line_avx2(v, i);
#endif
  draw_page_line_any(v, i);
}

}  // namespace selfview
