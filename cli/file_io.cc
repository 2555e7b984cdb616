#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

#include "cli/command.h"

namespace selfview::cli {
namespace {

constexpr std::size_t kChunk = 1 << 16;
/// How many symbolic links an output name may pass through, as the kernel allows in a path.
constexpr int kMaxLinkHops = 40;
/// How many temporary names are tried before giving up, when stale ones stand in the way.
constexpr int kMaxTemporaryAttempts = 100;

std::string too_large() {
  return "it is larger than " + std::to_string(kMaxInputSize >> 20) +
         " MiB, far more than a packaged document can hold";
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now and reports whether the close succeeded (it can report a late write error).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Input read_input(const std::string& path, std::istream& in) {
  Input input;
  if (path == "-") {
    std::vector<char> chunk(kChunk);
    while (in && input.bytes.size() <= kMaxInputSize) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      input.bytes.insert(input.bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
    }
    if (in.bad()) input.error = "reading standard input failed";
    if (input.bytes.size() > kMaxInputSize) input.error = too_large();
    return input;
  }
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {{}, std::strerror(errno)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {{}, std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) return {{}, "it is a directory"};
  std::uint8_t chunk[kChunk];
  while (input.bytes.size() <= kMaxInputSize) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {{}, std::strerror(errno)};
    if (got == 0) return input;
    input.bytes.insert(input.bytes.end(), chunk, chunk + got);
  }
  return {{}, too_large()};
}

namespace {

// Writes all bytes to an open descriptor; false with errno set when a write fails.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A device, pipe or socket is written as it stands: renaming a file over it would replace the
// device itself (as root, /dev/null would become a plain file), and there is no old content to
// keep. A pipe that no process reads would hold the open for ever, so it is opened without
// waiting (which fails at once there) and then written with waiting, as a slow reader needs.
std::optional<std::string> write_in_place(const std::string& path,
                                          std::span<const std::uint8_t> bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0 && errno == ENXIO) return "cannot open it: no process reads from it";
  if (fd.get() < 0) return "cannot open it: " + std::string(std::strerror(errno));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return "cannot open it: " + std::string(std::strerror(errno));
  }
  if (!write_all(fd.get(), bytes) || !fd.close()) {
    return "writing failed: " + std::string(std::strerror(errno));
  }
  return std::nullopt;
}

// The target that a write to path replaces: path itself, or the file that a symbolic link (or a
// chain of them) names, whether that file exists yet or not. Nothing, with a reason, for a
// chain that loops or is too long to follow.
std::optional<std::string> follow_links(std::string path, std::string& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t got = ::readlink(path.c_str(), target.data(), target.size());
    if (got < 0) {
      error = "cannot read the symbolic link: " + std::string(std::strerror(errno));
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(got));
    path = target.starts_with('/') ? target : directory_of(path) + "/" + target;
  }
  error = "it is a symbolic link that loops (or a chain of more than " +
          std::to_string(kMaxLinkHops) + " links); point it at a file";
  return std::nullopt;
}

// The temporary file being written, removed by a signal that ends the program before the file
// is renamed into place. A signal handler can reach nothing but a static object, so this one
// place holds the name (and only while write_file_atomically has a temporary file).
constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};
char g_temporary_path[PATH_MAX + 1];

extern "C" void remove_temporary_file(int signal_number) {
  if (g_temporary_path[0] != '\0') ::unlink(g_temporary_path);
  // The handler was installed with SA_RESETHAND: raised again, the signal ends the program as
  // it would have, once this handler returns.
  ::raise(signal_number);
}

