#include "cli/file_io.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "posix/temporary_folder.h"

// The test program stands in for the C library's fsync and renameat: each is recorded, with the
// paths it concerns, while a test listens, and then done by the library's own. So a test can see
// that a new file reaches the disk before it is renamed into place, which no other effect shows.
namespace {

std::vector<std::string>* g_file_calls = nullptr;

std::string path_of(int fd) {
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  return n < 0 ? "fd " + std::to_string(fd) : std::string(path, static_cast<std::size_t>(n));
}

template <typename Function>
Function* next_definition(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto* const real = next_definition<int(int)>("fsync");
  if (g_file_calls) g_file_calls->push_back("fsync " + path_of(fd));
  return real(fd);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
  static auto* const real = next_definition<int(int, const char*, int, const char*)>("renameat");
  if (g_file_calls) {
    g_file_calls->push_back("rename " + path_of(from_dir) + "/" + from + " " + path_of(to_dir) +
                            "/" + to);
  }
  return real(from_dir, from, to_dir, to);
}

namespace selfview::cli {
namespace {

TEST(WriteFileAtomically, FlushesTheNewFileToDiskBeforeItIsRenamedIntoPlace) {
  const testing::TemporaryFolder dir("selfview-file-io");
  const std::string target = (dir / "out.EXE").string();
  const std::string temporary =
      (dir / (".out.EXE.tmp-" + std::to_string(::getpid()) + "-0")).string();
  std::vector<std::string> calls;
  g_file_calls = &calls;
  const auto error = write_file_atomically(target, std::vector<std::uint8_t>{'M', 'Z'});
  g_file_calls = nullptr;
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"fsync " + temporary, "rename " + temporary + " " + target}));
}

}  // namespace
}  // namespace selfview::cli
