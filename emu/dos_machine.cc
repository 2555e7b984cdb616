#include "emu/dos_machine.h"

#include <x86emu.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "image/hex.h"
#include "image/image_map.h"

namespace selfview::emu {
namespace {

// Where the program segment lies in the emulated address space. Any paragraph would do: the
// program sees only offsets, since it never loads a segment register.
constexpr std::uint16_t kProgramSegment = 0x1000;
constexpr std::uint32_t kSegmentBase = std::uint32_t{kProgramSegment} << 4;
constexpr std::uint32_t kSegmentSize = 0x10000;

// The program prefix opens with INT 20h, so a RET from the top level (which pops the zero word
// that lies at the top of the stack) ends the program as well.
constexpr std::uint8_t kInt20[] = {0xCD, 0x20};
constexpr Address kEntryAddress = image_map::entry_pair.address;

// A real INT pushes the flags, CS and IP before the BIOS or DOS runs.
constexpr std::uint16_t kInterruptFrame = 6;

constexpr std::uint8_t kIntVideo = 0x10;
constexpr std::uint8_t kIntKeyboard = 0x16;
constexpr std::uint8_t kIntTerminate = 0x20;
constexpr std::uint8_t kIntDos = 0x21;

// INT 10h functions.
constexpr std::uint8_t kSetCursor = 0x02;
constexpr std::uint8_t kReadCursor = 0x03;
constexpr std::uint8_t kScrollUp = 0x06;
constexpr std::uint8_t kScrollDown = 0x07;
constexpr std::uint8_t kWriteCharAttr = 0x09;
constexpr std::uint8_t kTeletype = 0x0E;
// The bytes that teletype output acts on instead of showing them.
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kBell = 0x07;
// The cursor shape that 03h reports: the underline of a colour text mode. The viewer never
// changes it.
constexpr std::uint16_t kCursorShape = 0x0607;

// INT 16h functions.
constexpr std::uint8_t kReadKey = 0x00;

// INT 21h functions and the error codes that a failed create or open leaves in AX.
constexpr std::uint8_t kDisplayString = 0x09;
constexpr std::uint8_t kCreateFile = 0x3C;
constexpr std::uint8_t kOpenFile = 0x3D;
constexpr std::uint8_t kCloseFile = 0x3E;
constexpr std::uint8_t kWriteFile = 0x40;
constexpr std::uint16_t kErrorFileNotFound = 0x0002;
constexpr std::uint16_t kErrorPathNotFound = 0x0003;
constexpr std::uint8_t kDollar = '$';

constexpr std::uint8_t kFaultDivide = 0x00;

// The prefixes that repeat a string instruction, CX times at the most.
constexpr std::uint8_t kRepne = 0xF2;
constexpr std::uint8_t kRep = 0xF3;

/// "21h", as interrupts and their functions are named.
std::string suffix_h(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}
std::string call_name(std::uint8_t number, std::uint8_t function) {
  return "INT " + suffix_h(number) + " function " + suffix_h(function);
}

struct EmuDeleter {
  void operator()(x86emu_t* emu) const { x86emu_done(emu); }
};

/// One run: the processor, the program segment it works on, and what the run has met so far.
/// The callbacks of the emulator reach it through the emulator's private pointer.
class Machine {
 public:
  Machine(ProgramSegment& segment, Console& console, DosServices& dos, const WriteMap& writable)
      : segment_(segment), console_(console), dos_(dos), writable_(writable) {}

  RunStats run(std::uint64_t instruction_budget);

 private:
  static unsigned on_memory(x86emu_t* emu, u32 address, u32* value, unsigned type);
  static int on_interrupt(x86emu_t* emu, u8 number, unsigned type);
  static int on_code(x86emu_t* emu);

  /// Before each instruction: counts the repetitions of a REP-prefixed instruction that just
  /// ran, by how far it took CX down, and notes CX when the next one carries the prefix.
  void before_instruction();

