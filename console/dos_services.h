// The DOS services the viewer uses: display a "$"-ended string, and create, open, write and
// close a file. Each platform provides them in its own way; what the viewer passes and which
// results it looks at stay the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"

namespace selfview {

using FileHandle = std::uint16_t;

class DosServices {
 public:
  virtual ~DosServices() = default;

  /// INT 21h/09h: shows the bytes up to the first "$" (not shown) as teletype output, so CR,
  /// LF and the cursor behave as on the console. A span without "$" is shown to its end.
  virtual void display_string(std::span<const std::uint8_t> text) = 0;
  /// INT 21h/3Ch with attribute 0: makes a new file or empties an existing one; a device name
  /// opens that device. The name excludes its closing zero byte.
  virtual std::optional<FileHandle> create_file(std::string_view name) = 0;
  /// INT 21h/3Dh: opens an existing file or device without shortening it.
  virtual std::optional<FileHandle> open_file(std::string_view name, std::uint8_t access_mode) = 0;
  /// INT 21h/40h: writes the bytes; returns the count written.
  virtual std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
  /// INT 21h/3Eh.
  virtual void close_file(FileHandle handle) = 0;
};

/// The handle DOS gives a newly opened file: the lowest number from 5, the first after the
/// five standard handles, that is not open, so a closed handle's number is given out again.
/// `open` maps each open handle to whatever its DosServices keeps for it.
template <typename OpenHandles>
FileHandle lowest_free_handle(const OpenHandles& open) {
  constexpr FileHandle kFirstHandle = 5;
  FileHandle h = kFirstHandle;
  while (open.contains(h))
    ++h;
  return h;
}

/// What INT 21h/09h does with a string on the PC console: each byte up to the first "$" (not
/// shown) goes to the BIOS teletype output, which acts on CR, LF, BS and BEL. For every
/// DosServices that shows its strings on a Console.
inline void display_string_on(Console& console, std::span<const std::uint8_t> text) {
  for (const std::uint8_t c : text) {
    if (c == '$') return;
    console.teletype(c);
  }
}

}  // namespace selfview
