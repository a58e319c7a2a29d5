#include "tests/harness/pty_run.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/harness/waits.h"

namespace harness {
namespace {

// The handlers only set these flags; the terminal calls are made by act_as_a_shell in the waiting
// loop, outside any handler.
volatile sig_atomic_t shell_takes_terminal = 0, shell_gives_foreground = 0;
void on_take(int) { shell_takes_terminal = 1; }
void on_give(int) { shell_gives_foreground = 1; }

// What the stand-in shell does when told (SIGUSR1, SIGUSR2), as bash does when its job has
// stopped and at fg: takes the terminal into its own group with its line editor's settings (no
// canonical mode, no echo, lnext and discard undefined), noting the user's; gives the user's
// back, the terminal to the job, and continues the whole job.
void act_as_a_shell(pid_t job, termios& users) {
  // The shell's group is in the background here, so these terminal calls would stop it if
  // run_as_job had not ignored SIGTTOU.
  if (shell_takes_terminal != 0) {
    shell_takes_terminal = 0;
    (void)::tcgetattr(STDIN_FILENO, &users);
    (void)::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    // The editor's settings start as a copy of the user's, so whatever is not changed below stays
    // as the user had it.
    termios editing = users;
    editing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    editing.c_cc[VLNEXT] = editing.c_cc[VDISCARD] = _POSIX_VDISABLE;
    (void)::tcsetattr(STDIN_FILENO, TCSANOW, &editing);
  }
  // SIGCONT comes last, so the job wakes up in the foreground with the user's settings already
  // back. The negative id reaches the whole group, which run_as_job numbered after the job.
  if (shell_gives_foreground != 0) {
    shell_gives_foreground = 0;
    (void)::tcsetattr(STDIN_FILENO, TCSANOW, &users);
    (void)::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

// In the child that leads the session: runs the program as the terminal's foreground job, tells
// the test its process id, and ends as the program ends.
[[noreturn]] void run_as_job(const std::string& dir, const Process& process, int report_fd) {
  // Nothing is ever written to this pipe. The child's read returns 0 once the parent closes the
  // write end, after tcsetpgrp, so the program cannot touch the terminal while still in the
  // background. The child closes its own copy of that end first, or its read would wait forever.
  int go[2];
  if (::pipe(go) != 0) ::_exit(126);
  // Parent and child both call setpgid, so the group exists whichever of them runs first;
  // tcsetpgrp needs it to.
  const pid_t program = ::fork();
  if (program == 0) {
    ::setpgid(0, 0);
    ::close(go[1]);
    char ignored;
    while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    exec_program(dir, process);
  }
  ::setpgid(program, program);
  ::signal(SIGTTOU, SIG_IGN);
  struct sigaction told = {};
  told.sa_handler = on_take;  // no SA_RESTART: the wait below returns to act on it
  ::sigaction(SIGUSR1, &told, nullptr);
  told.sa_handler = on_give;
  ::sigaction(SIGUSR2, &told, nullptr);
  ::tcsetpgrp(STDIN_FILENO, program);
  (void)!::write(report_fd, &program, sizeof program);
  ::close(go[1]);  // in the foreground now: the program may start
  int status = 0;
  termios users{};
  for (;;) {
    act_as_a_shell(program, users);
    // A wait interrupted by SIGUSR1 or SIGUSR2 returns -1, and a stopped job has not ended: both
    // go round again, to where the flags are looked at.
    if (::waitpid(program, &status, WUNTRACED) < 0 || WIFSTOPPED(status)) continue;
    break;
  }
  // Ending by the same signal lets the tests' waitpid on this shell see what happened to the
  // program: a job ended by SIGTERM gives signal 15 in the Outcome, not an exit code.
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// In the child: the terminal as its standard streams, but those the setup puts elsewhere.
void connect_streams(const WorkDir& dir, const Pty& pty, int slave, int piped_input) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
  if (pty.input_piped) ::dup2(piped_input, STDIN_FILENO);
  // Standard output keeps the write end, and closing both originals leaves no reader, so a write
  // there fails with EPIPE, or raises SIGPIPE where that is not ignored.
  if (pty.output_to_closed_pipe) {
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
    ::close(ends[0]);
    ::close(ends[1]);
  }
  if (pty.output_to_file) {
    const int file = ::open(dir.path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
  }
}

void write_all(int fd, std::string_view bytes) {
  // One write may take only part of the bytes; the rest is offered again until none is left.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write to the program");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

PtyRun::PtyRun(const WorkDir& dir, const Process& process, const Pty& pty) {
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(pty.columns);
  if (::openpty(&master, &slave_fd_, nullptr, nullptr, &size) != 0) fail("openpty");
  termios flags = settings();
  if (pty.utf8_erase) flags.c_iflag |= IUTF8;
  if (!pty.echo) flags.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (pty.keys_undefined) {
    for (int key : {VERASE, VKILL, VWERASE, VEOF}) flags.c_cc[key] = _POSIX_VDISABLE;
  }
  ::tcsetattr(slave_fd_, TCSANOW, &flags);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  // Read back from the terminal, so this is what it accepted, not merely what was asked for.
  initial_ = settings();
  int report[2], input[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) fail("pipe");
  if (pty.input_piped && ::pipe2(input, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_fd_, TIOCSCTTY, 0);
    connect_streams(dir, pty, slave_fd_, input[0]);
    if (pty.job_control) run_as_job(dir.path(), process, report[1]);
    exec_program(dir.path(), process);
  }
  ::close(report[1]);
  // Equal descriptors mean that there is no separate input pipe to close; finish() and the
  // destructor both go by this.
  out_fd_ = master;
  in_fd_ = master;
  if (pty.input_piped) {
    ::close(input[0]);
    in_fd_ = input[1];
  }
  program_ = pid_;
  if (pty.job_control && ::read(report[0], &program_, sizeof program_) != sizeof program_) {
    fail("the job's process id");
  }
  ::close(report[0]);
}

void PtyRun::shell_takes_terminal() const { ::kill(pid_, SIGUSR1); }

void PtyRun::shell_gives_foreground() const { ::kill(pid_, SIGUSR2); }

bool PtyRun::wait_stopped() const {
  const std::string stat = "/proc/" + std::to_string(program_) + "/stat";
  return within_limit([&] {
    std::ifstream file(stat);
    std::string line;
    std::getline(file, line);
    // The name in parentheses may itself hold spaces or parentheses, so the last one is sought:
    // "12 (a) b) T 1" matches at the second. A tracing stop shows as a small t and does not match.
    const std::size_t end_of_name = line.rfind(')');
    return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") T") == 0;
  });
}

bool PtyRun::waiting_for_input() const {
  std::ifstream file("/proc/" + std::to_string(program_) + "/syscall");
  std::string call;
  // The file starts with the number of the system call the process is blocked in, or the word
  // "running", which equals none of the numbers below.
  if (!(file >> call)) return false;
#ifdef SYS_poll
  if (call == std::to_string(SYS_poll)) return true;
#endif
  return call == std::to_string(SYS_read) || call == std::to_string(SYS_ppoll);
}

long PtyRun::waits() const {
  std::ifstream status("/proc/" + std::to_string(program_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The prefix is 24 characters long, and stol skips the tab after it. Matching at the start of
    // the line keeps out the nonvoluntary count.
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// The master is left to the base class, whose destructor runs after this one. After finish() the
// two descriptors are equal, so the pipe is not closed twice.
PtyRun::~PtyRun() {
  if (slave_fd_ >= 0) ::close(slave_fd_);
  if (in_fd_ != out_fd_) ::close(in_fd_);
}

void PtyRun::send(std::string_view bytes) { write_all(in_fd_, bytes); }

termios PtyRun::settings() const {
  termios t{};
  ::tcgetattr(slave_fd_, &t);
  return t;
}

std::string PtyRun::left_for_the_shell() const {
  // Without O_NONBLOCK the read would hang when nothing was typed. The flag belongs to the open
  // terminal that the child's streams share, so the old flags are put back afterwards.
  const int flags = ::fcntl(slave_fd_, F_GETFL);
  ::fcntl(slave_fd_, F_SETFL, flags | O_NONBLOCK);
  char bytes[256];
  const ssize_t n = ::read(slave_fd_, bytes, sizeof bytes);
  ::fcntl(slave_fd_, F_SETFL, flags);
  return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

void PtyRun::set_settings(const termios& settings) const {
  ::tcsetattr(slave_fd_, TCSANOW, &settings);
}

bool PtyRun::wait_for_key_mode(bool key_mode) const {
  // Both flags must be off: a terminal set up with echo false still has ICANON, and so does not
  // count as in key mode.
  return within_limit([&] { return ((settings().c_lflag & (ICANON | ECHO)) == 0) == key_mode; });
}

Outcome PtyRun::finish() {
  if (in_fd_ != out_fd_ && in_fd_ >= 0) {  // a piped standard input ends here
    ::close(in_fd_);
    in_fd_ = out_fd_;
  }
  return wait_exit();
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

const char* no_terminal_tests() {
  if (windows_program()) {
    return "the Windows program under wine has no terminal of its own: wine gives it a console "
           "only inside a real terminal, which the console test in tmux covers";
  }
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return "no pseudo-terminal can be opened here";
  }
  ::close(master);
  ::close(slave);
  return nullptr;
}

}  // namespace harness
