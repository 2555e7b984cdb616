// In-memory DOS services for tests: a small file system of named files and devices that records
// every call made to it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/dos_services.h"

namespace selfview {

/// How DOS lets a program use a name that is already there.
enum class FileAccess : std::uint8_t {
  create_and_open,  ///< an ordinary file: create empties it, open keeps its bytes
  open_only,        ///< create fails, open succeeds (DOS refuses to truncate it)
  neither,          ///< create and open both fail
};

/// Names are compared without regard to the case of ASCII letters, as DOS does. A name that is
/// not there can be created (then it is an ordinary new file) but not opened; the empty name can
/// be neither. Handles are numbered from 5, as DOS numbers the first handle after the standard
/// ones, and a closed handle's number is given out again.
class MemoryDosServices : public DosServices {
 public:
  /// display_string shows its text on this console.
  explicit MemoryDosServices(Console& console) : console_(console) {}

  /// Puts a file holding these bytes in place.
  void add_file(std::string_view name, std::vector<std::uint8_t> bytes,
                FileAccess access = FileAccess::create_and_open);
  /// Puts a device in place (a printer such as LPT1): create and open both reach it, and every
  /// byte written to it is kept, in order.
  void add_device(std::string_view name);

  /// The bytes a file holds, or that a device has received; nothing for a name not there.
  std::optional<std::vector<std::uint8_t>> contents(std::string_view name) const;
  /// One line per call, in the order made, e.g. `create_file "OUT.TXT" -> 5`,
  /// `open_file "OLD.TXT" 2 -> failed`, `write_file 5 1234 -> 1234`, `close_file 5`,
  /// `display_string "ab\r\n"` (the bytes shown, C-escaped).
  const std::vector<std::string>& calls() const { return calls_; }
  /// How many handles are open.
  std::size_t open_handles() const { return handles_.size(); }

  void display_string(std::span<const std::uint8_t> text) override;
  std::optional<FileHandle> create_file(std::string_view name) override;
  std::optional<FileHandle> open_file(std::string_view name, std::uint8_t access_mode) override;
  std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  void close_file(FileHandle handle) override;

 private:
  struct Entry {
    std::vector<std::uint8_t> bytes;
    FileAccess access = FileAccess::create_and_open;
    bool device = false;
  };
  struct OpenFile {
    std::string key;
    std::size_t position = 0;
  };

  FileHandle open_handle(std::string key);

  Console& console_;
  std::map<std::string, Entry> entries_;
  std::map<FileHandle, OpenFile> handles_;
  std::vector<std::string> calls_;
};

}  // namespace selfview
