/*
 * Follows a forked program from the tests' side: collects its output, looks it up under /proc,
 * limits it and reaps it. wait_for and wait_exit both read through read_some, which appends to
 * output_, so what one has read the other still has. Once wait_exit has reaped the process it sets
 * pid_ to -1, which tells the destructor that there is nothing left to kill.
 */
#include "tests/harness/running.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/harness/waits.h"

namespace harness {

void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

Running::~Running() {
  if (pid_ > 0) {
    // A negative id signals a whole group, so this is done only where the process leads a group of
    // its own.
    if (::getpgid(pid_) == pid_) ::kill(-pid_, SIGKILL);  // what it runs, too
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

bool Running::read_some(int timeout_ms) {
  pollfd p{out_fd_, POLLIN, 0};
  // A timeout or an interrupted poll is not the end of the output, so the caller is told to go on.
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
    // Everything since the last match is searched again after each read, so a text split between
    // two reads is found. With "> a\r\n> " in output_, waiting twice for "> " sets seen_ to 2,
    // then to 7.
    const std::size_t at = output_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
  }
}

int Running::wait_for_open(const std::string& path) const {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  int found = -1;
  (void)within_limit([&] {
    // With the error code, a missing directory or a descriptor closed before its link is read does
    // not throw; the scan just finds nothing there.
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
  // Only the soft limit carries the bound; the hard one is infinite, so that a later call can
  // raise or lift it.
  const rlimit limit{bytes < 0 ? RLIM_INFINITY : static_cast<rlim_t>(bytes), RLIM_INFINITY};
  if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0) fail("prlimit");
}

bool stopped(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

long Running::cpu_ticks() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(file, line);
  // What follows the name starts at field 3, the state, hence the count from 3; fields 14 and 15
  // are the user and system time.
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
    // A program still running at the limit is killed, and the outcome then normally shows
    // exit_code -1 and signal 9.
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
  if (err_fd_ >= 0) {  // what is there now: the program has ended
    char buffer[4096];
    for (ssize_t n; (n = ::read(err_fd_, buffer, sizeof buffer)) > 0;) {
      outcome.error.append(buffer, static_cast<std::size_t>(n));
    }
  }
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

}  // namespace harness
