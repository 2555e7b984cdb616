#include "posix/ending.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace selfview::ending {
namespace {

// The signals whose default is to end the process, sent by someone else or by the kernel for a
// limit or a pipe: these can wait for a moment in which the program is ready for them.
constexpr int kAsynchronous[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// The signals of a fault in the program itself: it cannot go on, so they act at once.
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

/// How many undo steps can be pending at once: a terminal and a set of output parts. pack
/// --split of the largest text (16 MiB) in lines that each fill half a part makes over 500 parts,
/// each a temporary file until all are written.
constexpr int kMaxSteps = 1024;
/// The exit status of a process that a signal ended, as a shell reports it: 128 + the number.
constexpr int kSignalExitBase = 128;

struct Step {
  UndoStep step;
  const void* context;
};

// What a signal handler shares with the program: the steps (changed only while the
// asynchronous signals are blocked) and a few flags.
Step g_steps[kMaxSteps];
volatile std::sig_atomic_t g_step_count = 0;
volatile std::sig_atomic_t g_undoing = 0;
volatile std::sig_atomic_t g_writing = 0;
volatile std::sig_atomic_t g_deferred = 0;
volatile std::sig_atomic_t g_recorded = 0;

bool is_crash(int signal_number) {
  for (const int s : kCrashes)
    if (s == signal_number) return true;
  return false;
}

void add_asynchronous(sigset_t& set) {
  for (const int s : kAsynchronous)
    sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    sigaddset(&set, s);
}

// Runs every pending step, newest first, once however many signals come.
void run_steps() {
  if (g_undoing != 0) return;
  g_undoing = 1;
  for (int i = g_step_count - 1; i >= 0; --i) {
    if (g_steps[i].step != nullptr) g_steps[i].step(g_steps[i].context);
  }
}

// Gives the signal its default action and sends it again. Inside the handler the signal is
// blocked, so it acts as soon as the handler returns; for a fault, the faulting instruction
// runs again and faults under the default action.
void default_and_raise(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  // The kernel sends these to the writer itself; one sent by another process still ends it.
  const bool limit = (signal_number == SIGPIPE || signal_number == SIGXFSZ) && info != nullptr &&
                     info->si_pid == getpid();
  if (limit && g_writing != 0) {
    errno = saved_errno;  // the write fails with EPIPE or EFBIG instead
    return;
  }
  if (g_deferred != 0 && !is_crash(signal_number)) {
    if (g_recorded == 0) g_recorded = signal_number;
    errno = saved_errno;
    return;
  }
  run_steps();
  default_and_raise(signal_number);
  errno = saved_errno;
}

// Whether an Undo, a Writing or a Deferred lives. Read with the asynchronous signals blocked.
bool guarded() {
  return g_step_count > 0 || g_writing > 0 || g_deferred > 0;
}

// Installs the handler on every ending signal at its default action, and leaves every other
// one as it found it. Each signal is taken and its old action read in one call, and one that
// was not at its default is given its action back at once: every signal is held off meanwhile
// (the caller blocks the asynchronous ones, this the crashes), so one that comes in between
// waits, and is then ignored or goes to its own handler as if it had never been taken.
// Looked at again whenever a guard begins while none lives, for a signal given its default back
// since; a guard begun while another lives finds the handler in place.
void install() {
  if (guarded()) return;
  struct sigaction action {};
  action.sa_sigaction = on_ending_signal;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);  // one handler at a time
  sigset_t crashes;
  sigemptyset(&crashes);
  for (const int s : kCrashes)
    sigaddset(&crashes, s);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &crashes, &old);
  const auto take = [&](int s) {
    struct sigaction found {};
    if (sigaction(s, &action, &found) != 0) return;
    const bool ours = (found.sa_flags & SA_SIGINFO) != 0 && found.sa_sigaction == on_ending_signal;
    const bool by_default = (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_DFL;
    if (!ours && !by_default) sigaction(s, &found, nullptr);
  };
  for (const int s : kAsynchronous)
    take(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    take(s);
  for (const int s : kCrashes)
    take(s);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  add_asynchronous(set);
  return set;
}

Blocked::Blocked() {
  const sigset_t set = ending_signals();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

Blocked::~Blocked() {
  const int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &old_, nullptr);
  errno = saved_errno;
}

Undo::Undo(UndoStep step, const void* context) {
  const Blocked blocked;
  install();
  if (g_step_count == kMaxSteps) throw std::length_error("too many undo steps at once");
  slot_ = g_step_count;
  g_steps[slot_] = {step, context};
  g_step_count = slot_ + 1;
}

Undo::~Undo() {
  const Blocked blocked;
  g_steps[slot_] = {nullptr, nullptr};
  while (g_step_count > 0 && g_steps[g_step_count - 1].step == nullptr)
    g_step_count = g_step_count - 1;
}

Writing::Writing() {
  const Blocked blocked;
  install();
  g_writing = g_writing + 1;
}

Writing::~Writing() {
  const Blocked blocked;
  g_writing = g_writing - 1;
}

Deferred::Deferred() {
  const Blocked blocked;
  install();
  g_recorded = 0;
  g_deferred = g_deferred + 1;
}

Deferred::~Deferred() {
  const Blocked blocked;
  g_deferred = g_deferred - 1;
}

int signal_recorded() {
  return g_recorded;
}

void end_by(int signal_number) {
  {
    const Blocked blocked;
    run_steps();
  }
  default_and_raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal cannot fail to end the program once its default action is in force; this is for
  // one that the caller got wrong.
  _exit(kSignalExitBase + signal_number);
}

}  // namespace selfview::ending