  /// One access of the program: a read, a write or an instruction fetch of 1, 2 or 4 bytes in
  /// the program segment, offsets wrapping at 64 KiB. Refuses (and fails the run) a port, an
  /// address outside the segment, a write the map does not allow, a fetch outside the code.
  /// Returns 0 when served.
  unsigned memory(u32 address, u32* value, unsigned type);
  /// An INT or a processor fault: serves the four interrupts of a packaged document and fails
  /// the run on anything else. Keeps what the console or DOS throws for run() to rethrow.
  void interrupt(std::uint8_t number, unsigned type);
  /// INT 10h, 16h and 21h by the function in AH, with the results in the registers (and CF for
  /// the DOS file calls) as the BIOS and DOS leave them.
  void video();
  void keyboard();
  void dos();

  /// Ends the run with an error; only the first one counts.
  void fail(const std::string& what);
  /// "at 0x0245": the address of the instruction now running.
  std::string here() const { return "at " + hex(emu_->x86.saved_eip & 0xFFFF); }
  void note_stack(Address lowest);
  bool executable(Address a) const;
  void check_segments();
  void set_carry(bool on);
  /// The zero-terminated name at DS:DX, or nothing (after fail) when the segment ends first.
  std::optional<std::string_view> name_at_dx(std::uint8_t function);

  auto& regs() { return emu_->x86; }

