#include "cli/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "cli/command.h"
#include "posix/ending.h"
#include "posix/longest_wait.h"
#include "posix/quoted_name.h"

namespace selfview::cli {
namespace {

constexpr std::size_t kChunk = 1 << 16;
/// How many symbolic links an output name may pass through, as the kernel allows in a path.
constexpr int kMaxLinkHops = 40;
/// How many temporary names are tried before giving up, when stale ones stand in the way.
constexpr int kMaxTemporaryAttempts = 100;
/// The room that ".tmp-PID-N" and the leading dot take in a temporary name, at the most.
constexpr std::size_t kTemporarySuffixRoom = 24;

std::string too_large() {
  return "it is larger than " + std::to_string(kMaxInputSize >> 20) +
         " MiB, far more than a packaged document can hold";
}

std::string why(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Owns a descriptor and closes it when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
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

// Waits until fd is ready for events; false with errno ETIMEDOUT after kLongestWait.
bool wait_until_ready(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    const int n =
        ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kLongestWait).count()));
    if (n > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ETIMEDOUT;
    return false;
  }
}

}  // namespace

Input read_input(const std::string& path, Source& in) {
  Input input;
  if (path == "-") {
    std::vector<char> chunk(kChunk);
    while (input.bytes.size() <= kMaxInputSize) {
      const std::optional<std::size_t> got = in.read(chunk);
      if (!got) return {{}, "reading standard input failed"};
      if (*got == 0) return input;
      input.bytes.insert(input.bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(*got));
    }
    return {{}, too_large()};
  }
  // Opened without waiting, as a named pipe with no writer would hold the open for ever.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return {{}, std::strerror(errno)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {{}, std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) return {{}, "it is a directory"};
  if (S_ISFIFO(st.st_mode) && !wait_until_ready(fd.get(), POLLIN)) {
    if (errno != ETIMEDOUT) return {{}, std::strerror(errno)};
    return {{},
            "it is a pipe that no process wrote to for " + std::to_string(kLongestWait.count()) +
                " seconds"};
  }
  // Once a writer is there, it is read at its own pace.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return {{}, std::strerror(errno)};
  // Read straight into the bytes: a regular file at once, room made for its length and a byte
  // more to meet its end; a pipe, or a file that grows meanwhile, a chunk at a time.
  input.bytes.reserve(S_ISREG(st.st_mode)
                          ? std::min(static_cast<std::size_t>(st.st_size), kMaxInputSize) + 1
                          : kChunk);
  while (input.bytes.size() <= kMaxInputSize) {
    const std::size_t have = input.bytes.size();
    const std::size_t room = have < input.bytes.capacity() ? input.bytes.capacity() - have : kChunk;
    input.bytes.resize(have + room);
    const ssize_t got = ::read(fd.get(), input.bytes.data() + have, room);
    const int failure = errno;
    input.bytes.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && failure == EINTR) continue;
    if (got < 0) return {{}, std::strerror(failure)};
    if (got == 0) return input;
  }
  return {{}, too_large()};
}

namespace {

// Writes all bytes to fd, waiting at most kLongestWait at a time for one opened without
// blocking. Nothing when all went; else "wrote N of M bytes: WHY".
std::optional<std::string> write_all(int fd, std::span<const std::uint8_t> bytes) {
  const ending::Writing writing;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLOUT))
      continue;
    const std::string reason = put == 0 ? std::string("nothing more was taken")
                               : errno == ETIMEDOUT
                                   ? "its reader took nothing more for " +
                                         std::to_string(kLongestWait.count()) + " seconds"
                                   : std::string(std::strerror(errno));
    return "wrote " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
           " bytes: " + reason;
  }
  return std::nullopt;
}

// Where an output lands: the directory it is in, opened, and its name there (never a link).
struct Target {
  Descriptor directory;
  std::string name;
};

