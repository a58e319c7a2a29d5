#pragma once
// What a running program has, however its streams are connected: its output so far, what it
// has open, its limits, its end.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace harness {

struct Outcome {
  std::string output;
  std::string error;  // standard error, if captured
  int exit_code;      // -1 when a signal ended the program
  int signal;         // the signal that ended it, 0 when it exited
};

// Whether the process is stopped, by a signal.
bool stopped(pid_t pid);

// Ends the test with what failed and the system's reason.
[[noreturn]] void fail(const char* what);

class Running {
 public:
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Reads output until `text` appears after the last text waited for. False if the program
  // ends or the tests' limit passes first.
  [[nodiscard]] bool wait_for(std::string_view text);
  const std::string& output() const { return output_; }
  // Waits until the program has `path` open; its descriptor, or -1 if the limit passes first.
  [[nodiscard]] int wait_for_open(const std::string& path) const;
  pid_t pid() const { return pid_; }
  // Limits the size of the files it writes from now on (as Process::file_size_limit; -1: none).
  void limit_file_size(long bytes) const;
  // The CPU time the process has used so far, in clock ticks.
  long cpu_ticks() const;

 protected:
  Running() = default;
  ~Running();
  bool read_some(int timeout_ms);  // false once the output has ended
  Outcome wait_exit();

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string output_;
  std::size_t seen_ = 0;  // the output before this is matched already
};

}  // namespace harness
