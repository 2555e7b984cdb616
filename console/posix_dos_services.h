// DOS file services on a POSIX system, for the terminal viewer: files in the current folder,
// the printer devices through the system's print spooler, and NUL.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/dos_services.h"

namespace selfview {

/// A name is a path relative to the current folder (or absolute), used byte for byte as it
/// stands and never handed to a shell. The DOS device names, in any case and with or without a
/// trailing colon, are not files:
/// - LPT1 and PRN hand the text to the print spooler `lp` (found on PATH, started directly with
///   an argument list), printing on the destination named by SELFVIEW_LPT1, or on the spooler's
///   default destination when that is unset or empty;
/// - LPT2 does the same with the destination named by SELFVIEW_LPT2; without it LPT2 is not
///   connected and creating or opening it fails, so nothing is printed by mistake elsewhere;
/// - NUL takes every byte and keeps none.
/// When the spooler cannot be started, the create and the open fail like those of a name DOS
/// refuses. Handles are numbered from 5 as DOS numbers them.
class PosixDosServices : public DosServices {
 public:
  /// display_string shows its text on this console.
  explicit PosixDosServices(Console& console) : console_(console) {}
  /// Closes whatever is still open and waits for the spoolers started.
  ~PosixDosServices() override;
  PosixDosServices(const PosixDosServices&) = delete;
  PosixDosServices& operator=(const PosixDosServices&) = delete;

  void display_string(std::span<const std::uint8_t> text) override;
  /// Makes the file or empties it (mode 0666 less the umask), or opens the device.
  std::optional<FileHandle> create_file(std::string_view name) override;
  /// Opens an existing file without shortening it (access mode 0 read, 1 write, 2 both), so a
  /// write starts at its first byte; or opens the device.
  std::optional<FileHandle> open_file(std::string_view name, std::uint8_t access_mode) override;
  /// Writes all the bytes unless the file or spooler fails; returns the count written.
  std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  /// Closes the file; for a printer, ends the spooler's input and waits for it to take the job.
  void close_file(FileHandle handle) override;

 private:
  struct Output {
    int fd = -1;     ///< the file, or the socket to the spooler's input; -1 for NUL
    pid_t pid = -1;  ///< the spooler, or -1
  };

  std::optional<FileHandle> open_path(std::string_view name, int flags);
  std::optional<FileHandle> open_device(std::string_view name);
  FileHandle add(Output output);

  Console& console_;
  std::map<FileHandle, Output> handles_;
};

}  // namespace selfview