// Whether the system would follow a link of this owner in this directory for this user: not
// in a sticky folder that every user may write to, unless the link is this user's or the
// folder owner's own (the rule of the kernel's fs.protected_symlinks).
bool may_follow(const struct stat& link, const struct stat& directory) {
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// Opens the directory of path, relative to another directory (AT_FDCWD for the current one).
std::optional<Descriptor> open_directory(int at, const std::string& path, std::string& error) {
  Descriptor fd(::openat(at, directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = why("cannot open the folder it is in");
    return std::nullopt;
  }
  return fd;
}

// The target that a write to path replaces: path itself, or the file that a symbolic link (or a
// chain of them) names, whether that file exists yet or not. Nothing, with a reason, for a link
// that the system would not follow, or a chain that loops or is too long to follow.
std::optional<Target> resolve(const std::string& path, std::string& error) {
  auto directory = open_directory(AT_FDCWD, path, error);
  if (!directory) return std::nullopt;
  Target target{std::move(*directory), base_name(path)};
  if (target.name.empty()) target.name = ".";
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat link {};
    if (::fstatat(target.directory.get(), target.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode)) {
      return target;
    }
    struct stat folder {};
    if (::fstat(target.directory.get(), &folder) != 0) {
      error = why("cannot examine the folder it is in");
      return std::nullopt;
    }
    if (!may_follow(link, folder)) {
      error = "it is a symbolic link that another user (uid " + std::to_string(link.st_uid) +
              ") made in a folder that every user may write to, and the system follows such a "
              "link for its owner and the folder's owner only; remove it, or choose another name";
      return std::nullopt;
    }
    std::string points(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX), '\0');
    const ssize_t got =
        ::readlinkat(target.directory.get(), target.name.c_str(), points.data(), points.size());
    if (got < 0) {
      error = why("cannot read the symbolic link");
      return std::nullopt;
    }
    points.resize(static_cast<std::size_t>(got));
    auto next = open_directory(target.directory.get(), points, error);
    if (!next) return std::nullopt;
    target = {std::move(*next), base_name(points)};
    if (target.name.empty()) target.name = ".";
  }
  error = "it is a symbolic link that loops (or a chain of more than " +
          std::to_string(kMaxLinkHops) + " links); point it at a file";
  return std::nullopt;
}

