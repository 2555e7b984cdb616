// Measures a full-screen program beside another on terminals of their own (pseudo-terminals of
// 80 x 25): the bytes and write() calls of the first frame and of each key, and the time and
// memory to the first frame. Run by cli/view_measure.sh, never by the tests; what it prints are
// rows of a Markdown table.
//
//   selfview_view_measure document [sgr]
//       writes the benchmark document (about 55 KB of text, code page 437, markup on almost
//       every line) to standard output; with sgr, as UTF-8 with LF line ends and every colour
//       code turned into the escape sequence that sets its attribute, for a pager's -R
//   selfview_view_measure bytes LABEL RUN -- RUN
//       the bytes and write() calls of the first frame, and the medians of 20 presses of Down
//       and 10 of PgDn, each counted once the output has been quiet for a while
//   selfview_view_measure instructions LABEL RUN -- RUN
//       the instructions, as callgrind counts them, of the start to the first frame (and the
//       end after it), and those of a Down and of a PgDn: runs under valgrind that press a key
//       10 times, each once the output has been quiet, less the run that presses none
//   selfview_view_measure startup COUNT LABEL RUN -- RUN
//       starts the two in turn, COUNT times each, and reports the medians of the time from
//       process start to the first frame and of the peak memory, and the median of the ratios
//       pair by pair
//   selfview_view_measure race COUNT LABEL PROGRAM [ARGS...] -- PROGRAM [ARGS...]
//       runs the two commands in turn to their end, COUNT times each, their output thrown
//       away, and reports the medians of their times and of the ratios pair by pair
//
// A RUN is MARKER DOWN PGDN QUIT PROGRAM [ARGS...]: MARKER is a text that ends the program's
// first frame, the keys are written in C escapes ("\e[B"), QUIT ends the program.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_document.h"
#include "image/cp437.h"
#include "image/text_bytes.h"
#include "terminal/terminal_colours.h"

namespace {

constexpr int kQuietMilliseconds = 150;
// Under valgrind a frame takes a hundred times as long.
constexpr int kQuietUnderValgrindMilliseconds = 1500;
constexpr int kCountedPresses = 10;
constexpr int kMarkerWaitMilliseconds = 10'000;
constexpr int kDownPresses = 20;
constexpr int kPageDownPresses = 10;
constexpr unsigned short kRows = 25;
constexpr unsigned short kColumns = 80;

struct Run {
  std::string marker;
  std::string down;
  std::string page_down;
  std::string quit;
  std::vector<char*> argv;  // null-terminated
};

struct Child {
  int fd = -1;
  pid_t pid = -1;
};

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

// Parses "MARKER DOWN PGDN QUIT PROGRAM [ARGS...]" up to "--" or the end.
bool parse_run(std::span<char*> args, Run& run) {
  const auto end = std::find_if(args.begin(), args.end(),
                                [](const char* a) { return std::strcmp(a, "--") == 0; });
  if (end - args.begin() < 5) return false;
  run.marker = args[0];
  run.down = unescape(args[1]);
  run.page_down = unescape(args[2]);
  run.quit = unescape(args[3]);
  run.argv.assign(args.begin() + 4, end);
  run.argv.push_back(nullptr);
  return true;
}

// Starts the program on a new 80 x 25 pseudo-terminal.
Child start(const Run& run) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  Child child;
  child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(2);
  }
  if (child.pid == 0) {
    execvp(run.argv[0], run.argv.data());
    std::perror(run.argv[0]);
    _exit(127);
  }
  return child;
}

