// The process's standard streams as the commands write and read them.
#include "cli/streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace selfview::cli {
namespace {

// Everything that can be read from fd until its end.
std::string read_all(int fd) {
  std::string all;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    all.append(chunk, static_cast<std::size_t>(n));
  return all;
}

// Pieces smaller than the buffer, one that fills it exactly and one larger than it, held back
// or sent past it: the reader gets them all, in order.
TEST(Streams, ADescriptorOutputSendsEveryPieceInOrder) {
  constexpr std::size_t kBuffer = 16;
  for (const std::size_t buffer : {kBuffer, std::size_t{0}}) {
    SCOPED_TRACE(buffer);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string expected;
    {
      DescriptorOutput out(ends[1], buffer);
      for (const std::string& piece :
           {std::string("ab"), std::string(kBuffer - 2, 'c'), std::string(kBuffer, 'd'),
            std::string(3 * kBuffer, 'e'), std::string("f"), std::string(kBuffer + 1, 'g')}) {
        out << piece;
        expected += piece;
      }
      out << 'h' << -12 << std::size_t{34} << "\n";
      expected += "h-1234\n";
      EXPECT_TRUE(out.flush());
      EXPECT_EQ(out.failure(), std::nullopt);
    }
    ::close(ends[1]);
    EXPECT_EQ(read_all(ends[0]), expected);
    ::close(ends[0]);
  }
}

// A failed write is kept: flush says so, with why, and what comes after it is dropped.
TEST(Streams, ADescriptorOutputThatFailsSaysWhyAndStaysFailed) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  DescriptorOutput out(full, 0);
  out << "lost";
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.failure(), "No space left on device");
  out << "also lost";
  EXPECT_FALSE(out.flush());
  ::close(full);
}

TEST(Streams, ADescriptorSourceReadsToTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text(100'000, 'x');
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(ends[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  DescriptorSource in(ends[0]);
  std::string got;
  char chunk[1000];
  for (std::optional<std::size_t> n; (n = in.read(chunk)) && *n > 0;)
    got.append(chunk, *n);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(got, text);
  // A descriptor that cannot be read says so.
  EXPECT_EQ(DescriptorSource(-1).read(chunk), std::nullopt);
}

}  // namespace
}  // namespace selfview::cli