// While it lives, a signal that ends the program removes the temporary file first. A signal
// that the program was told to ignore (a background job's SIGINT) stays ignored.
class TemporaryFileCleanup {
 public:
  TemporaryFileCleanup() {
    struct sigaction action {};
    action.sa_handler = remove_temporary_file;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      sigaction(kCleanupSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler != SIG_IGN) sigaction(kCleanupSignals[i], &action, nullptr);
    }
  }
  /// Removes the temporary file unless it was renamed into place.
  ~TemporaryFileCleanup() {
    remove();
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i)
      sigaction(kCleanupSignals[i], &saved_[i], nullptr);
  }
  TemporaryFileCleanup(const TemporaryFileCleanup&) = delete;
  TemporaryFileCleanup& operator=(const TemporaryFileCleanup&) = delete;

  /// Creates the file at path (which must not exist) and, with no signal let in between, makes
  /// it the one to remove. Returns the descriptor, or -1 with errno set.
  int create(const std::string& path) {
    if (path.size() > PATH_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const Blocked blocked;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
    return fd;
  }
  /// Renames the file to target; from then on nothing is removed.
  bool rename_to(const std::string& target) {
    const Blocked blocked;
    const bool renamed = ::rename(g_temporary_path, target.c_str()) == 0;
    if (renamed) g_temporary_path[0] = '\0';
    return renamed;
  }

 private:
  void remove() {
    const Blocked blocked;
    if (g_temporary_path[0] != '\0') ::unlink(g_temporary_path);
    g_temporary_path[0] = '\0';
  }

  // Holds the cleanup signals off while it lives, keeping errno as the guarded call left it.
  class Blocked {
   public:
    Blocked() {
      sigset_t set;
      sigemptyset(&set);
      for (const int s : kCleanupSignals)
        sigaddset(&set, s);
      sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~Blocked() {
      const int saved_errno = errno;
      sigprocmask(SIG_SETMASK, &old_, nullptr);
      errno = saved_errno;
    }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

   private:
    sigset_t old_;
  };

  struct sigaction saved_[std::size(kCleanupSignals)]{};
};

}  // namespace

std::optional<std::string> write_file_atomically(const std::string& requested,
                                                 std::span<const std::uint8_t> bytes) {
  // A symbolic link stays a link: the file it names is the one written, made if it is missing.
  std::string link_error;
  const auto followed = follow_links(requested, link_error);
  if (!followed) return link_error;
  std::string path = *followed;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "it is a directory";
  if (exists && !S_ISREG(st.st_mode)) return write_in_place(path, bytes);
  const std::string stem =
      directory_of(path) + "/." + base_name(path) + ".tmp-" + std::to_string(::getpid()) + "-";
  TemporaryFileCleanup temporary;
  int raw = -1;
  for (int attempt = 0; raw < 0; ++attempt) {
    raw = temporary.create(stem + std::to_string(attempt));
    if (raw < 0 && (errno != EEXIST || attempt == kMaxTemporaryAttempts)) {
      return "cannot create a temporary file beside it: " + std::string(std::strerror(errno));
    }
  }
  Descriptor fd(raw);
  // The temporary file goes when `temporary` does, unless it was renamed into place.
  const auto fail = [](const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
  };
  // A file that is replaced keeps its permissions, so an executable document stays executable.
  if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) return fail("writing failed");
  if (!write_all(fd.get(), bytes)) return fail("writing failed");
  if (::fsync(fd.get()) != 0) return fail("writing failed");
  if (!fd.close()) return fail("writing failed");
  if (!temporary.rename_to(path)) return fail("cannot put the new file in place");
  return std::nullopt;
}

std::optional<std::string> write_output(const std::string& path,
                                        std::span<const std::uint8_t> bytes, std::ostream& out) {
  if (path != "-") return write_file_atomically(path, bytes);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) return "writing to standard output failed";
  return std::nullopt;
}

bool write_output_or_report(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::ostream& out, std::ostream& err) {
  const auto problem = write_output(path, bytes, out);
  if (problem) {
    err << (path == "-" ? std::string(kStdoutName) : path) << ": error: cannot write: " << *problem
        << "\n";
  }
  return !problem;
}

namespace {

// The regular file that a name stands for, "-" meaning the descriptor given. Nothing for a
// terminal, a pipe or a device: writing one of those replaces no content that is being read.
std::optional<std::pair<dev_t, ino_t>> regular_file(const std::string& path, int standard_fd) {
  struct stat st {};
  const int got = path == "-" ? ::fstat(standard_fd, &st) : ::stat(path.c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

bool same_file(const std::string& input, const std::string& output) {
  const auto in = regular_file(input, STDIN_FILENO);
  return in && in == regular_file(output, STDOUT_FILENO);
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace selfview::cli
