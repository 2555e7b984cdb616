#include "console/posix_dos_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace selfview {
namespace {

constexpr FileHandle kFirstHandle = 5;
constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr std::uint8_t kReadOnly = 0;
constexpr std::uint8_t kWriteOnly = 1;
constexpr std::uint8_t kReadWrite = 2;
constexpr const char* kSpooler = "lp";

enum class Device { none, lpt1, lpt2, nul };

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// Which DOS device a name stands for: LPT1, LPT2, PRN or NUL in any case, one trailing colon
// allowed.
Device device_of(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  if (same_letters(name, "LPT1") || same_letters(name, "PRN")) return Device::lpt1;
  if (same_letters(name, "LPT2")) return Device::lpt2;
  if (same_letters(name, "NUL")) return Device::nul;
  return Device::none;
}

// The destination a printer device prints on: the variable's value, or "" for the spooler's
// default destination. Nothing when the device is not connected.
std::optional<std::string> destination_of(Device device) {
  const char* const variable = device == Device::lpt1 ? "SELFVIEW_LPT1" : "SELFVIEW_LPT2";
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return std::string(value);
  if (device == Device::lpt1) return std::string();
  return std::nullopt;
}

// Starts the spooler reading its job from a socket, its own output going to /dev/null so that
// it cannot write over the viewer's screen. A socket rather than a pipe, so that a spooler that
// quits early makes the write fail instead of raising SIGPIPE. Returns our end and the pid.
std::optional<std::pair<int, pid_t>> start_spooler(const std::string& destination) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::string program = kSpooler, option = "-d", name = destination;
  std::vector<char*> argv = {program.data()};
  if (!destination.empty()) {
    argv.push_back(option.data());
    argv.push_back(name.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, kSpooler, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    return std::nullopt;
  }
  return std::pair{ends[0], pid};
}

}  // namespace

PosixDosServices::~PosixDosServices() {
  while (!handles_.empty())
    close_file(handles_.begin()->first);
}

void PosixDosServices::display_string(std::span<const std::uint8_t> text) {
  display_string_on(console_, text);
}

FileHandle PosixDosServices::add(Output output) {
  FileHandle h = kFirstHandle;
  while (handles_.contains(h))
    ++h;
  handles_[h] = output;
  return h;
}

std::optional<FileHandle> PosixDosServices::open_device(std::string_view name) {
  const Device device = device_of(name);
  if (device == Device::nul) return add({});
  const auto destination = destination_of(device);
  if (!destination) return std::nullopt;
  const auto spooler = start_spooler(*destination);
  if (!spooler) return std::nullopt;
  return add({spooler->first, spooler->second});
}

std::optional<FileHandle> PosixDosServices::open_path(std::string_view name, int flags) {
  if (device_of(name) != Device::none) return open_device(name);
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string path(name);
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, kNewFileMode);
  if (fd < 0) return std::nullopt;
  return add({fd, -1});
}

std::optional<FileHandle> PosixDosServices::create_file(std::string_view name) {
  return open_path(name, O_WRONLY | O_CREAT | O_TRUNC);
}

std::optional<FileHandle> PosixDosServices::open_file(std::string_view name,
                                                      std::uint8_t access_mode) {
  switch (access_mode) {
    case kReadOnly:
      return open_path(name, O_RDONLY);
    case kWriteOnly:
      return open_path(name, O_WRONLY);
    case kReadWrite:
      return open_path(name, O_RDWR);
    default:
      return std::nullopt;
  }
}

std::uint16_t PosixDosServices::write_file(FileHandle handle, std::span<const std::uint8_t> bytes) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return 0;
  const Output& out = it->second;
  if (out.fd < 0) return static_cast<std::uint16_t>(bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = out.pid >= 0
                          ? send(out.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                          : write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::uint16_t>(done);
}

void PosixDosServices::close_file(FileHandle handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  const Output out = it->second;
  handles_.erase(it);
  if (out.fd >= 0) close(out.fd);
  if (out.pid >= 0) {
    int status = 0;
    while (waitpid(out.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace selfview
