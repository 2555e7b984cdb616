// Reading inputs and writing outputs so that nothing is lost: reads are bounded, and an output
// replaces its target only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/streams.h"

namespace selfview::cli {

/// The most that any input may hold: far more than a packaged document can take, so a text that
/// is too large is still measured, and small enough that a stream without end stops soon.
inline constexpr std::size_t kMaxInputSize = 16u << 20;

/// An input's bytes, or a sentence that says why it could not be read.
struct Input {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> error;
};

/// Reads the whole file at path, or standard input when path is "-". Refuses a directory and an
/// input of more than kMaxInputSize bytes. A named pipe is not waited on for ever: when no
/// process has written to it within kLongestWait, it is refused.
Input read_input(const std::string& path, Source& in);

/// One file of a set that write_files_atomically writes.
struct FileToWrite {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

/// Why a set could not be written: which file, and a sentence that says why.
struct WriteFailure {
  std::size_t index;
  std::string why;
};

/// Writes each file through a new one beside it (".NAME.tmp-PID-N" in the same directory, NAME
/// shortened when the whole would be longer than the file system takes), flushed to disk, and
/// renames them over their paths only once all are complete: so the paths hold either their
/// old content or all of the new, and a failure leaves every one of them as it was.
///
/// The directory is opened once and everything happens relative to it, so the file replaced is
/// the one in the directory that was checked. A file replaced keeps its permissions. A symbolic
/// link keeps pointing at the file it names, which is the one replaced or made, followed only
/// where the system itself would follow it for this user: not a link that loops, and not one
/// in a sticky folder that every user may write to (/tmp) whose owner is neither this user nor
/// the folder's owner. A device or pipe (/dev/null, a FIFO) is written directly, not replaced;
/// a pipe that no process reads is refused rather than waited on, and one whose reader takes
/// nothing for kLongestWait is given up on.
///
/// A write past the file-size limit, or into a pipe whose reader has gone, fails and is
/// reported rather than ending the program; a signal that ends the program meanwhile removes
/// the temporary files first. On a failure, returns which file and why, after removing them.
std::optional<WriteFailure> write_files_atomically(std::span<const FileToWrite> files);

/// write_files_atomically for one file; returns the sentence of the failure.
std::optional<std::string> write_file_atomically(const std::string& path,
                                                 std::span<const std::uint8_t> bytes);

/// Writes bytes to standard output (out) when path is "-", else as write_file_atomically does.
std::optional<std::string> write_output(const std::string& path,
                                        std::span<const std::uint8_t> bytes, Output& out);

/// write_output, and on a failure one line on err: "NAME: error: cannot write: WHY", NAME being
/// "<stdout>" for "-". Returns whether all was written.
bool write_output_or_report(const std::string& path, std::span<const std::uint8_t> bytes,
                            Output& out, Output& err);

/// Whether writing output would write over input: both name the same existing regular file,
/// however it is reached ("-" is standard input for the input, standard output for the output;
/// a link is followed).
bool same_file(const std::string& input, const std::string& output);

/// The last component of a path: "dir/notes.txt" gives "notes.txt".
std::string base_name(const std::string& path);

/// Where the extension of a path's last component starts: at its last dot, unless that dot
/// starts the component (".profile" has none); path.size() when there is none.
std::size_t extension_start(const std::string& path);

/// The path with the extension of its last component replaced by `extension` (".EXE"), or with
/// it added when there is none: the name of a command's default output.
std::string with_extension(const std::string& path, std::string_view extension);

/// A path as messages show it: "<stdin>" or "<stdout>" for "-" (stream says which), else the
/// name quoted where it holds control or non-UTF-8 bytes (see quoted_name).
std::string shown_name(const std::string& path, std::string_view stream);

}  // namespace selfview::cli
