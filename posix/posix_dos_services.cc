#include "posix/posix_dos_services.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "console/dos_device.h"
#include "posix/ending.h"
#include "posix/longest_wait.h"
#include "posix/quoted_name.h"

extern char** environ;

namespace selfview {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr std::uint8_t kReadOnly = 0;
constexpr std::uint8_t kWriteOnly = 1;
constexpr std::uint8_t kReadWrite = 2;
constexpr const char* kSpooler = "lp";
/// How often the wait for the spooler looks whether it has ended.
constexpr timespec kSpoolerPoll{0, 10'000'000};

// The destination a printer device prints on: the variable's value, or "" for the spooler's
// default destination. Nothing when the device is not connected.
std::optional<std::string> destination_of(DosDevice device) {
  const char* const variable = device == DosDevice::lpt1 ? "SELFVIEW_LPT1" : "SELFVIEW_LPT2";
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return std::string(value);
  if (device == DosDevice::lpt1) return std::string();
  return std::nullopt;
}

// Starts the spooler reading its job from a socket, its own output going to /dev/null so that
// it cannot write over the viewer's screen. A socket rather than a pipe, so that a spooler that
// quits early makes the write fail instead of raising SIGPIPE. Returns our end and the pid, or
// the reason it could not start.
std::optional<std::pair<int, pid_t>> start_spooler(const std::string& destination,
                                                   std::string& why) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    why = std::string("cannot start the print spooler lp: ") + std::strerror(errno);
    return std::nullopt;
  }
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
    why = std::string("cannot start the print spooler lp: ") + std::strerror(error);
    return std::nullopt;
  }
  return std::pair{ends[0], pid};
}

}  // namespace

PosixDosServices::PosixDosServices(Console& console, Waiting waiting,
                                   std::function<void()> while_waiting)
    : console_(console), waiting_(waiting), while_waiting_(std::move(while_waiting)) {}

PosixDosServices::~PosixDosServices() {
  for (const auto& [handle, out] : handles_) {
    if (out.fd >= 0) close(out.fd);
    if (out.pid >= 0) waitpid(out.pid, nullptr, WNOHANG);
  }
}

void PosixDosServices::display_string(std::span<const std::uint8_t> text) {
  display_string_on(console_, text);
}

FileHandle PosixDosServices::add(Output output) {
  const FileHandle h = lowest_free_handle(handles_);
  handles_[h] = std::move(output);
  return h;
}

std::optional<FileHandle> PosixDosServices::refuse(std::string_view name, std::string why) {
  last_failure_ = {std::string(name), std::move(why)};
  return std::nullopt;
}

void PosixDosServices::record_refusal(std::string_view name, std::string why) {
  writes_.push_back({std::string(name), false, 0, 0, std::move(why)});
}

std::optional<FileHandle> PosixDosServices::open_device(std::string_view name) {
  const DosDevice device = dos_device(name);
  if (device == DosDevice::nul) return add({-1, -1, {std::string(name), true, 0, 0, {}}});
  const auto destination = destination_of(device);
  if (!destination) {
    return refuse(name, "LPT2 is not connected: SELFVIEW_LPT2 names no printer destination");
  }
  std::string why;
  const auto spooler = start_spooler(*destination, why);
  if (!spooler) return refuse(name, why);
  return add({spooler->first, spooler->second, {std::string(name), true, 0, 0, {}}});
}

std::optional<FileHandle> PosixDosServices::open_path(std::string_view name, int flags) {
  if (dos_device(name) != DosDevice::none) return open_device(name);
  if (name.find('\0') != std::string_view::npos) return refuse(name, "the name holds a NUL byte");
  const std::string path(name);
  // A pipe opened for reading and writing never waits for a reader and keeps what is written
  // when none comes; opened for writing alone, it fails at once (without waiting) then.
  struct stat st {};
  if ((flags & O_ACCMODE) == O_RDWR && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    flags = (flags & ~O_ACCMODE) | O_WRONLY;
  }
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode);
  if (fd < 0 && errno == ENXIO) return refuse(name, "no process reads from it");
  if (fd < 0) return refuse(name, std::strerror(errno));
  return add({fd, -1, {path, true, 0, 0, {}}});
}

std::optional<FileHandle> PosixDosServices::create_file(std::string_view name) {
  last_failure_.reset();
  return open_path(name, O_WRONLY | O_CREAT | O_TRUNC);
}

