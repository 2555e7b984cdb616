#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

namespace selfview::cli {
namespace {

constexpr std::size_t kChunk = 1 << 16;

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
// keep.
std::optional<std::string> write_in_place(const std::string& path,
                                          std::span<const std::uint8_t> bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return "cannot open it: " + std::string(std::strerror(errno));
  if (!write_all(fd.get(), bytes) || !fd.close()) {
    return "writing failed: " + std::string(std::strerror(errno));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::string& requested,
                                                 std::span<const std::uint8_t> bytes) {
  // A symbolic link stays a link: the file it points to is the one replaced.
  std::string path = requested;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "it is a directory";
  if (exists && !S_ISREG(st.st_mode)) return write_in_place(path, bytes);
  if (exists) {
    if (char* real = ::realpath(requested.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  const std::string stem =
      directory_of(path) + "/." + base_name(path) + ".tmp-" + std::to_string(::getpid()) + "-";
  std::string temp;
  int raw = -1;
  for (int attempt = 0; raw < 0; ++attempt) {
    temp = stem + std::to_string(attempt);
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && (errno != EEXIST || attempt == 100)) {
      return "cannot create a temporary file beside it: " + std::string(std::strerror(errno));
    }
  }
  Descriptor fd(raw);
  const auto fail = [&](const char* what) {
    std::string message = std::string(what) + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return message;
  };
  // A file that is replaced keeps its permissions, so an executable document stays executable.
  if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) return fail("writing failed");
  if (!write_all(fd.get(), bytes)) return fail("writing failed");
  if (::fsync(fd.get()) != 0) return fail("writing failed");
  if (!fd.close()) return fail("writing failed");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot put the new file in place");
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

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace selfview::cli
