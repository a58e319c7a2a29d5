#pragma once
// Runs the built program end to end: in a fresh temporary directory, with standard input and
// output on pipes or on a pseudo-terminal. Nothing here sleeps to synchronise: a test waits for
// an expected text or a terminal mode, with a generous limit after which it fails.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// The program the tests run: DINGGOU_TEST_PROGRAM if it is set, else the one just built.
const std::string& program();
// True when that is the Windows program, which the tests run under wine.
bool windows_program();

// Checks `done` every millisecond until it holds; false if the tests' limit passes first (10
// seconds; 40 for the Windows program, which wine may be slow to start).
[[nodiscard]] bool within_limit(const std::function<bool()>& done);

// A temporary directory, removed with everything in it when the test ends.
class WorkDir {
 public:
  WorkDir();
  explicit WorkDir(const std::string& parent);  // made inside `parent`
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }
  bool exists(std::string_view name) const;
  // The file's bytes; "(no regular file)" for anything else, which is never read (a FIFO would
  // block).
  std::string read(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// How the program is started.
struct Setup {
  std::vector<std::string> locale = {"LC_ALL=C"};  // the locale variables of its environment
  bool output_closed = false;                      // standard output closed when it starts
  bool error_closed = false;                       // standard error likewise
  int open_files = 0;                              // a limit on its open files; 0: none
  std::vector<std::string> arguments;              // its command line, after its name
  bool error_captured = false;                     // standard error on a pipe, into `error`
  std::vector<std::string> wrapper;                // a command the program is run under (strace)
  bool input_nonblocking = false;                  // its standard input left non-blocking
  bool stop_ignored = false;                       // SIGTSTP ignored when it starts
  std::vector<int> ignored;                        // more signals ignored when it starts
  // A limit on the size of the files it writes, from the start (-1: none) or later, by
  // Running::limit_file_size; either way with SIGXFSZ ignored, so that a write past it fails.
  long file_size_limit = -1;
  bool file_size_limited_later = false;
  // On a pseudo-terminal: standard input a pipe (what send() writes), or standard output the
  // file "output" in the working directory, the other streams on the terminal.
  bool input_piped = false;
  bool output_to_file = false;
  int columns = 80;                    // the pseudo-terminal's width
  bool utf8_erase = false;             // its IUTF8 flag set, as inside a UTF-8 terminal
  bool output_to_closed_pipe = false;  // standard output a pipe that nobody reads any more
};

// The program run under strace with these arguments (fault injection): the Setup's wrapper.
// Empty, with `why` set, where strace cannot be used here.
std::vector<std::string> under_strace(const std::vector<std::string>& arguments, const char*& why);

struct Outcome {
  std::string output;
  std::string error;  // standard error, if captured
  int exit_code;      // -1 when a signal ended the program
  int signal;         // the signal that ended it, 0 when it exited
};

// The common part of a running program: its output so far and its end.
class Running {
 public:
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Reads output until `text` appears after the last text waited for. False if the program
  // ends or 10 seconds pass first.
  [[nodiscard]] bool wait_for(std::string_view text);
  const std::string& output() const { return output_; }
  // Waits until the program has `path` open; its descriptor, or -1 if the limit passes first.
  [[nodiscard]] int wait_for_open(const std::string& path) const;
  pid_t pid() const { return pid_; }
  // Limits the size of the files it writes from now on (as Setup::file_size_limit; -1: none).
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

// The program with standard input and output on pipes.
class PipeRun : public Running {
 public:
  explicit PipeRun(const WorkDir& dir, const Setup& setup = {});
  ~PipeRun();
  void send(std::string_view bytes);
  Outcome finish();  // ends the input, takes the rest of the output, waits for the end

 private:
  int in_fd_ = -1;
};

// The whole script on a pipe, the input ending after it.
Outcome run_script(const WorkDir& dir, std::string_view script, const Setup& setup = {});
// The same, but the script waits until `shown` has appeared and `edit` has changed the files.
Outcome run_edited(const WorkDir& dir, std::string_view shown, const std::function<void()>& edit,
                   std::string_view script);

// The program on a pseudo-terminal, as its controlling terminal. With job control, a small
// stand-in for a shell leads the session and runs the program as its foreground job, so that
// the program can be stopped and continued as under a real shell.
class PtyRun : public Running {
 public:
  explicit PtyRun(const WorkDir& dir, const Setup& setup = {}, bool job_control = false);
  ~PtyRun();
  void send(std::string_view bytes);
  termios settings() const;
  void set_settings(const termios& settings) const;  // as a shell does while the job is stopped
  const termios& initial_settings() const { return initial_; }
  // Waits until the terminal is (or is no longer) in the program's key mode: no canonical
  // mode, no echo.
  [[nodiscard]] bool wait_for_key_mode(bool key_mode) const;
  Outcome finish();  // waits for the end, then takes the rest of the output
  pid_t program() const { return program_; }
  [[nodiscard]] bool wait_stopped() const;  // until the program is stopped by a signal

 private:
  pid_t program_ = -1;
  int in_fd_ = -1;     // where send() writes: the terminal, or the pipe of standard input
  int slave_fd_ = -1;  // held, so that the settings can be read after the program has ended
  termios initial_{};
};

bool same_settings(const termios& a, const termios& b);
// Why the terminal tests cannot run here, or nullptr if they can: they need a pseudo-terminal,
// and a program that takes it for its terminal.
const char* no_terminal_tests();

// The output a terminal shows for `text`: each line break becomes CR LF.
std::string on_terminal(std::string_view text);

// Text converted between GBK and UTF-8 by the C library's converter; empty if it has none.
std::string utf8_of(std::string_view gbk);
std::string gbk_of(std::string_view utf8);

// Compares bytes as a failing test can afford to: on a difference it tells the two lengths and
// where they first differ, with a little of each side there, never the whole of long outputs.
testing::AssertionResult same_bytes(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected);

}  // namespace harness

#define EXPECT_SAME_BYTES(actual, expected) \
  EXPECT_PRED_FORMAT2(harness::same_bytes, actual, expected)
#define ASSERT_SAME_BYTES(actual, expected) \
  ASSERT_PRED_FORMAT2(harness::same_bytes, actual, expected)