std::optional<FileHandle> PosixDosServices::open_file(std::string_view name,
                                                      std::uint8_t access_mode) {
  // The viewer opens a name right after it failed to create it: the create's reason is the one
  // that tells (a missing folder, a refused permission).
  auto failed_create = std::move(last_failure_);
  last_failure_.reset();
  std::optional<FileHandle> handle;
  switch (access_mode) {
    case kReadOnly:
      handle = open_path(name, O_RDONLY);
      break;
    case kWriteOnly:
      handle = open_path(name, O_WRONLY);
      break;
    case kReadWrite:
      handle = open_path(name, O_RDWR);
      break;
    default:
      refuse(name, "access mode " + std::to_string(access_mode) + " is not one DOS knows");
  }
  // An empty name asks for nothing (Enter on an empty field), so it is no failure to report.
  if (!handle && !name.empty()) {
    const auto& why = failed_create && failed_create->first == name ? failed_create : last_failure_;
    record_refusal(name, "cannot create or open it: " + (why ? why->second : std::string()));
  }
  return handle;
}

std::uint16_t PosixDosServices::write_file(FileHandle handle, std::span<const std::uint8_t> bytes) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return 0;
  Output& out = it->second;
  out.record.bytes_asked += bytes.size();
  std::size_t done = out.fd < 0 ? bytes.size() : 0;
  const auto fail = [&](std::string why) {
    if (out.record.failure.empty()) out.record.failure = std::move(why);
  };
  // Every output is written without blocking; a reader that takes nothing more is waited for
  // in poll, at most kLongestWait at a time, and with Waiting::never not at all. A reader that
  // has gone, or the file-size limit, fails the write instead of ending the program.
  const ending::Writing writing;
  while (done < bytes.size()) {
    const ssize_t n = out.pid >= 0 ? send(out.fd, bytes.data() + done, bytes.size() - done,
                                          MSG_NOSIGNAL | MSG_DONTWAIT)
                                   : write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (while_waiting_) while_waiting_();
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      fail(n == 0 ? "nothing more was taken" : std::strerror(errno));
      break;
    }
    if (waiting_ == Waiting::never) {
      fail("its reader took no more without waiting");
      break;
    }
    pollfd writable{out.fd, POLLOUT, 0};
    const int ready =
        poll(&writable, 1, static_cast<int>(std::chrono::milliseconds(kLongestWait).count()));
    if (ready < 0 && errno == EINTR && while_waiting_) while_waiting_();
    if (ready == 0) {
      fail("its reader took nothing more for " + std::to_string(kLongestWait.count()) + " seconds");
      break;
    }
  }
  out.record.bytes_written += done;
  return static_cast<std::uint16_t>(done);
}

void PosixDosServices::wait_for_spooler(Output& out) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (true) {
    int status = 0;
    const pid_t ended = waitpid(out.pid, &status, WNOHANG);
    if (ended == out.pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        out.record.failure =
            "the print spooler lp ended with exit status " + std::to_string(WEXITSTATUS(status));
      } else if (WIFSIGNALED(status)) {
        out.record.failure =
            std::string("the print spooler lp was ended by signal ") + strsignal(WTERMSIG(status));
      }
      return;
    }
    if (ended < 0 && errno != EINTR) return;
    if (while_waiting_) while_waiting_();
    if (std::chrono::steady_clock::now() >= deadline) {
      out.record.failure = "the print spooler lp had not finished after " +
                           std::to_string(kLongestWait.count()) + " seconds; it was left to go on";
      return;
    }
    nanosleep(&kSpoolerPoll, nullptr);
  }
}

void PosixDosServices::close_file(FileHandle handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  Output out = std::move(it->second);
  handles_.erase(it);
  if (out.fd >= 0 && close(out.fd) != 0 && out.record.failure.empty()) {
    out.record.failure = std::strerror(errno);
  }
  if (out.pid >= 0) wait_for_spooler(out);
  writes_.push_back(std::move(out.record));
}

std::string write_report(std::span<const PosixDosServices::Written> writes,
                         std::string_view document, bool every_one) {
  std::string report;
  for (const auto& w : writes) {
    if (w.failure.empty() && !every_one) continue;
    report += quoted_name(document) + ": T to " + quoted_name(w.name) + ": ";
    if (!w.opened) {
      report += w.failure;
    } else if (w.failure.empty()) {
      report += "wrote " + std::to_string(w.bytes_written) + " bytes";
    } else if (w.bytes_written == w.bytes_asked) {
      report += "wrote " + std::to_string(w.bytes_written) + " bytes, but " + w.failure;
    } else {
      report += "wrote " + std::to_string(w.bytes_written) + " of " +
                std::to_string(w.bytes_asked) + " bytes: " + w.failure;
    }
    report += "\n";
  }
  return report;
}

}  // namespace selfview
