// DOS file services on a POSIX system, for the terminal viewer: files in the current folder,
// the printer devices through the system's print spooler, and NUL.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
/// refuses. A pipe or device that no process reads fails at once rather than waiting for a
/// reader. Handles are numbered from 5 as DOS numbers them.
///
/// As on DOS the viewer is told nothing of a failure, but every write is recorded with what
/// became of it (writes()), for the program to tell the reader once the screen is gone.
class PosixDosServices : public DosServices {
 public:
  /// Whether a write may wait for a slow reader (a pipe, a device, the spooler).
  enum class Waiting { allowed, never };

  /// display_string shows its text on this console. while_waiting is called whenever a wait
  /// (for the spooler to finish, for a slow reader) is interrupted or goes on, and may throw to
  /// end it: the terminal viewer ends it there on a signal.
  explicit PosixDosServices(Console& console, Waiting waiting = Waiting::allowed,
                            std::function<void()> while_waiting = {});
  /// Closes whatever is still open, without waiting for a spooler to finish.
  ~PosixDosServices() override;
  PosixDosServices(const PosixDosServices&) = delete;
  PosixDosServices& operator=(const PosixDosServices&) = delete;

  void display_string(std::span<const std::uint8_t> text) override;
  /// Makes the file or empties it (mode 0666 less the umask), or opens the device.
  std::optional<FileHandle> create_file(std::string_view name) override;
  /// Opens an existing file without shortening it (access mode 0 read, 1 write, 2 both), so a
  /// write starts at its first byte; or opens the device. A pipe is opened for writing only.
  std::optional<FileHandle> open_file(std::string_view name, std::uint8_t access_mode) override;
  /// Writes all the bytes unless the file or spooler fails, or its reader takes nothing more
  /// for a few seconds (with Waiting::never: at once); returns the count written.
  std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  /// Closes the file; for a printer, ends the spooler's input and waits (for a few seconds at
  /// most) for it to take the job.
  void close_file(FileHandle handle) override;

  /// What became of one output: a name that could be neither created nor opened, or a file or
  /// device opened, written and closed.
  struct Written {
    std::string name;
    bool opened = false;
    std::size_t bytes_written = 0;
    std::size_t bytes_asked = 0;
    /// Why it failed or fell short, in the system's words; empty when all went well.
    std::string failure;
  };
  /// Every output in the order they ended (a failed open, or the close).
  const std::vector<Written>& writes() const { return writes_; }
  /// Records an output refused before it reached these services.
  void record_refusal(std::string_view name, std::string why);

 private:
  struct Output {
    int fd = -1;     ///< the file, or the socket to the spooler's input; -1 for NUL
    pid_t pid = -1;  ///< the spooler, or -1
    Written record;
  };

  std::optional<FileHandle> open_path(std::string_view name, int flags);
  std::optional<FileHandle> open_device(std::string_view name);
  FileHandle add(Output output);
  std::optional<FileHandle> refuse(std::string_view name, std::string why);
  void wait_for_spooler(Output& out);

  Console& console_;
  Waiting waiting_;
  std::function<void()> while_waiting_;
  std::map<FileHandle, Output> handles_;
  /// The name and the reason of the last create or open that failed.
  std::optional<std::pair<std::string, std::string>> last_failure_;
  std::vector<Written> writes_;
};

/// The reader's report of the outputs of the T commands given in the document named document:
/// one line for each that failed or fell short, or with every_one for each of them, as
/// "DOCUMENT: T to NAME: ...".
std::string write_report(std::span<const PosixDosServices::Written> writes,
                         std::string_view document, bool every_one);

}  // namespace selfview
