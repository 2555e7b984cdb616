// Reading inputs and writing outputs so that nothing is lost: reads are bounded, and an output
// replaces its target only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
/// input of more than kMaxInputSize bytes.
Input read_input(const std::string& path, std::istream& in);

/// Writes bytes to path through a new file beside it (".NAME.tmp-PID-N" in the same directory),
/// flushed to disk and then renamed over path, so path holds either its old content or all of
/// the new. A file replaced keeps its permissions; a symbolic link keeps pointing at the file it
/// names, which is the one replaced or made (a link that loops is refused); a device or pipe
/// (/dev/null, a FIFO) is written directly, and a pipe that no process reads is refused rather
/// than waited on. SIGTERM, SIGINT or SIGHUP during the write remove the temporary file before
/// they end the program. Returns a sentence on failure, after removing the temporary file.
std::optional<std::string> write_file_atomically(const std::string& path,
                                                 std::span<const std::uint8_t> bytes);

/// Writes bytes to standard output (out) when path is "-", else as write_file_atomically does.
std::optional<std::string> write_output(const std::string& path,
                                        std::span<const std::uint8_t> bytes, std::ostream& out);

/// write_output, and on a failure one line on err: "NAME: error: cannot write: WHY", NAME being
/// "<stdout>" for "-". Returns whether all was written.
bool write_output_or_report(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::ostream& out, std::ostream& err);

/// Whether writing output would write over input: both name the same existing regular file,
/// however it is reached ("-" is standard input for the input, standard output for the output;
/// a link is followed).
bool same_file(const std::string& input, const std::string& output);

/// The last component of a path: "dir/notes.txt" gives "notes.txt".
std::string base_name(const std::string& path);

}  // namespace selfview::cli
