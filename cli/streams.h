// The standard input, output and error of a command: the process's descriptors, or strings in
// the tests. Commands write only text as it stands (strings, characters, integers in decimal),
// so these need no formatting state; unlike the C++ streams, making one builds no locale, which
// was most of the memory and much of the time of a viewer's start.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace selfview::cli {

/// An integer that is written as a number: not bool, and no character type, which goes out as
/// the character (through operator<<(char)) as a C++ stream writes it.
template <typename T>
concept Number =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, signed char> && !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

/// Where a command's text or bytes go.
class Output {
 public:
  virtual ~Output() = default;

  /// Appends the bytes; a failure shows in flush().
  virtual void write(std::string_view bytes) = 0;
  /// Sends on whatever is held back. True when every byte written so far went; a failure
  /// stays, and what is written after it is dropped, as a C++ stream's bad state does.
  virtual bool flush() = 0;
  /// Why the first write that failed failed (strerror's sentence), or nothing.
  virtual std::optional<std::string> failure() const = 0;

  void write(std::span<const std::uint8_t> bytes) {
    write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  Output& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  Output& operator<<(char c) {
    write(std::string_view(&c, 1));
    return *this;
  }
  Output& operator<<(const char* text) { return *this << std::string_view(text); }
  /// A bool has no one way to be written: say which words.
  Output& operator<<(bool) = delete;
  /// An integer in decimal, as std::to_string writes it.
  template <Number Integer>
  Output& operator<<(Integer n) {
    return *this << std::string_view(std::to_string(n));
  }
};

/// Writes to a file descriptor: held back in a buffer of buffer_size bytes and sent when it
/// fills and at flush(), or, with buffer_size 0, sent at once (standard error, whose messages
/// must be seen even when the program then ends). A write interrupted by a signal goes on.
class DescriptorOutput final : public Output {
 public:
  DescriptorOutput(int fd, std::size_t buffer_size) : fd_(fd), buffer_size_(buffer_size) {}
  ~DescriptorOutput() override { flush(); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  using Output::write;
  void write(std::string_view bytes) override;
  bool flush() override;
  std::optional<std::string> failure() const override { return failure_; }

 private:
  void send(std::string_view bytes);

  int fd_;
  std::size_t buffer_size_;
  std::string held_;
  std::optional<std::string> failure_;
};

/// Keeps everything written, for a test to compare.
class StringOutput final : public Output {
 public:
  using Output::write;
  void write(std::string_view bytes) override { text_ += bytes; }
  bool flush() override { return true; }
  std::optional<std::string> failure() const override { return std::nullopt; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Where a command's standard input comes from.
class Source {
 public:
  virtual ~Source() = default;
  /// Reads at most into.size() bytes into `into`: how many, 0 at the end, or nothing when the
  /// read failed.
  virtual std::optional<std::size_t> read(std::span<char> into) = 0;
};

/// Reads a file descriptor; a read interrupted by a signal goes on.
class DescriptorSource final : public Source {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  std::optional<std::size_t> read(std::span<char> into) override;

 private:
  int fd_;
};

/// Gives the bytes of a string, for the tests.
class StringSource final : public Source {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  std::optional<std::size_t> read(std::span<char> into) override;

 private:
  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace selfview::cli