// The temporary name for a file called name: ".NAME.tmp-PID-N", NAME cut (at a character's
// start) so that the whole fits in the longest name the directory takes.
std::string temporary_stem(const Target& target) {
  const long longest = ::fpathconf(target.directory.get(), _PC_NAME_MAX);
  const std::size_t room =
      (longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX}) -
      kTemporarySuffixRoom;
  std::size_t keep = std::min(target.name.size(), room);
  while (keep > 0 && keep < target.name.size() &&
         (static_cast<unsigned char>(target.name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + target.name.substr(0, keep) + ".tmp-" + std::to_string(::getpid()) + "-";
}

// One file of a set on its way: written to a temporary file beside its target, which a signal
// that ends the program removes, and which is renamed over the target only when told. A device
// or pipe is written directly instead and has nothing to rename.
class StagedFile {
 public:
  explicit StagedFile(Target target) : target_(std::move(target)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  /// Removes the temporary file unless it was renamed into place.
  ~StagedFile() {
    const ending::Blocked blocked;
    remove(this);
    undo_.reset();
  }

  /// Writes the bytes: to the temporary file, or to the device. Nothing, or why it failed.
  std::optional<std::string> write(std::span<const std::uint8_t> bytes) {
    struct stat st {};
    const int dir = target_.directory.get();
    const bool exists = ::fstatat(dir, target_.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(st.st_mode)) return "it is a directory";
    if (exists && !S_ISREG(st.st_mode)) return write_in_place(bytes);
    Descriptor fd(create_temporary());
    if (fd.get() < 0) return why("cannot create a temporary file beside it");
    // A file that is replaced keeps its permissions, so an executable document stays executable.
    if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) return why("writing failed");
    if (auto problem = write_all(fd.get(), bytes)) return problem;
    if (::fsync(fd.get()) != 0 || !fd.close()) return why("writing failed");
    return std::nullopt;
  }

  /// Renames the temporary file over the target; from then on nothing is removed.
  std::optional<std::string> put_in_place() {
    if (temporary_[0] == '\0') return std::nullopt;  // a device, written already
    const ending::Blocked blocked;
    const int dir = target_.directory.get();
    if (::renameat(dir, temporary_, dir, target_.name.c_str()) != 0)
      return why("cannot put the new file in place");
    temporary_[0] = '\0';
    return std::nullopt;
  }

 private:
  // A device, pipe or socket is written as it stands: renaming a file over it would replace the
  // device itself (as root, /dev/null would become a plain file), and there is no old content
  // to keep. A pipe that no process reads would hold the open for ever, so it is opened without
  // waiting (which fails at once there).
  std::optional<std::string> write_in_place(std::span<const std::uint8_t> bytes) {
    Descriptor fd(::openat(target_.directory.get(), target_.name.c_str(),
                           O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0 && errno == ENXIO) return "cannot open it: no process reads from it";
    if (fd.get() < 0) return why("cannot open it");
    if (auto problem = write_all(fd.get(), bytes)) return problem;
    if (!fd.close()) return why("writing failed");
    return std::nullopt;
  }

  // Creates a new temporary file and, with no signal let in between, makes it the one to
  // remove. Returns the descriptor, or -1 with errno set.
  int create_temporary() {
    const std::string stem = temporary_stem(target_);
    for (int attempt = 0; attempt <= kMaxTemporaryAttempts; ++attempt) {
      const std::string name = stem + std::to_string(attempt);
      const ending::Blocked blocked;
      const int fd = ::openat(target_.directory.get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        std::memcpy(temporary_, name.c_str(), name.size() + 1);
        undo_.emplace(remove, this);
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    return -1;
  }

  // The undo step: async-signal-safe, it reads only the directory and the name.
  static void remove(const void* context) {
    const auto* self = static_cast<const StagedFile*>(context);
    if (self->temporary_[0] != '\0') ::unlinkat(self->target_.directory.get(), self->temporary_, 0);
  }

  Target target_;
  char temporary_[NAME_MAX + 1] = {};
  std::optional<ending::Undo> undo_;
};

}  // namespace

std::optional<WriteFailure> write_files_atomically(std::span<const FileToWrite> files) {
  std::vector<std::unique_ptr<StagedFile>> staged;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string error;
    auto target = resolve(files[i].path, error);
    if (!target) return WriteFailure{i, error};
    staged.push_back(std::make_unique<StagedFile>(std::move(*target)));
    if (auto problem = staged.back()->write(files[i].bytes)) return WriteFailure{i, *problem};
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (auto problem = staged[i]->put_in_place()) return WriteFailure{i, *problem};
  }
  return std::nullopt;
}

std::optional<std::string> write_file_atomically(const std::string& path,
                                                 std::span<const std::uint8_t> bytes) {
  const FileToWrite file{path, bytes};
  auto failure = write_files_atomically({&file, 1});
  if (!failure) return std::nullopt;
  return std::move(failure->why);
}

std::optional<std::string> write_output(const std::string& path,
                                        std::span<const std::uint8_t> bytes, Output& out) {
  if (path != "-") return write_file_atomically(path, bytes);
  out.write(bytes);
  if (!out.flush()) return "writing to standard output failed";
  return std::nullopt;
}

bool write_output_or_report(const std::string& path, std::span<const std::uint8_t> bytes,
                            Output& out, Output& err) {
  const auto problem = write_output(path, bytes, out);
  if (problem)
    err << shown_name(path, kStdoutName) << ": error: cannot write: " << *problem << "\n";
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

std::size_t extension_start(const std::string& path) {
  const std::size_t base = path.size() - base_name(path).size();
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && dot > base ? dot : path.size();
}

std::string with_extension(const std::string& path, std::string_view extension) {
  return path.substr(0, extension_start(path)) + std::string(extension);
}

std::string shown_name(const std::string& path, std::string_view stream) {
  return path == "-" ? std::string(stream) : quoted_name(path);
}

}  // namespace selfview::cli
