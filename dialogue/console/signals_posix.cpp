// The signals, all in one place: which of them end the program, their handlers, the
// stop and the continue, a change of the terminal's size, and the hold around a step that must
// not be cut in half. A handler only gives the terminal back and lets the signal act, or notes
// what happened for the console to act on.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "dialogue/console/posix.h"
#include "system/platform.h"

namespace console::platform {
namespace {

// Every signal the system has ends the program by default (signal(7)) but these: the ones
// whose default is to ignore it, to stop or to continue, and the two no program can catch.
// Walking the whole set, not a list of the ending ones, takes in the real-time signals and
// those of this system alone (SIGPWR, SIGSTKFLT, SIGSYS...), whatever their number.
constexpr int not_ending[] = {SIGCHLD, SIGURG,  SIGWINCH, SIGCONT, SIGTSTP,
                              SIGTTIN, SIGTTOU, SIGSTOP,  SIGKILL};
// The faults: a step cannot hold those the processor raises, as a fault is met again at once;
// one that another process sends (kill, sigqueue, tgkill) it holds as any other.
constexpr int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

template <std::size_t n>
constexpr bool among(const int (&signals)[n], int signal) {
  for (const int s : signals) {
    if (s == signal) return true;
  }
  return false;
}

// The ending signals held while a step runs, and the stop from the terminal; made as the
// handlers are installed.
sigset_t held_by_a_step;

void (*volatile ending_step)() = nullptr;
volatile sig_atomic_t in_a_step = 0;
volatile sig_atomic_t held_fault = 0;  // a fault sent during the step, for its end to raise
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t continues = 0;  // how many continues have come, for the stop's handler
volatile sig_atomic_t resized = 0;
// A byte in it wakes a wait for input that began just before the signal came, which would
// otherwise wait on: the flag alone is seen only once the wait returns.
int wake[2] = {-1, -1};

void wake_the_wait() {
  if (wake[1] >= 0) (void)!::write(wake[1], "", 1);
}
sigset_t before_holding;

struct sigaction action_of(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}

bool install(int signal, void (*handler)(int)) {
  const struct sigaction action = action_of(handler);
  return sigaction(signal, &action, nullptr) == 0;
}

extern "C" void on_fault_signal(int signal, siginfo_t* info, void*);

// False where the signal has no handler now: one that cannot have one, or one that was ignored
// when the program started (it stays ignored, and nothing waits for it).
bool install_unless_ignored(int signal, void (*handler)(int)) {
  struct sigaction action = action_of(handler);
  if (among(faults, signal)) {
    action.sa_sigaction = on_fault_signal;
    action.sa_flags |= SA_SIGINFO;
  }
  struct sigaction before = {};
  if (sigaction(signal, &action, &before) != 0) return false;
  if (before.sa_handler != SIG_IGN) return true;
  sigaction(signal, &before, nullptr);  // put back at once: a signal caught between is ignored
  return false;
}

// On return the signal is delivered again (a fault is met again), with its default action.
extern "C" void on_ending_signal(int signal) {
  const int saved_errno = errno;
  posix::give_terminal_back();
  if (ending_step != nullptr) ending_step();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  errno = saved_errno;
}

// A fault that a process sent (its code is one of the senders', never above zero) waits for the
// end of a step; the program's own ends it at once, as would one sent outside a step.
extern "C" void on_fault_signal(int signal, siginfo_t* info, void*) {
  if (in_a_step != 0 && info != nullptr && info->si_code <= 0) {
    if (held_fault == 0) held_fault = signal;
    return;
  }
  on_ending_signal(signal);
}

extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  const sig_atomic_t continues_before = continues;
  posix::give_terminal_back();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // The program stops here until SIGCONT, whose handler says so; unless the continue came
  // already (fg typed before the handler got this far, the shell having seen the job stop by its
  // first process): stopping now would wait for a continue that has been.
  if (continues == continues_before) std::raise(SIGTSTP);
  install(SIGTSTP, on_stop_signal);
  posix::take_terminal_again();  // also when the stop was not carried out
  errno = saved_errno;
}

// A stop by any signal may have let the shell change the settings and the screen: put the
// program's settings back, and say so, so that a line being edited is shown again.
extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  posix::take_terminal_again();
  continued = 1;
  continues = continues + 1;
  wake_the_wait();
  errno = saved_errno;
}

// The line being edited is shown again at the new width, by the editor.
extern "C" void on_resize_signal(int) {
  const int saved_errno = errno;
  resized = 1;
  wake_the_wait();
  errno = saved_errno;
}

}  // namespace

void posix::install_handlers() {
  continued = 0;
  resized = 0;
  install(SIGWINCH, on_resize_signal);
  sigemptyset(&held_by_a_step);
  // Held while they are installed: one that was ignored is caught for a moment before it is
  // ignored again, and one that comes then must find it ignored.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (among(not_ending, signal)) continue;
    // Those the C library keeps for itself (its threads' own, below SIGRTMIN) refuse a handler.
    if (!install_unless_ignored(signal, on_ending_signal)) continue;
    if (!among(faults, signal)) sigaddset(&held_by_a_step, signal);
  }
  sigaddset(&held_by_a_step, SIGTSTP);
  install_unless_ignored(SIGTSTP, on_stop_signal);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  install(SIGCONT, on_continue_signal);
}

int posix::wake_fd() { return wake[0]; }

void posix::wake_waits() {
  if (wake[0] < 0 && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
}

bool take_continued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

bool take_resized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

void hold_signals() {
  sigprocmask(SIG_BLOCK, &held_by_a_step, &before_holding);
  in_a_step = 1;
}

// A fault sent during the step acts once the step is over, as the blocked signals do.
void let_signals_go() {
  in_a_step = 0;
  sigprocmask(SIG_SETMASK, &before_holding, nullptr);
  if (const int fault = held_fault) {
    held_fault = 0;
    std::raise(fault);
  }
}

void when_ending(void (*last_step)()) { ending_step = last_step; }

}  // namespace console::platform
