/*
 * Starts the tested program in a forked child, on pipes or on a pseudo-terminal, and gathers its
 * output and the way it ended. PipeRun and PtyRun set up the descriptors and fork; the child goes
 * through exec_program, for a terminal job by way of run_as_job. In the test process, read_some
 * appends what arrives to output_, which wait_for searches and wait_exit hands over in an Outcome.
 * A test sends input, waits for text where the order matters, and calls finish once. Waits end at
 * the limit of limit_ms, and the destructors kill and reap a program that still runs.
 */
#include "tests/harness.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness {
namespace {

// How long a test waits for what it expects before it fails. Wine, under the load of the whole
// suite, now and then takes ten seconds and more to start a program.
int limit_ms() { return windows_program() ? 40000 : 10000; }

// Meant for the test process, where the exception fails the running test. The forked children call
// _exit instead, so that they never unwind into the test's own code.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// In the child: becomes the program, in `dir`, with a small fixed environment.
[[noreturn]] void exec_program(const std::string& dir, const Setup& setup) {
  // Exit code 126 stands for a failed preparation and 127 for a failed exec, as in a shell. _exit
  // leaves out the exit handlers and the buffered output that fork copied from the test.
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  if (setup.open_files > 0) {
    // Soft and hard limit are the same, so the program cannot raise its soft limit again without
    // privilege.
    const rlimit limit{static_cast<rlim_t>(setup.open_files),
                       static_cast<rlim_t>(setup.open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  ::signal(SIGPIPE, SIG_DFL);  // the tests ignore it; the program gets it as from a shell
  if (setup.input_nonblocking) ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
  // A write past the limit then fails with EFBIG, a real short write, instead of a signal.
  if (setup.file_size_limit >= 0 || setup.file_size_limited_later) ::signal(SIGXFSZ, SIG_IGN);
  if (setup.file_size_limit >= 0) {
    // Only the soft limit is lowered. The hard one stays unlimited, so that limit_file_size can
    // raise or lift the soft one while the program runs.
    const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (setup.stop_ignored) ::signal(SIGTSTP, SIG_IGN);
  // An ignored signal stays ignored across execve, while a handler would be reset to the default.
  // That is why setting it here reaches the program.
  for (int signal : setup.ignored) ::signal(signal, SIG_IGN);
  // Closed, not redirected: a write to this descriptor fails with EBADF until something else is
  // opened under its number.
  if (setup.output_closed) ::close(STDOUT_FILENO);
  if (setup.error_closed) ::close(STDERR_FILENO);
  // Built from nothing, so that the locale and the other settings of whoever runs the tests do not
  // change the output. What the program needs beyond this has to be added here.
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  environment.insert(environment.end(), setup.locale.begin(), setup.locale.end());
  // A sanitizer's options say where its reports go.
  // Under strace, the leak checker cannot trace the program itself: it would end it.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      // The option goes last, after a colon, so "a=1" becomes "a=1:detect_leaks=0" and overrides
      // an earlier setting of the same option. If ASAN_OPTIONS is not set, nothing is added.
      const bool traced = !setup.wrapper.empty() && std::string_view(name) == "ASAN_OPTIONS";
      environment.push_back(std::string(name) + "=" + value + (traced ? ":detect_leaks=0" : ""));
    }
  }
  // The order is wrapper, program, arguments. execve does not search PATH, so whatever comes first
  // must be named by its path, as under_strace does.
  std::vector<std::string> arguments = setup.wrapper;
  arguments.push_back(program());
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  if (windows_program()) {
    // wine finds its prefix and its server as the test run has set them up.
    for (const char* name : {"HOME", "WINEPREFIX", "WINESERVER", "WINELOADER"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    environment.push_back("WINEDEBUG=-all");
    const char* wine = std::getenv("DINGGOU_TEST_WINE");
    arguments.insert(arguments.begin(), wine != nullptr && *wine != '\0' ? wine : "/usr/bin/wine");
  }
  // These arrays point into the strings of environment and arguments. Both vectors must be
  // complete by now, since adding to them could move the strings and leave the pointers dangling.
  std::vector<char*> envp, argv;
  for (std::string& variable : environment) envp.push_back(variable.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // execve finds the end of both arrays by a null pointer.
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// In the child that leads the session: runs the program as the terminal's foreground job, tells
// the test its process id, and ends as the program ends.
[[noreturn]] void run_as_job(const std::string& dir, const Setup& setup, int report_fd) {
  // Nothing is ever written to this pipe. The program's process waits in read until the leader
  // closes its write end, which happens after the job has been put in the foreground. Without the
  // wait the program could touch the terminal while still a background job and be stopped.
  int go[2];
  if (::pipe(go) != 0) ::_exit(126);
  const pid_t program = ::fork();
  if (program == 0) {
    ::setpgid(0, 0);
    ::close(go[1]);
    // End of file ends the wait, so the child must first close its own copy of the write end. Only
    // an interrupted read is repeated.
    char ignored;
    while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    exec_program(dir, setup);
  }
  ::setpgid(program, program);
  ::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(STDIN_FILENO, program);
  (void)!::write(report_fd, &program, sizeof program);
  ::close(go[1]);  // in the foreground now: the program may start
  // WUNTRACED makes waitpid report stops too. A stopped program has not ended, so the loop goes on
  // until it exits or is killed.
  int status = 0;
  while (::waitpid(program, &status, WUNTRACED) < 0 || WIFSTOPPED(status)) {
  }
  // Dies of the same signal, so that waitpid in the test sees what it would see without this
  // process in between. The default action is restored first, as an ignored signal would not end
  // it.
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// Writes on a blocking descriptor until nothing is left, as one write may take only a part. An
// error other than an interruption throws.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write to the program");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// Asks at once and then about every millisecond. Returns false when the time is up and does not
// throw, so the caller has to check the result. The condition may run many times and must bear
// that.
bool within_limit(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms());
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Settled at the first call and kept: a later change of the environment variable has no effect. An
// empty variable counts as unset and gives the path compiled in.
const std::string& program() {
  static const std::string path = [] {
    const char* set = std::getenv("DINGGOU_TEST_PROGRAM");
    return std::string(set != nullptr && *set != '\0' ? set : DINGGOU_PROGRAM);
  }();
  return path;
}

bool windows_program() { return program().ends_with(".exe"); }

WorkDir::WorkDir() : WorkDir("/tmp") {}

WorkDir::WorkDir(const std::string& parent) {
  // mkdtemp replaces the six X in place by a unique ending, so it needs a writable string of its
  // own. The folder it makes is open to its owner only.
  std::string name = parent + "/dinggou-test-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) fail("mkdtemp");
  path_ = name;
}

WorkDir::~WorkDir() {
  // The overload with an error code is used because a destructor must not throw. A folder that
  // cannot be removed stays behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool WorkDir::exists(std::string_view name) const {
  std::error_code ignored;
  // symlink_status does not follow a link, so a link whose target is missing still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ignored));
}

std::string WorkDir::read(std::string_view name) const {
  std::error_code error;
  // A missing file or a folder gives this text instead of an exception. A comparison then fails
  // with a readable message, and an empty file, which gives "", stays distinct from a missing one.
  if (!std::filesystem::is_regular_file(path(name), error)) return "(no regular file)";
  std::ifstream file(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WorkDir::write(std::string_view name, std::string_view bytes) const {
  // Rewrites the file in place, so a program that already has it open meets the new bytes. The
  // stream is closed on return, so everything is written before the test takes its next step.
  std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Running::~Running() {
  // wait_exit sets pid_ to -1 after reaping. Without that, this could signal a later process that
  // was given the same number.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

bool Running::read_some(int timeout_ms) {
  pollfd p{out_fd_, POLLIN, 0};
  // True means "not ended yet", not "something was read": a timeout, an interrupted call and new
  // bytes all give it. Callers therefore keep a deadline of their own. False means there is
  // nothing more to come.
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;  // EOF, or EIO once a terminal's last user is gone
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Running::wait_for(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms());
  for (;;) {
    // The search starts behind the previous match, so waits must follow the order of the output.
    // With "ab ab", the first wait for "ab" sets seen_ to 2, and the second finds it at 3 and sets
    // seen_ to 5.
    const std::size_t at = output_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
  }
}

// Waits until the process has the file open and returns the descriptor's number, or -1 when the
// limit passes. The links under /proc hold absolute, resolved names, so path must be given in that
// form.
int Running::wait_for_open(const std::string& path) const {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  int found = -1;
  (void)within_limit([&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      if (std::filesystem::read_symlink(entry.path(), error) == path) {
        found = std::stoi(entry.path().filename().string());
      }
    }
    return found >= 0;
  });
  return found;
}

void Running::limit_file_size(long bytes) const {
  // A negative size lifts the limit. The program should have been started with one of the two file
  // size settings, which ignore SIGXFSZ; otherwise crossing the limit would kill it by default.
  const rlimit limit{bytes < 0 ? RLIM_INFINITY : static_cast<rlim_t>(bytes), RLIM_INFINITY};
  if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0) fail("prlimit");
}

long Running::cpu_ticks() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(file, line);
  // The name in parentheses may itself hold spaces and parentheses, so counting starts behind the
  // last one. Skipping ") " makes the state letter the first word read, which is field 3; user and
  // system time are fields 14 and 15.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

Outcome Running::wait_exit() {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms());
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // A program that overstays is killed, so the outcome then shows signal 9 and exit code -1
    // instead of the test hanging.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    read_some(10);  // a program blocked on a full output pipe would never end
  }
  pid_ = -1;
  // What is left is already written: take it until there is no more right now.
  for (pollfd p{out_fd_, POLLIN, 0}; ::poll(&p, 1, 50) > 0 && read_some(0);) {
  }
  Outcome outcome{};
  outcome.output = output_;
  // Reading up to end of file works because the constructor closed its own copy of the write end;
  // otherwise this read would wait for ever.
  if (err_fd_ >= 0) {  // what is there now: the program has ended
    char buffer[4096];
    for (ssize_t n; (n = ::read(err_fd_, buffer, sizeof buffer)) > 0;) {
      outcome.error.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // One of the two tells the story: a normal exit with 3 gives 3 and 0, a death by SIGKILL gives
  // -1 and 9.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

PipeRun::PipeRun(const WorkDir& dir, const Setup& setup) {
  int in[2], out[2], err[2] = {-1, -1};
  // With O_CLOEXEC the original ends vanish at exec and only the copies made by dup2 stay. If the
  // program kept the write end of its own input, it would never see the end of that input.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
  if (setup.error_captured && ::pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    if (setup.error_captured) ::dup2(err[1], STDERR_FILENO);
    exec_program(dir.path(), setup);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (setup.error_captured) ::close(err[1]);
  // Stays -1 when standard error is not captured; wait_exit and the destructor then leave it
  // alone, and the program writes to the test's own standard error.
  err_fd_ = err[0];
  in_fd_ = in[1];
  out_fd_ = out[0];
  ::fcntl(in_fd_, F_SETFL, O_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it has read everything
}

PipeRun::~PipeRun() {
  if (in_fd_ >= 0) ::close(in_fd_);
}

void PipeRun::send(std::string_view bytes) {
  // Keep reading the output meanwhile, so that neither side waits for the other.
  while (!bytes.empty()) {
    const ssize_t n = ::write(in_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The pipe is full. Reading for up to 10 ms both empties the output and gives the program
      // time to take input.
      if (!read_some(10)) return;
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the program has ended
    }
  }
}

Outcome PipeRun::finish() {
  ::close(in_fd_);
  // Closing gave the program its end of input; -1 keeps the destructor from closing the number
  // again.
  in_fd_ = -1;
  return wait_exit();
}

Outcome run_script(const WorkDir& dir, std::string_view script, const Setup& setup) {
  PipeRun run(dir, setup);
  run.send(script);
  return run.finish();
}

Outcome run_edited(const WorkDir& dir, std::string_view shown, const std::function<void()>& edit,
                   std::string_view script) {
  PipeRun run(dir);
  // The edit happens while the program waits for input, after it has printed the shown text and
  // before it gets the script. If the text never comes, the edit is left out and the test sees the
  // output so far.
  if (!run.wait_for(shown)) return run.finish();
  edit();
  run.send(script);
  return run.finish();
}

PtyRun::PtyRun(const WorkDir& dir, const Setup& setup, bool job_control) {
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(setup.columns);
  if (::openpty(&master, &slave_fd_, nullptr, nullptr, &size) != 0) fail("openpty");
  if (setup.utf8_erase) {
    // Set before initial_ is taken, so the flag belongs to the settings the program starts with.
    termios flags = settings();
    flags.c_iflag |= IUTF8;
    ::tcsetattr(slave_fd_, TCSANOW, &flags);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  // Taken before the fork, so it cannot contain a change made by the program.
  initial_ = settings();
  int report[2], input[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) fail("pipe");
  if (setup.input_piped && ::pipe2(input, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_fd_, TIOCSCTTY, 0);
    // All three go to the terminal first; the cases below then replace single ones, so they have
    // to come after this. setsid came earlier because only a session leader can take a controlling
    // terminal.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave_fd_, fd);
    if (setup.input_piped) ::dup2(input[0], STDIN_FILENO);
    if (setup.output_to_closed_pipe) {
      // Once both ends are closed, standard output is the last write end and nobody reads, so a
      // write raises SIGPIPE, or fails with EPIPE where that is ignored.
      int ends[2];
      if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
      ::close(ends[0]);
      ::close(ends[1]);
    }
    if (setup.output_to_file) {
      const int file = ::open(dir.path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
    }
    if (job_control) run_as_job(dir.path(), setup, report[1]);
    exec_program(dir.path(), setup);
  }
  ::close(report[1]);
  out_fd_ = master;
  in_fd_ = master;
  if (setup.input_piped) {
    ::close(input[0]);
    in_fd_ = input[1];
  }
  program_ = pid_;
  // The read waits for run_as_job, which reports only after the foreground change. As report[1] is
  // closed above, a child that dies early gives end of file and a failure here, not a hang.
  if (job_control && ::read(report[0], &program_, sizeof program_) != sizeof program_) {
    fail("the job's process id");
  }
  ::close(report[0]);
}

bool PtyRun::wait_stopped() const {
  const std::string stat = "/proc/" + std::to_string(program_) + "/stat";
  return within_limit([&] {
    std::ifstream file(stat);
    std::string line;
    std::getline(file, line);
    const std::size_t end_of_name = line.rfind(')');
    // The state letter follows the name, and T means stopped by a signal. An unreadable file gives
    // an empty line and so counts as not stopped yet.
    return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") T") == 0;
  });
}

PtyRun::~PtyRun() {
  if (slave_fd_ >= 0) ::close(slave_fd_);
  // Without a piped input both numbers are the same descriptor, which the base class closes.
  if (in_fd_ != out_fd_) ::close(in_fd_);
}

void PtyRun::send(std::string_view bytes) { write_all(in_fd_, bytes); }

termios PtyRun::settings() const {
  termios t{};
  ::tcgetattr(slave_fd_, &t);
  return t;
}

void PtyRun::set_settings(const termios& settings) const {
  ::tcsetattr(slave_fd_, TCSANOW, &settings);
}

bool PtyRun::wait_for_key_mode(bool key_mode) const {
  // Key mode means that line editing and echo are both off. With only one of them off, the
  // terminal counts as not in key mode.
  return within_limit([&] { return ((settings().c_lflag & (ICANON | ECHO)) == 0) == key_mode; });
}

Outcome PtyRun::finish() {
  // On a terminal nothing is closed and no end of input is sent, so the script must already have
  // led the program to its end.
  if (in_fd_ != out_fd_ && in_fd_ >= 0) {  // a piped standard input ends here
    ::close(in_fd_);
    in_fd_ = out_fd_;
  }
  return wait_exit();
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

// Returns the words to put before the program, with arguments as strace's own options. An empty
// result comes with the reason in why. The trace goes to /dev/null to keep it out of the program's
// standard error.
std::vector<std::string> under_strace(const std::vector<std::string>& arguments, const char*& why) {
  why = nullptr;
  if (windows_program()) {
    why = "strace sees wine, not the Windows program's own calls";
  } else if (::access("/usr/bin/strace", X_OK) != 0) {
    why = "no strace here (Debian: strace)";
  }
  if (why != nullptr) return {};
  std::vector<std::string> wrapper = {"/usr/bin/strace", "-o", "/dev/null"};
  wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
  return wrapper;
}

bool same_settings(const termios& a, const termios& b) {
  // Compared field by field, because comparing the whole structures would also take in padding
  // bytes.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

namespace {

std::string converted(std::string_view text, const char* to, const char* from) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  // Large enough both ways: a two-byte GBK character takes three bytes in UTF-8, so 4 bytes become
  // 6 in a buffer of 9. From UTF-8 to GBK a text does not grow.
  std::string out(text.size() * 2 + 1, '\0');
  char* in_at = const_cast<char*>(text.data());
  char* out_at = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  const bool whole =
      ::iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!whole) fail("a text of the tests that does not convert");
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string utf8_of(std::string_view gbk) { return converted(gbk, "UTF-8", "GBK"); }
std::string gbk_of(std::string_view utf8) { return converted(utf8, "GBK", "UTF-8"); }

std::string on_terminal(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // A terminal with its usual output processing sends a line feed as carriage return and line
    // feed, so "a\n" is read back as "a\r\n".
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

testing::AssertionResult same_bytes(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Ends at the first difference, or at the length of the shorter text when that is the beginning
  // of the longer one.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // The excerpt starts 40 bytes before the difference and is up to 80 long: a difference at 100
  // shows bytes 60 to 139, one at 30 shows from 0.
  const std::size_t from = at < 40 ? 0 : at - 40;
  const auto around = [&](std::string_view bytes) {
    return testing::PrintToString(std::string(bytes.substr(std::min(from, bytes.size()), 80)));
  };
  return testing::AssertionFailure()
         << actual_expression << " is " << actual.size() << " bytes, " << expected_expression << " "
         << expected.size() << "; they first differ at byte " << at << ".\n  from byte " << from
         << ", actual:   " << around(actual) << "\n  from byte " << from
         << ", expected: " << around(expected);
}

}  // namespace harness
