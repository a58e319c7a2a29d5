// What a long piped session costs the program, beside `cat` moving the same output bytes.
// A round trip is main menu -> browse -> ESC; the session is N round trips and "0", its input
// on a pipe, its output to /dev/null. Usage: dinggou_bench [N ...] (default 1 10000 1000000).
// The output of each session is kept for `cat` to read, in /dev/shm where there is one (memory,
// so that no disk writing disturbs the timing), else in $TMPDIR: about 1 KB a round trip.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Measured {
  double seconds;
  long peak_kib;    // peak resident memory, if asked for
  long writes;      // write system calls
  int exit_status;  // -1 if it did not exit
};

long status_field(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::atol(line.c_str() + name.size() + 1);
  }
  return -1;
}

// Waits until the program has taken all its input so far and sleeps waiting for more; then its
// peak resident memory (what a process measures of a child includes the parent's memory from
// before the program started, so the program's own figure is read from /proc).
long peak_while_waiting(pid_t pid, int input) {
  for (;;) {
    int unread = 0;
    ::ioctl(input, FIONREAD, &unread);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t state = line.rfind(')') + 2;
    if (unread == 0 && state < line.size() && line[state] == 'S') return status_field(pid, "VmHWM");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

void write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Runs `program` in `dir` with `input` on a pipe (or `input_file` when it is set) and its
// output to `output_file`; with `peak`, it measures memory too, but not time.
Measured run(const char* program, const std::string& dir, const std::string& input,
             const std::string& input_file, const std::string& output_file, bool peak = false) {
  int in[2];
  if (::pipe(in) != 0) std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int from = input_file.empty() ? in[0] : ::open(input_file.c_str(), O_RDONLY);
    const int to = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(from, STDIN_FILENO);
    ::dup2(to, STDOUT_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    if (::chdir(dir.c_str()) == 0) ::execl(program, program, nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  long peak_kib = -1;
  if (peak && !input.empty()) {
    write_all(in[1], input.substr(0, input.size() - 1));
    peak_kib = peak_while_waiting(pid, in[1]);
    write_all(in[1], input.substr(input.size() - 1));
  } else {
    write_all(in[1], input);
  }
  ::close(in[1]);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // ended, not yet reaped
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long writes = io_field(pid, "syscw");
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {seconds, peak_kib, writes, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string session(long round_trips) {
  std::string script;
  script.reserve(static_cast<std::size_t>(round_trips) * 2 + 1);
  for (long i = 0; i < round_trips; ++i) script += "1\x1b";
  return script + "0";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  if (counts.empty()) counts = {1, 10000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                    : tmp != nullptr                          ? tmp
                                                              : "/tmp";
  dir += "/dinggou-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const std::string output = dir + "/output";

  std::printf("%10s %14s %10s %10s %8s %12s %12s %14s\n", "round trips", "output bytes",
              "program s", "cat s", "ratio", "trips/s", "peak KiB", "write calls");
  for (const long n : counts) {
    const std::string input = session(n);
    // Once to keep the output for cat; then timed, its output to /dev/null.
    const Measured kept = run(DINGGOU_PROGRAM, dir, input, "", output, true);
    const auto bytes = std::filesystem::file_size(output);
    // The best of three runs each: the least disturbed by whatever else the machine does.
    Measured program = run(DINGGOU_PROGRAM, dir, input, "", "/dev/null");
    Measured cat = run("/bin/cat", dir, "", output, "/dev/null");
    for (int again = 0; again < 2; ++again) {
      const Measured p = run(DINGGOU_PROGRAM, dir, input, "", "/dev/null");
      const Measured c = run("/bin/cat", dir, "", output, "/dev/null");
      if (p.seconds < program.seconds) program = p;
      if (c.seconds < cat.seconds) cat = c;
    }
    std::printf("%10ld %14ju %10.3f %10.3f %8.2f %12.0f %12ld %14ld%s\n", n,
                static_cast<std::uintmax_t>(bytes), program.seconds, cat.seconds,
                program.seconds / cat.seconds, static_cast<double>(n) / program.seconds,
                kept.peak_kib, program.writes,
                kept.exit_status == 0 && program.exit_status == 0 ? "" : "  (not exit status 0)");
  }
  std::printf(
      "times: the best of three runs; write calls: for the output (start-up finds the\n"
      "catalogue file as it would write it); peak: the program's own, read while it waits\n");
  std::filesystem::remove_all(dir);
  return 0;
}
