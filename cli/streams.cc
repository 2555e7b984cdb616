#include "cli/streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace selfview::cli {

void DescriptorOutput::write(std::string_view bytes) {
  if (failure_) return;
  if (held_.size() + bytes.size() <= buffer_size_) {
    held_ += bytes;
    return;
  }
  // Sent in order: what is held, then the new bytes, held in turn when they are few.
  send(held_);
  held_.clear();
  if (bytes.size() < buffer_size_)
    held_ = bytes;
  else
    send(bytes);
}

bool DescriptorOutput::flush() {
  send(held_);
  held_.clear();
  return !failure_;
}

void DescriptorOutput::send(std::string_view bytes) {
  while (!bytes.empty() && !failure_) {
    const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      // (A descriptor that takes nothing without an error would otherwise be tried for ever.)
      failure_ = sent < 0 ? std::strerror(errno) : "no byte was taken";
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::optional<std::size_t> DescriptorSource::read(std::span<char> into) {
  for (;;) {
    const ssize_t got = ::read(fd_, into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

std::optional<std::size_t> StringSource::read(std::span<char> into) {
  const std::size_t n = std::min(into.size(), text_.size() - at_);
  std::copy_n(text_.data() + at_, n, into.data());
  at_ += n;
  return n;
}

}  // namespace selfview::cli
