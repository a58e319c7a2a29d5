/*
 * Finds out what signals do by default on this system by trying them: a forked child raises one at
 * itself, and the parent reads the result from its wait status. Each public list is worked out at
 * its first call, with a fork for every number up to SIGRTMAX, and then kept.
 */
#include "tests/harness/signal_set.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace harness {
namespace {

void do_nothing(int) {}

// In a child: whether a handler may be set, then the default action met.
[[noreturn]] void raise_in_child(int signal) {
  // Signals such as SIGQUIT would otherwise leave core files behind.
  const rlimit no_core{0, 0};
  (void)::setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction action = {};
  action.sa_handler = do_nothing;
  // SIGKILL and SIGSTOP end up here; default_of reads the status 2 as not_caught.
  if (::sigaction(signal, &action, nullptr) != 0) ::_exit(2);  // cannot be caught
  action.sa_handler = SIG_DFL;
  (void)::sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(signal);  // an unblocked signal raised is met before raise returns
  ::_exit(0);
}

enum class Default { ends, stops, goes_on, not_caught };

Default default_of(int signal) {
  const pid_t child = ::fork();
  if (child == 0) raise_in_child(signal);
  if (child < 0) return Default::not_caught;
  int status = 0;
  (void)::waitpid(child, &status, WUNTRACED);
  // WUNTRACED makes waitpid report a stop; the stopped child would stay around, so it is killed
  // and reaped.
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    (void)::waitpid(child, &status, 0);
    return Default::stops;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == signal) return Default::ends;
  // Status 0 means that raise returned, so the signal neither ended nor stopped the child.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Default::goes_on : Default::not_caught;
}

std::vector<int> signals_whose_default(Default action) {
  std::vector<int> found;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (default_of(signal) == action) found.push_back(signal);
  }
  return found;
}

}  // namespace

const std::vector<int>& ending_signals() {
  static const std::vector<int> all = signals_whose_default(Default::ends);
  return all;
}

const std::vector<int>& passing_signals() {
  static const std::vector<int> all = signals_whose_default(Default::goes_on);
  return all;
}

std::string signal_name(int signal) {
  // Real-time signals have no abbreviation, so the number tells them apart: "TERM (15)", but "RT
  // (34)".
  const char* name = ::sigabbrev_np(signal);
  return std::string(name != nullptr ? name : "RT") + " (" + std::to_string(signal) + ")";
}

}  // namespace harness
