// How soon what is typed shows: on a pseudo-terminal, a key sent and the bytes of its echo
// read back, one key at a time, at the program's name prompt and, beside it, at readline's
// (bash's read -e) where bash is there. The keys alternate between a letter and the erase key,
// so that the line stays short. Usage: dinggou_typing_bench [KEYS] (default 2000).

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

struct Terminal {
  int master = -1;
  pid_t pid = -1;
};

Terminal start(const std::vector<std::string>& command, const std::string& dir) {
  Terminal t;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  t.pid = ::forkpty(&t.master, nullptr, nullptr, &size);
  if (t.pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    char* env[] = {const_cast<char*>("LANG=C.UTF-8"), const_cast<char*>("TERM=xterm"),
                   const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    ::execve(argv[0], argv.data(), env);
    ::_exit(127);
  }
  return t;
}

// Reads until `text` (or `other`, if given) has come, or a second has passed; false then.
bool read_until(const Terminal& t, const std::string& text, std::string& seen,
                const std::string& other = "") {
  const auto deadline = clock_type::now() + std::chrono::seconds(1);
  while (seen.find(text) == std::string::npos &&
         (other.empty() || seen.find(other) == std::string::npos)) {
    if (clock_type::now() > deadline) return false;
    pollfd p{t.master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(t.master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Each key's time from the write to the last byte of its echo, in milliseconds. An erase shows
// as BS, blank, BS, or as BS and an erase to the end of the row (readline's way).
std::vector<double> type(const Terminal& t, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const bool letter = i % 2 == 0;
    std::string seen;
    const auto sent = clock_type::now();
    if (::write(t.master, letter ? "a" : "\x7f", 1) != 1) break;
    if (!read_until(t, letter ? "a" : "\b \b", seen, letter ? "" : "\b\x1b[K")) break;
    times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - sent).count());
  }
  return times;
}

void report(const char* what, std::vector<double> times, int keys) {
  if (times.size() != static_cast<std::size_t>(keys)) {
    std::printf("%-28s echoed %zu of %d keys\n", what, times.size(), keys);
    return;
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("%-28s %10.3f %10.3f %10.3f %10.3f\n", what, times[times.size() / 2],
              sum / static_cast<double>(times.size()), times[times.size() * 99 / 100],
              times.back());
}

void stop(Terminal& t) {
  ::kill(t.pid, SIGKILL);
  ::waitpid(t.pid, nullptr, 0);
  ::close(t.master);
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::string dir = "/tmp/dinggou-typing-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  std::printf("%-28s %10s %10s %10s %10s\n", "key to echo, ms", "median", "mean", "99%", "most");

  Terminal program = start({DINGGOU_PROGRAM}, dir);
  std::string seen;
  // The name prompt, after "2" at the menu: 请输入你要查找的名称 in UTF-8 ends with 称 :
  if (read_until(program, "0~3:", seen) && ::write(program.master, "2", 1) == 1 &&
      read_until(program, "\xE7\xA7\xB0 :", seen)) {
    report("dinggou, name prompt", type(program, keys), keys);
  } else {
    std::printf("dinggou did not show its name prompt\n");
  }
  stop(program);

  if (::access("/bin/bash", X_OK) == 0) {
    Terminal shell = start({"/bin/bash", "--norc", "--noprofile", "-c", "read -e -p 'P:' x"}, dir);
    seen.clear();
    if (read_until(shell, "P:", seen)) report("readline (bash read -e)", type(shell, keys), keys);
    stop(shell);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
