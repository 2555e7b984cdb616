// Measures a full-screen program on a terminal of its own (a pseudo-terminal of 80 x 25): how
// soon its first frame is out, and how many bytes it writes for the first frame and for each
// key. Run by cli/view_measure.sh, never by the tests.
//
//   selfview_view_measure document
//       writes the benchmark document (about 55 KB of text with markup) to standard output
//   selfview_view_measure first-frame MARKER PROGRAM [ARGS...]
//       starts the program and ends it as soon as its output holds MARKER, the end of its first
//       frame; under hyperfine this times process start to first frame
//   selfview_view_measure bytes MARKER DOWN PGDN QUIT PROGRAM [ARGS...]
//       prints the bytes of the first frame, then of 20 presses of DOWN and 10 of PGDN, each
//       counted once the output has been quiet for a while; QUIT ends the program. The keys are
//       written in C escapes: "\e[B".

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_document.h"

namespace {

constexpr int kQuietMilliseconds = 150;
constexpr int kDownPresses = 20;
constexpr int kPageDownPresses = 10;

struct Child {
  int fd = -1;
  pid_t pid = -1;
};

// Starts argv on a new 80 x 25 pseudo-terminal.
Child start(char** argv) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(2);
  }
  if (child.pid == 0) {
    execvp(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  return child;
}

// Reads what the child writes until `until` holds of all read so far, or until the output has
// been quiet for quiet_ms (when quiet_ms > 0). Returns the bytes read.
std::string read_output(const Child& child, const std::string& marker, int quiet_ms) {
  std::string out;
  for (;;) {
    pollfd p{child.fd, POLLIN, 0};
    const int ready = poll(&p, 1, quiet_ms > 0 ? quiet_ms : 10'000);
    if (ready <= 0) return out;
    char buffer[65536];
    const ssize_t n = read(child.fd, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    if (!marker.empty() && out.find(marker) != std::string::npos) return out;
  }
}

std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (s[0] == '\\' && s[1] == 'e') {
      out += '\x1b';
      ++s;
    } else {
      out += *s;
    }
  }
  return out;
}

void send(const Child& child, const std::string& keys) {
  if (write(child.fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::perror("write");
  }
}

void finish(const Child& child) {
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  close(child.fd);
}

void report(const char* what, std::vector<std::size_t> counts) {
  std::sort(counts.begin(), counts.end());
  std::size_t total = 0;
  for (const std::size_t c : counts)
    total += c;
  std::printf("%-12s min %6zu  median %6zu  max %6zu  mean %8.1f bytes (%zu presses)\n", what,
              counts.front(), counts[counts.size() / 2], counts.back(),
              static_cast<double>(total) / static_cast<double>(counts.size()), counts.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "document" && argc == 2) {
    std::cout << selfview::bench::bench_document();
    return 0;
  }
  if (mode == "first-frame" && argc >= 4) {
    const Child child = start(argv + 3);
    const std::string out = read_output(child, argv[2], 0);
    finish(child);
    return out.find(argv[2]) == std::string::npos ? 1 : 0;
  }
  if (mode == "bytes" && argc >= 7) {
    const Child child = start(argv + 6);
    std::string frame = read_output(child, argv[2], 0);
    frame += read_output(child, "", kQuietMilliseconds);
    std::printf("%-12s %6zu bytes\n", "first frame", frame.size());
    std::vector<std::size_t> downs;
    for (int i = 0; i < kDownPresses; ++i) {
      send(child, unescape(argv[3]));
      downs.push_back(read_output(child, "", kQuietMilliseconds).size());
    }
    report("Down", downs);
    std::vector<std::size_t> pages;
    for (int i = 0; i < kPageDownPresses; ++i) {
      send(child, unescape(argv[4]));
      pages.push_back(read_output(child, "", kQuietMilliseconds).size());
    }
    report("PgDn", pages);
    send(child, unescape(argv[5]));
    read_output(child, "", kQuietMilliseconds);
    finish(child);
    return 0;
  }
  std::fprintf(stderr,
               "usage: selfview_view_measure document\n"
               "       selfview_view_measure first-frame MARKER PROGRAM [ARGS...]\n"
               "       selfview_view_measure bytes MARKER DOWN PGDN QUIT PROGRAM [ARGS...]\n");
  return 2;
}