  ProgramSegment& segment_;
  Console& console_;
  DosServices& dos_;
  const WriteMap& writable_;
  std::unique_ptr<x86emu_t, EmuDeleter> emu_;
  std::optional<std::string> error_;
  std::exception_ptr thrown_;
  bool ended_ = false;
  Address stack_low_ = image_map::kStackTop;
  /// CX before a REP-prefixed instruction that is running, or nothing.
  std::optional<std::uint16_t> repeat_cx_;
  RunStats stats_;
};

void Machine::fail(const std::string& what) {
  if (!error_) error_ = what;
  x86emu_stop(emu_.get());
}

void Machine::note_stack(Address lowest) {
  if (lowest >= stack_low_) return;
  stack_low_ = lowest;
  stats_.deepest_stack = static_cast<std::uint16_t>(image_map::kStackTop - lowest);
  stats_.deepest_stack_at = static_cast<Address>(regs().saved_eip);
}

bool Machine::executable(Address a) const {
  const auto inside = [a](Address first, std::uint32_t size) {
    return a >= first && a < first + size;
  };
  return inside(0, sizeof kInt20) ||
         inside(image_map::entry_pair.address, image_map::entry_pair.size) ||
         inside(image_map::code_region.address, image_map::code_region.size);
}

unsigned Machine::on_memory(x86emu_t* emu, u32 address, u32* value, unsigned type) {
  return static_cast<Machine*>(emu->_private)->memory(address, value, type);
}

int Machine::on_interrupt(x86emu_t* emu, u8 number, unsigned type) {
  static_cast<Machine*>(emu->_private)->interrupt(number, type);
  return 1;  // served here: the emulator pushes no frame and reads no vector
}

int Machine::on_code(x86emu_t* emu) {
  static_cast<Machine*>(emu->_private)->before_instruction();
  return 0;  // go on
}

void Machine::before_instruction() {
  if (repeat_cx_) {
    const auto done = static_cast<std::uint16_t>(*repeat_cx_ - regs().R_CX);
    if (done > 1) stats_.repeats += done - 1u;
    repeat_cx_.reset();
  }
  const std::uint8_t first = segment_.byte(static_cast<Address>(regs().R_IP));
  if (first == kRepne || first == kRep) repeat_cx_ = static_cast<std::uint16_t>(regs().R_CX);
}

unsigned Machine::memory(u32 address, u32* value, unsigned type) {
  const unsigned access = type & ~0xFFu;
  const unsigned width = type & 0xFFu;
  if (error_) {
    *value = 0;
    return 1;
  }
  if (access == X86EMU_MEMIO_I || access == X86EMU_MEMIO_O) {
    fail("the program accessed I/O port " + hex(address) + " " + here() +
         "; it may reach the hardware only through the BIOS and DOS");
    *value = 0;
    return 1;
  }
  const std::uint32_t size = width == X86EMU_MEMIO_16 ? 2 : width == X86EMU_MEMIO_32 ? 4 : 1;
  const std::uint32_t relative = address - kSegmentBase;
  if (address < kSegmentBase || relative >= kSegmentSize) {
    fail("the program accessed linear address " + hex(address, 5) + " " + here() +
         ", outside its program segment");
    *value = 0;
    return 1;
  }
  // Offsets wrap at 64 KiB inside the segment, as on the 8086.
  const auto offset = [relative](std::uint32_t i) { return static_cast<Address>(relative + i); };
  if (access == X86EMU_MEMIO_W) {
    for (std::uint32_t i = 0; i < size; ++i) {
      const Address a = offset(i);
      if (!writable_.allows(a)) {
        fail("the program wrote " + hex((*value >> (8 * i)) & 0xFF, 2) + " to " + hex(a) + " " +
             here() + ", outside the image's variables and its stack");
        return 1;
      }
    }
    for (std::uint32_t i = 0; i < size; ++i) {
      const Address a = offset(i);
      segment_.set_byte(a, static_cast<std::uint8_t>(*value >> (8 * i)));
      if (a >= writable_.stack_floor() && a < image_map::kStackTop) note_stack(a);
    }
    return 0;
  }
  std::uint32_t result = 0;
  for (std::uint32_t i = 0; i < size; ++i) {
    const Address a = offset(i);
    if (access == X86EMU_MEMIO_X && !executable(a)) {
      fail("the program ran into " + hex(a) + " (from " + hex(regs().saved_eip & 0xFFFF) +
           "), outside its code");
      *value = 0;
      return 1;
    }
    if (access == X86EMU_MEMIO_X) stats_.executed.set(a);
    result |= std::uint32_t{segment_.byte(a)} << (8 * i);
  }
  *value = result;
  return 0;
}

void Machine::check_segments() {
  const std::pair<const char*, int> segments[] = {
      {"CS", R_CS_INDEX}, {"DS", R_DS_INDEX}, {"ES", R_ES_INDEX}, {"SS", R_SS_INDEX}};
  for (const auto& [name, index] : segments) {
    if (regs().seg[index].sel != kProgramSegment) {
      fail(std::string("the program changed ") + name + " to " + hex(regs().seg[index].sel) +
           " (found " + here() + "); every segment register must stay on the program segment");
      return;
    }
  }
}

void Machine::set_carry(bool on) {
  if (on) {
    regs().R_FLG |= F_CF;
  } else {
    regs().R_FLG &= ~static_cast<u32>(F_CF);
  }
}

void Machine::interrupt(std::uint8_t number, unsigned type) {
  if (error_ || thrown_ || ended_) return;
  // A processor fault (a divide error, an opcode the processor lacks) comes with the restart
  // flag, or with a type other than soft, depending on the fault.
  if ((type & 0xFF) != INTR_TYPE_SOFT || (type & INTR_MODE_RESTART) != 0) {
    fail(number == kFaultDivide ? "divide error " + here()
                                : "processor fault " + hex(number, 2) + " " + here());
    return;
  }
  check_segments();
  if (error_) return;
  // A real INT would push its frame below SP (which wraps to 0 after a RET from the top level).
  const auto frame_low = static_cast<Address>(regs().R_SP - kInterruptFrame);
  if (frame_low < writable_.stack_floor()) {
    fail("INT " + suffix_h(number) + " " + here() + " with SP " + hex(regs().R_SP) +
         ": its frame would overwrite the image");
    return;
  }
  note_stack(frame_low);
  try {
    switch (number) {
      case kIntVideo:
        video();
        break;
      case kIntKeyboard:
        keyboard();
        break;
      case kIntTerminate:
        ended_ = true;
        x86emu_stop(emu_.get());
        break;
      case kIntDos:
        dos();
        break;
      default:
        fail("INT " + suffix_h(number) + " " + here() +
             " is not provided: only INT 10h, 16h, 20h and 21h are");
    }
  } catch (...) {
    thrown_ = std::current_exception();
    x86emu_stop(emu_.get());
  }
}

void Machine::video() {
  auto& r = regs();
  const std::uint8_t function = r.R_AH;
  const auto on_page_0 = [&] {
    if (r.R_BH == 0) return true;
    fail(call_name(kIntVideo, function) + " " + here() + " names display page " + hex(r.R_BH, 2) +
         "; the viewer uses page 0 only");
    return false;
  };
  const auto on_screen = [&](std::uint8_t row, std::uint8_t column) {
    if (row < kScreenRows && column < kScreenColumns) return true;
    fail(call_name(kIntVideo, function) + " " + here() + " names row " + std::to_string(row) +
         ", column " + std::to_string(column) + ", off the 80 x 25 screen");
    return false;
  };
  switch (function) {
    case kSetCursor:
      if (on_page_0() && on_screen(r.R_DH, r.R_DL)) console_.set_cursor({r.R_DH, r.R_DL});
      break;
    case kReadCursor:
      if (on_page_0()) {
        const Cursor at = console_.read_cursor();
        r.R_DH = at.row;
        r.R_DL = at.column;
        r.R_CX = kCursorShape;
      }
      break;
    case kScrollUp:
    case kScrollDown: {
      const Window window{r.R_CH, r.R_CL, r.R_DH, r.R_DL};
      if (!on_screen(window.top, window.left) || !on_screen(window.bottom, window.right)) break;
      if (window.top > window.bottom || window.left > window.right) {
        fail(call_name(kIntVideo, function) + " " + here() + " names an empty window");
        break;
      }
      if (function == kScrollUp) {
        console_.scroll_up(r.R_AL, r.R_BH, window);
      } else {
        console_.scroll_down(r.R_AL, r.R_BH, window);
      }
      break;
    }
    case kWriteCharAttr:
      if (on_page_0()) console_.write_char_attr(r.R_AL, r.R_BL, r.R_CX);
      break;
    case kTeletype: {
      if (!on_page_0()) break;
      // The viewer's prompts stop short of column 79 so that the screen never scrolls: a line
      // feed on the bottom row, or a character into its last cell, would scroll it all.
      const Cursor at = console_.read_cursor();
      const bool bottom = at.row == kScreenRows - 1;
      const bool moves_on = r.R_AL != kCarriageReturn && r.R_AL != kBackspace && r.R_AL != kBell;
      if (bottom && (r.R_AL == kLineFeed || (moves_on && at.column == kScreenColumns - 1))) {
        fail(call_name(kIntVideo, function) + " " + here() + " writes " + hex(r.R_AL, 2) +
             " at row 24, column " + std::to_string(at.column) + ": it would scroll the screen");
        break;
      }
      console_.teletype(r.R_AL);
      break;
    }
    default:
      fail(call_name(kIntVideo, function) + " " + here() + " is not provided");
  }
}

void Machine::keyboard() {
  auto& r = regs();
  if (r.R_AH != kReadKey) {
    fail(call_name(kIntKeyboard, r.R_AH) + " " + here() + " is not provided");
    return;
  }
  stats_.key_waits.push_back(r.R_TSC);
  stats_.repeats_at_key_waits.push_back(stats_.repeats);
  const Keystroke key = console_.read_key();
  r.R_AH = key.scan_code;
  r.R_AL = key.char_code;
}

std::optional<std::string_view> Machine::name_at_dx(std::uint8_t function) {
  const auto bytes = segment_.bytes().subspan(regs().R_DX);
  const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (zero == bytes.end()) {
    fail(call_name(kIntDos, function) + " " + here() + ": the name at " + hex(regs().R_DX) +
         " has no closing zero byte before the end of the segment");
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::size_t>(zero - bytes.begin()));
}

void Machine::dos() {
  auto& r = regs();
  switch (r.R_AH) {
    case kDisplayString:
      dos_.display_string(segment_.bytes().subspan(r.R_DX));
      r.R_AL = kDollar;
      break;
    case kCreateFile: {
      if (r.R_CX != 0) {
        fail(call_name(kIntDos, kCreateFile) + " " + here() + " asks for file attribute " +
             hex(r.R_CX) + "; only 0, a normal file, is provided");
        break;
      }
      const auto name = name_at_dx(kCreateFile);
      if (!name) break;
      const auto handle = dos_.create_file(*name);
      set_carry(!handle);
      r.R_AX = handle ? *handle : kErrorPathNotFound;
      break;
    }
    case kOpenFile: {
      const auto name = name_at_dx(kOpenFile);
      if (!name) break;
      const auto handle = dos_.open_file(*name, r.R_AL);
      set_carry(!handle);
      r.R_AX = handle ? *handle : kErrorFileNotFound;
      break;
    }
    case kWriteFile: {
      if (std::uint32_t{r.R_DX} + r.R_CX > kSegmentSize) {
        fail(call_name(kIntDos, kWriteFile) + " " + here() + ": " + std::to_string(r.R_CX) +
             " bytes from " + hex(r.R_DX) + " run past the end of the segment");
        break;
      }
      r.R_AX = dos_.write_file(r.R_BX, segment_.bytes().subspan(r.R_DX, r.R_CX));
      set_carry(false);
      break;
    }
    case kCloseFile:
      dos_.close_file(r.R_BX);
      set_carry(false);
      break;
    default:
      fail(call_name(kIntDos, r.R_AH) + " " + here() + " is not provided");
  }
}

RunStats Machine::run(std::uint64_t instruction_budget) {
  std::copy(std::begin(kInt20), std::end(kInt20), segment_.bytes().begin());
  segment_.set_word(image_map::kStackTop, 0);

  emu_.reset(x86emu_new(0, 0));
  x86emu_t* emu = emu_.get();
  emu->_private = this;
  x86emu_set_memio_handler(emu, on_memory);
  x86emu_set_intr_handler(emu, on_interrupt);
  x86emu_set_code_handler(emu, on_code);
  for (sel_t* seg : {emu->x86.R_CS_SEL, emu->x86.R_DS_SEL, emu->x86.R_ES_SEL, emu->x86.R_SS_SEL}) {
    x86emu_set_seg_register(emu, seg, kProgramSegment);
  }
  emu->x86.R_EIP = kEntryAddress;
  emu->x86.R_ESP = image_map::kStackTop;
  emu->max_instr = instruction_budget;

  const unsigned stopped = x86emu_run(emu, X86EMU_RUN_MAX_INSTR);
  stats_.instructions = emu->x86.R_TSC;

  if (thrown_) std::rethrow_exception(thrown_);
  if (error_) throw EmulationError(*error_);
  if (ended_) return stats_;
  if (stopped & X86EMU_RUN_MAX_INSTR) {
    throw EmulationError("the program ran " + std::to_string(instruction_budget) +
                         " instructions without ending (budget used up at " + hex(emu->x86.R_IP) +
                         ")");
  }
  throw EmulationError("the emulator stopped " + here() +
                       " before the program ended (a HLT or an instruction it cannot run)");
}

}  // namespace

void WriteMap::allow(Address first, std::uint32_t size) {
  for (std::uint32_t i = 0; i < size; ++i)
    bits_.set(static_cast<Address>(first + i));
}

WriteMap WriteMap::for_viewer(const ProgramSegment& segment) {
  using namespace image_map;
  WriteMap map;
  for (const Region& r : kViewerWritable)
    map.allow(r.address, r.size);

  const std::uint32_t image_end = segment.line_table() + 2u * segment.line_entry_count();
  if (image_end < image_map::kStackTop) {
    map.stack_floor_ = static_cast<Address>(image_end);
    map.allow(map.stack_floor_, image_map::kStackTop - image_end);
  }
  return map;
}

RunStats run_program(ProgramSegment& segment, Console& console, DosServices& dos,
                     const WriteMap& writable, std::uint64_t instruction_budget) {
  Machine machine(segment, console, dos, writable);
  return machine.run(instruction_budget);
}

}  // namespace selfview::emu
