#include "posix/ending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace selfview::ending {
namespace {

// An undo step that removes the file it is given.
void remove_file(const void* path) {
  ::unlink(static_cast<const char*>(path));
}

// Runs body in a child with the signals at their defaults, as a test runner may have set them
// otherwise, and returns the child's wait status.
template <typename Body>
int in_child(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int s : {SIGPIPE, SIGXFSZ, SIGQUIT, SIGUSR1, SIGALRM, SIGTERM})
      std::signal(s, SIG_DFL);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(Ending, EveryEndingSignalRunsTheUndoStepsAndThenEndsTheProgramByItself) {
  const std::string marker = testing::TempDir() + "selfview-ending-" + std::to_string(::getpid());
  for (const int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ, SIGVTALRM,
        SIGPROF, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal_number));
    ::close(::open(marker.c_str(), O_WRONLY | O_CREAT, 0600));
    const int status = in_child([&] {
      // No core file for the crashes: the test wants only the ending.
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      const Undo undo(remove_file, marker.c_str());
      ::raise(signal_number);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "the undo step did not run";
  }
}

// Whoever handles or ignores a signal before the undo steps are set keeps it; a signal given its
// default back once no guard lives is taken again by the next.
TEST(Ending, ASignalIgnoredOrHandledElsewhereIsLeftAsItWas) {
  const std::string marker = testing::TempDir() + "selfview-left-" + std::to_string(::getpid());
  ::close(::open(marker.c_str(), O_WRONLY | O_CREAT, 0600));
  const int status = in_child([&] {
    static volatile std::sig_atomic_t handled = 0;
    struct sigaction own {};
    own.sa_handler = [](int signal_number) { handled = signal_number; };
    sigemptyset(&own.sa_mask);
    const int ignored[] = {SIGUSR1, SIGQUIT, SIGRTMIN + 1, SIGBUS};
    const int elsewhere[] = {SIGUSR2, SIGALRM, SIGRTMAX, SIGSEGV};
    for (const int s : ignored)
      std::signal(s, SIG_IGN);
    for (const int s : elsewhere)
      sigaction(s, &own, nullptr);
    {
      const Undo undo(remove_file, marker.c_str());
      const Writing writing;  // a second guard, which finds everything in place
      for (const int s : ignored) {
        ::raise(s);
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        if (now.sa_handler != SIG_IGN) ::_exit(10);
      }
      for (const int s : elsewhere) {
        handled = 0;
        ::raise(s);
        if (handled != s) ::_exit(11);
      }
    }
    std::signal(SIGRTMIN + 1, SIG_DFL);
    const Undo undo(remove_file, marker.c_str());
    ::raise(SIGRTMIN + 1);
    ::_exit(12);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGRTMIN + 1);
  EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "the undo step did not run";
  ::unlink(marker.c_str());
}

TEST(Ending, WhileWritingAFullPipeAndTheFileSizeLimitFailTheWriteInstead) {
  const std::string big = testing::TempDir() + "selfview-limit-" + std::to_string(::getpid());
  const int status = in_child([&] {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(10);
    ::close(ends[0]);
    const Writing writing;
    if (::write(ends[1], "x", 1) != -1 || errno != EPIPE) ::_exit(11);
    const rlimit small{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::write(fd, "0123456789", 10) != 8) ::_exit(12);
    if (::write(fd, "x", 1) != -1 || errno != EFBIG) ::_exit(13);
  });
  ::unlink(big.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Ending, DeferredRecordsTheSignalUntilTheCallerEndsByIt) {
  const int status = in_child([] {
    const Deferred deferred;
    ::raise(SIGTERM);
    if (signal_recorded() != SIGTERM) ::_exit(10);
    end_by(signal_recorded());
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace selfview::ending
