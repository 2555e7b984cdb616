// Runs the real 8086 code of a document image as DOS would, on an emulated processor, with its
// BIOS and DOS calls served by the same Console and DosServices that the C++ viewer core uses.
// Tests run both on one document and one key script and compare what they leave behind.
#pragma once

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "console/console.h"
#include "console/dos_services.h"
#include "image/image_map.h"
#include "image/program_segment.h"

namespace selfview::emu {

/// A run that went wrong: the message says what the program did and at which address. Raised
/// for an instruction budget used up, an interrupt or function that the machine does not
/// provide, a processor fault, a write outside the writable bytes, a read or a jump outside
/// the program segment's allowed parts, or a port access.
class EmulationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Which bytes of the program segment the program may write.
class WriteMap {
 public:
  /// Nothing writable.
  WriteMap() = default;
  /// The viewer's variables (image_map::kViewerWritable) and the stack, from the end of the
  /// image in this segment up to, not including, kStackTop.
  static WriteMap for_viewer(const ProgramSegment& segment);

  void allow(Address first, std::uint32_t size);
  bool allows(Address a) const { return bits_.test(a); }
  /// The lowest address of the stack area: writes from here up count as stack use.
  Address stack_floor() const { return stack_floor_; }

 private:
  std::bitset<0x10000> bits_;
  Address stack_floor_ = image_map::kStackTop;
};

/// What a finished run measured.
struct RunStats {
  /// 8086 instructions executed; the BIOS and DOS calls served by the machine count only as
  /// their INT instruction.
  std::uint64_t instructions = 0;
  /// The deepest the stack went below kStackTop, in bytes: every push and call, and for every
  /// INT the flags, CS and IP frame that a real INT pushes before the BIOS or DOS runs.
  std::uint16_t deepest_stack = 0;
  /// The address of the instruction that reached deepest_stack.
  Address deepest_stack_at = 0;
  /// The instruction count at each keyboard read, in order: the cost of the work between two
  /// key waits is the difference of two entries.
  std::vector<std::uint64_t> key_waits;
  /// The emulator counts a string instruction with a REP prefix as one instruction however
  /// often it repeats; this counts its repetitions after the first, so that instructions +
  /// repeats weighs every repetition as an instruction of its own.
  std::uint64_t repeats = 0;
  /// repeats at each keyboard read, beside key_waits.
  std::vector<std::uint64_t> repeats_at_key_waits;
  /// Every address from which the program fetched an instruction byte: what of the code the run
  /// reached.
  std::bitset<0x10000> executed;
};

/// Runs the image that lies in segment (at 0x0100, as ProgramSegment::load_image puts it) the
/// way DOS starts a packaged document: CS, DS, ES and SS all on the program segment, IP 0x0100,
/// SP kStackTop, a program prefix whose first bytes are INT 20h and a zero word at kStackTop, so
/// a bare RET from the top level ends the program too. The machine writes those two into
/// segment before it starts.
///
/// Serves INT 10h (02h, 03h, 06h, 07h, 09h, 0Eh, display page 0), INT 16h (00h), INT 21h (09h,
/// 3Ch, 3Dh, 40h, 3Eh) through console and dos, and ends at INT 20h. A call that names a cell
/// off the screen, or a teletype that would scroll the whole screen, fails the run: the viewer
/// never does either. Code may run only in the entry pair, the code region and the prefix's
/// INT 20h; it may read the whole program segment and write only what writable allows.
///
/// Returns the measurements when the program ends through INT 20h. Throws EmulationError when
/// instruction_budget instructions have run first, or on any fault listed there; an exception
/// from console or dos (NoKeyLeft from a used-up key script) ends the run and reaches the caller
/// unchanged. segment holds the program's memory as the run left it either way.
RunStats run_program(ProgramSegment& segment, Console& console, DosServices& dos,
                     const WriteMap& writable, std::uint64_t instruction_budget);

}  // namespace selfview::emu