// Reads what the child writes until all read so far holds marker, or, with no marker, until
// the output has been quiet for `quiet` milliseconds. Returns the bytes read.
std::string read_output(const Child& child, const std::string& marker,
                        int quiet = kQuietMilliseconds) {
  std::string out;
  for (;;) {
    pollfd p{child.fd, POLLIN, 0};
    const int ready = poll(&p, 1, marker.empty() ? quiet : kMarkerWaitMilliseconds);
    if (ready <= 0) return out;
    char buffer[65536];
    const ssize_t n = read(child.fd, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    if (!marker.empty() && out.find(marker) != std::string::npos) return out;
  }
}

// The write() calls the child has made so far, as the kernel counts them.
long writes_of(const Child& child) {
  std::ifstream io("/proc/" + std::to_string(child.pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

void send(const Child& child, const std::string& keys) {
  if (write(child.fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::perror("write");
  }
}

// Ends the child; returns its peak memory in kilobytes.
long finish(const Child& child) {
  kill(child.pid, SIGKILL);
  rusage usage{};
  wait4(child.pid, nullptr, 0, &usage);
  close(child.fd);
  return usage.ru_maxrss;
}

// Lets the child end by itself after its quit key, reading (and dropping) what it writes meanwhile.
void wait_for_end(const Child& child) {
  while (!read_output(child, "", kQuietUnderValgrindMilliseconds).empty()) {
  }
  waitpid(child.pid, nullptr, 0);
  close(child.fd);
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::size_t bytes;
  long writes;
};

struct ByteFigures {
  Figures first_frame;
  Figures down;
  Figures page_down;
};

// Presses key count times; the medians of the bytes and writes that each press gave.
Figures press(const Child& child, const std::string& key, int count) {
  std::vector<std::size_t> bytes;
  std::vector<long> writes;
  for (int i = 0; i < count; ++i) {
    const long before = writes_of(child);
    send(child, key);
    bytes.push_back(read_output(child, "").size());
    writes.push_back(writes_of(child) - before);
  }
  return {median(bytes), median(writes)};
}

ByteFigures measure_bytes(const Run& run) {
  const Child child = start(run);
  std::string frame = read_output(child, run.marker);
  frame += read_output(child, "");
  ByteFigures figures;
  figures.first_frame = {frame.size(), writes_of(child)};
  figures.down = press(child, run.down, kDownPresses);
  figures.page_down = press(child, run.page_down, kPageDownPresses);
  send(child, run.quit);
  read_output(child, "");
  finish(child);
  return figures;
}

// The instructions that callgrind counted in the run whose log is at `log`; -1 where it has none.
long long counted_instructions(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  const std::string label = "Collected : ";
  while (std::getline(in, line)) {
    const std::size_t at = line.find(label);
    if (at != std::string::npos) return std::stoll(line.substr(at + label.size()));
  }
  return -1;
}

// The instructions of the run under callgrind: its start and first frame, `presses` presses of
// `key`, each once the output before it has been quiet, and its end by its quit key.
long long run_counted(const Run& run, const std::string& key, int presses) {
  char log[] = "/tmp/selfview-measure-XXXXXX";
  const int fd = mkstemp(log);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(2);
  }
  close(fd);
  const std::string log_option = std::string("--log-file=") + log;
  Run counted = run;
  std::string valgrind[] = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                            log_option};
  counted.argv.clear();
  for (std::string& word : valgrind)
    counted.argv.push_back(word.data());
  counted.argv.insert(counted.argv.end(), run.argv.begin(), run.argv.end());
  const Child child = start(counted);
  read_output(child, run.marker);
  read_output(child, "", kQuietUnderValgrindMilliseconds);
  for (int i = 0; i < presses; ++i) {
    send(child, key);
    read_output(child, "", kQuietUnderValgrindMilliseconds);
  }
  send(child, run.quit);
  wait_for_end(child);
  const long long count = counted_instructions(log);
  unlink(log);
  if (count < 0) {
    std::fprintf(stderr, "%s: callgrind counted nothing\n", run.argv[0]);
    std::exit(1);
  }
  return count;
}

struct InstructionFigures {
  long long first_frame;  // with the start and the end
  long long down;
  long long page_down;
};

InstructionFigures measure_instructions(const Run& run) {
  const long long none = run_counted(run, "", 0);
  return {none, (run_counted(run, run.down, kCountedPresses) - none) / kCountedPresses,
          (run_counted(run, run.page_down, kCountedPresses) - none) / kCountedPresses};
}

struct Start {
  double milliseconds;
  long peak_kilobytes;
};

// Starts the program and takes the time until its first frame is out.
Start measure_start(const Run& run) {
  timespec begin{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  const Child child = start(run);
  const bool shown = read_output(child, run.marker).find(run.marker) != std::string::npos;
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long peak = finish(child);
  if (!shown) {
    std::fprintf(stderr, "%s: no first frame (\"%s\" never came)\n", run.argv[0],
                 run.marker.c_str());
    std::exit(1);
  }
  return {static_cast<double>(end.tv_sec - begin.tv_sec) * 1e3 +
              static_cast<double>(end.tv_nsec - begin.tv_nsec) / 1e6,
          peak};
}

// Runs argv to its end, its output and its warnings thrown away; returns the milliseconds it
// took.
double time_command(std::vector<char*>& argv) {
  timespec begin{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  return static_cast<double>(end.tv_sec - begin.tv_sec) * 1e3 +
         static_cast<double>(end.tv_nsec - begin.tv_nsec) / 1e6;
}

// The benchmark document as a pager with -R shows it: UTF-8, LF line ends, colour codes as
// escape sequences, literal tildes single, bookmark markers gone.
std::string sgr_document(const std::string& text) {
  namespace tb = selfview::text_bytes;
  std::string out;
  const auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{0};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t b = at(i);
    if (b == tb::kCr) continue;
    if (b == tb::kLf) {
      out += '\n';
    } else if (b == tb::kTilde && at(i + 1) == tb::kTilde) {
      out += '~';
      ++i;
    } else if (b == tb::kTilde && at(i + 1) == tb::kNumberSign && i + 2 < text.size()) {
      i += 2;
    } else if (b == tb::kTilde && tb::hex_digit_value(at(i + 1)) >= 0 &&
               tb::hex_digit_value(at(i + 2)) >= 0) {
      out += selfview::sgr_for_attribute(static_cast<std::uint8_t>(
          tb::hex_digit_value(at(i + 1)) * 16 + tb::hex_digit_value(at(i + 2))));
      i += 2;
    } else {
      out += selfview::cp437::glyph_utf8(b);
    }
  }
  return out;
}

std::string ratio(double a, double b) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

int usage() {
  std::fprintf(stderr,
               "usage: selfview_view_measure document [sgr]\n"
               "       selfview_view_measure bytes LABEL RUN -- RUN\n"
               "       selfview_view_measure instructions LABEL RUN -- RUN\n"
               "       selfview_view_measure startup COUNT LABEL RUN -- RUN\n"
               "       selfview_view_measure race COUNT LABEL PROGRAM [ARGS...] -- PROGRAM "
               "[ARGS...]\n"
               "where RUN is MARKER DOWN PGDN QUIT PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv + 1, static_cast<std::size_t>(argc - 1));
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "document" && args.size() <= 2) {
    const std::string text = selfview::bench::bench_document();
    if (args.size() == 1) {
      std::cout << text;
    } else if (std::strcmp(args[1], "sgr") == 0) {
      std::cout << sgr_document(text);
    } else {
      return usage();
    }
    return 0;
  }
  // The label, then the two runs.
  const auto two_runs = [](std::span<char*> rest, Run& a, Run& b) {
    if (!parse_run(rest, a)) return false;
    const auto separator = std::find_if(rest.begin(), rest.end(),
                                        [](const char* s) { return std::strcmp(s, "--") == 0; });
    return separator != rest.end() &&
           parse_run(rest.subspan(static_cast<std::size_t>(separator - rest.begin()) + 1), b);
  };
  Run a;
  Run b;
  if (mode == "bytes" && args.size() > 2 && two_runs(args.subspan(2), a, b)) {
    const ByteFigures x = measure_bytes(a);
    const ByteFigures y = measure_bytes(b);
    const auto figure = [&](const char* what, std::size_t mine, std::size_t theirs) {
      return std::string(what) + " " + std::to_string(mine) + " (" + b.argv[0] + " " +
             std::to_string(theirs) + ", " +
             ratio(static_cast<double>(mine), static_cast<double>(theirs)) + "×)";
    };
    std::printf(
        "| terminal bytes, %s | %s, %s, %s | write() calls: first frame %ld (%s %ld), Down %ld "
        "(%ld), PgDn %ld (%ld) |\n",
        args[1], figure("first frame", x.first_frame.bytes, y.first_frame.bytes).c_str(),
        figure("Down", x.down.bytes, y.down.bytes).c_str(),
        figure("PgDn", x.page_down.bytes, y.page_down.bytes).c_str(), x.first_frame.writes,
        b.argv[0], y.first_frame.writes, x.down.writes, y.down.writes, x.page_down.writes,
        y.page_down.writes);
    return 0;
  }
  if (mode == "instructions" && args.size() > 2 && two_runs(args.subspan(2), a, b)) {
    const InstructionFigures x = measure_instructions(a);
    const InstructionFigures y = measure_instructions(b);
    const auto figure = [&](const char* what, long long mine, long long theirs) {
      return std::string(what) + " " + std::to_string(mine) + " (" + b.argv[0] + " " +
             std::to_string(theirs) + ", " +
             ratio(static_cast<double>(mine), static_cast<double>(theirs)) + "×)";
    };
    std::printf("| terminal instructions, %s | %s, %s, %s | callgrind |\n", args[1],
                figure("start, first frame and end", x.first_frame, y.first_frame).c_str(),
                figure("Down", x.down, y.down).c_str(),
                figure("PgDn", x.page_down, y.page_down).c_str());
    return 0;
  }
  if (mode == "startup" && args.size() > 3 && two_runs(args.subspan(3), a, b)) {
    const int count = std::atoi(args[1]);
    if (count < 1) return usage();
    std::vector<double> times_a;
    std::vector<double> times_b;
    std::vector<double> ratios;
    std::vector<long> peaks_a;
    std::vector<long> peaks_b;
    for (int i = 0; i < count; ++i) {
      const Start x = measure_start(a);
      const Start y = measure_start(b);
      times_a.push_back(x.milliseconds);
      times_b.push_back(y.milliseconds);
      ratios.push_back(x.milliseconds / y.milliseconds);
      peaks_a.push_back(x.peak_kilobytes);
      peaks_b.push_back(y.peak_kilobytes);
    }
    const auto megabytes = [](long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; };
    std::printf(
        "| start-up to first frame, %s | %.2f ms (less %.2f ms), %s× less, medians of %d "
        "interleaved runs; peak memory %.1f MB (less %.1f MB), %s× less |\n",
        args[2], median(times_a), median(times_b), ratio(median(ratios), 1).c_str(), count,
        megabytes(median(peaks_a)), megabytes(median(peaks_b)),
        ratio(static_cast<double>(median(peaks_a)), static_cast<double>(median(peaks_b))).c_str());
    return 0;
  }
  if (mode == "race" && args.size() > 4) {
    const int count = std::atoi(args[1]);
    const auto separator = std::find_if(args.begin() + 3, args.end(),
                                        [](const char* s) { return std::strcmp(s, "--") == 0; });
    if (count < 1 || separator == args.end() || separator == args.begin() + 3 ||
        separator + 1 == args.end()) {
      return usage();
    }
    std::vector<char*> first(args.begin() + 3, separator);
    std::vector<char*> second(separator + 1, args.end());
    first.push_back(nullptr);
    second.push_back(nullptr);
    std::vector<double> times_a;
    std::vector<double> times_b;
    std::vector<double> ratios;
    for (int i = 0; i < count; ++i) {
      times_a.push_back(time_command(first));
      times_b.push_back(time_command(second));
      ratios.push_back(times_a.back() / times_b.back());
    }
    std::printf("| %s | %.2f ms (%s %.2f ms), %s×, medians of %d interleaved runs |\n", args[2],
                median(times_a), second[0], median(times_b), ratio(median(ratios), 1).c_str(),
                count);
    return 0;
  }
  return usage();
}
