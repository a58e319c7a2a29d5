// The console's real POSIX part, in-process, on a terminal of the test's own (a pseudo-terminal):
// the settings it takes at the start and the keys it reads in them, its own settings for the
// run, the user's given back at a stop and at the end, and those the user changed while it was
// stopped taken as the new ones. Each case runs in a child whose standard streams are the
// terminal, since that is where the platform looks; the child tells what failed, if anything.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "dialogue/console/posix.h"
#include "system/platform.h"

namespace {

namespace platform = console::platform;

termios settings_now() {
  termios now{};
  (void)::tcgetattr(STDIN_FILENO, &now);
  return now;
}

bool same(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool in_key_mode(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0 && t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
}

// Runs `body` in a child that is a session of its own on a new pseudo-terminal, its standard
// streams the terminal's, with the user's settings made by `user` and the environment's TERM
// `term`; what `body` returns (empty where all held) comes back here.
std::string on_a_terminal(const char* term, const std::function<void(termios&)>& user,
                          const std::function<std::string()>& body) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pty here";
  const std::string slave = ::ptsname(master);
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);  // the session's controlling terminal
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(fd, standard);
    ::setenv("LC_ALL", "C", 1);
    ::setenv("TERM", term, 1);
    termios t = settings_now();
    user(t);
    (void)::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    const std::string failed = body();
    (void)!::write(report[1], failed.data(), failed.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string failed;
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) failed.append(buffer, n);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  if (!WIFEXITED(status)) return "the child ended by a signal: " + std::to_string(status);
  return failed;
}

void erase_hash_kill_off(termios& t) {
  t.c_cc[VERASE] = '#';
  t.c_cc[VKILL] = _POSIX_VDISABLE;
  t.c_lflag |= ECHO | ICANON;
}

// The user's settings as found at the start, key mode for the run, the found ones back at a
// stop, new ones (stty while stopped) taken at the continue and given back at the end.
TEST(Terminal, SettingsTakenAndGivenBack) {
  const std::string failed = on_a_terminal("xterm", erase_hash_kill_off, [] {
    const termios found = settings_now();
    const platform::Streams streams = platform::start();
    if (!streams.input_terminal || !streams.output_terminal) return std::string("no terminal");
    const platform::LineSettings found_settings = platform::line_settings();
    if (found_settings.editing_keys.erase != '#') return std::string("the erase key not taken");
    if (found_settings.editing_keys.kill != platform::no_key) return std::string("kill not off");
    if (!found_settings.echo) return std::string("echo on, not taken");
    if (platform::mode() != platform::Mode::editing) return std::string("not editing");
    if (!in_key_mode(settings_now())) return std::string("no key mode for the run");
    platform::posix::give_terminal_back();  // as at a stop
    if (!same(settings_now(), found)) return std::string("not given back at the stop");
    termios changed = found;
    changed.c_cc[VERASE] = 'X';
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    (void)::tcsetattr(STDIN_FILENO, TCSANOW, &changed);
    platform::posix::take_terminal_again();  // as at the continue
    if (!in_key_mode(settings_now())) return std::string("no key mode after the continue");
    const platform::LineSettings now = platform::line_settings();
    if (now.editing_keys.erase != 'X') return std::string("the new erase key not taken");
    if (now.echo) return std::string("echo off while stopped, not taken");
    platform::finish();
    if (!same(settings_now(), changed)) return std::string("not the new settings at the end");
    return std::string();
  });
  EXPECT_EQ(failed, "");
}

// A dumb terminal is edited on as any other, in key mode for the run, but drawn on plainly (no
// escape sequence): its settings as they were at the end.
TEST(Terminal, ADumbTerminalIsEditedOnPlainly) {
  const std::string failed = on_a_terminal("dumb", erase_hash_kill_off, [] {
    const termios found = settings_now();
    const platform::Streams streams = platform::start();
    if (!streams.plain) return std::string("not known to take no escape sequence");
    if (platform::mode() != platform::Mode::editing) return std::string("not in key mode");
    platform::finish();
    if (!same(settings_now(), found)) return std::string("settings changed at the end");
    return std::string();
  });
  EXPECT_EQ(failed, "");
}

// In a step that holds the signals, a fault another process sends waits for the step's end,
// and then ends the process as it would have; a fault of the process's own (here an illegal
// instruction) ends it at once. Each in a child, which says how far it came.
TEST(Signals, ASentFaultWaitsForTheStepAndAFaultOfOnesOwnDoesNot) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "its own fault" : "a fault sent by kill");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      const rlimit no_core{0, 0};
      (void)::setrlimit(RLIMIT_CORE, &no_core);
      platform::posix::install_handlers();
      platform::hold_signals();
      if (own) __builtin_trap();
      ::kill(::getpid(), SIGSEGV);
      (void)!::write(report[1], "went on", 7);
      platform::let_signals_go();
      (void)!::write(report[1], " and past its end", 17);
      ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[64];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), own ? SIGILL : SIGSEGV);
    EXPECT_EQ(said, own ? "" : "went on");
  }
}

}  // namespace
