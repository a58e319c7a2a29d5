// Prints what a long session on pipes costs the program: time, system calls and memory.
// Usage: dinggou_bench [rounds]. A round visits browse and both searches from the menu.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "goods/gbk.h"

namespace {

using goods::gbk;

std::string script(int rounds) {
  std::string text;
  for (int r = 0; r < rounds; ++r)
    text +=
        gbk<"1\x1b"
            "2钢笔\n\x1b"
            "3zz\nx">;
  text += "1x";
  for (int line = 0; line < 20; ++line) text += "1\n1\naddress\nxY";
  return text + "x0";
}

// Feeds `input` to the program and drains its output; returns the output's size.
std::size_t converse(int in_fd, int out_fd, const std::string& input) {
  std::size_t written = 0, output = 0;
  ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  for (;;) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {written < input.size() ? in_fd : -1, POLLOUT, 0}};
    ::poll(fds, 2, -1);
    if (fds[1].revents != 0) {
      const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        ::close(in_fd);
        written = input.size();
      }
    }
    if (fds[0].revents != 0) {
      char buffer[65536];
      const ssize_t n = ::read(out_fd, buffer, sizeof buffer);
      if (n <= 0) return output;
      output += static_cast<std::size_t>(n);
    }
  }
}

long io_field(pid_t pid, const std::string& name) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; io >> key;) {
    long value = 0;
    io >> value;
    if (key == name + ":") return value;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string input = script(rounds);
  char dir[] = "/tmp/dinggou-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return 1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    if (::chdir(dir) == 0) ::execl(DINGGOU_PROGRAM, DINGGOU_PROGRAM, nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  const std::size_t output = converse(in[1], out[0], input);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // ended, not yet reaped
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long reads = io_field(pid, "syscr"), writes = io_field(pid, "syscw");
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  std::filesystem::remove_all(dir);

  std::printf("rounds                 %d (browse, search by name, search by model), 20 orders\n",
              rounds);
  std::printf("input                  %zu bytes\n", input.size());
  std::printf("output                 %zu bytes\n", output);
  std::printf("exit status            %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("wall time              %.3f s\n", seconds);
  std::printf("read system calls      %ld\n", reads);
  const long file_writes = 10 + 20 * 11;  // a record a write: start-up, then each order
  const long output_writes = writes - file_writes;
  std::printf("write system calls     %ld: %ld for the data files, %ld for the output\n", writes,
              file_writes, output_writes);
  std::printf("output bytes per write %.0f\n",
              output_writes > 0 ? static_cast<double>(output) / output_writes : 0.0);
  std::printf("peak resident memory   %ld KiB\n", usage.ru_maxrss);
  return 0;
}
