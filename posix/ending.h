// How the program ends when a signal ends it: whatever it did to the world outside it (a
// temporary file made, a terminal taken over) is undone first, in one list that a signal
// handler may run, and then the signal ends the program as it would have.
#pragma once

#include <csignal>

namespace selfview::ending {

/// One step that undoes an effect on the world outside the program. It runs inside a signal
/// handler, so it may call only async-signal-safe functions (unlink, write, tcsetattr) and read
/// only what context points at, which it must not see half changed.
using UndoStep = void (*)(const void* context);

/// While it lives, step(context) runs when a signal ends the program: every signal whose
/// default is to end the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGUSR1,
/// SIGALRM and the rest, and a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). The newest
/// step runs first. A signal that the program was started with ignored stays ignored, and one
/// that some other part already handles (a sanitizer's SIGSEGV) is left to it. The signals are
/// looked at whenever an Undo, a Writing or a Deferred begins while none of them lives: a signal
/// given its default back while one lives is taken again only after all have ended.
class Undo {
 public:
  Undo(UndoStep step, const void* context);
  ~Undo();
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

 private:
  int slot_;
};

/// Holds every asynchronous ending signal off while it lives (a crash still acts at once), so
/// that a change and the undo step that goes with it are made as one.
class Blocked {
 public:
  Blocked();
  ~Blocked();  ///< keeps errno as the guarded code left it
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t old_;
};

/// While it lives, SIGPIPE and SIGXFSZ end nothing: a write to a pipe that no process reads any
/// more fails with EPIPE, and one past the file-size limit with EFBIG, so that the caller can
/// report it and clean up. Meant for the span of a write.
class Writing {
 public:
  Writing();
  ~Writing();
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
};

/// While it lives, an asynchronous ending signal is only recorded (signal_recorded() tells it),
/// for a caller that ends its work in an orderly way when it sees it: the terminal viewer, which
/// must not cut an escape sequence in two. A crash still undoes and ends at once.
class Deferred {
 public:
  Deferred();
  ~Deferred();
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;
};

/// The ending signal that arrived while a Deferred lived, or 0.
int signal_recorded();

/// The asynchronous ending signals, for a wait that must wake when one comes (ppoll's mask).
sigset_t ending_signals();

/// Ends the program by signal_number after running every undo step left: as a deferred signal
/// would have ended it. Does not return.
[[noreturn]] void end_by(int signal_number);

}  // namespace selfview::ending
