#pragma once
// The program on a pseudo-terminal, as its controlling terminal. With job control, a small
// stand-in for a shell leads the session and runs the program as its foreground job, so that
// the program can be stopped and continued as under a real shell.

#include <sys/types.h>
#include <termios.h>

#include <string_view>

#include "tests/harness/program.h"
#include "tests/harness/running.h"
#include "tests/harness/work_dir.h"

namespace harness {

struct Pty {
  int columns = 80;             // the terminal's width
  bool utf8_erase = false;      // its IUTF8 flag set, as inside a UTF-8 terminal
  bool echo = true;             // its echo as the program finds it (stty -echo: false)
  bool keys_undefined = false;  // its erase, kill, word-erase and end-of-file keys off (undef)
  bool job_control = false;     // run as the foreground job of a stand-in shell
  // Standard input a pipe (what send() writes), or standard output the file "output" in the
  // working directory, or a pipe that nobody reads any more; the other streams the terminal.
  bool input_piped = false;
  bool output_to_file = false;
  bool output_to_closed_pipe = false;
};

class PtyRun : public Running {
 public:
  explicit PtyRun(const WorkDir& dir, const Process& process = {}, const Pty& pty = {});
  ~PtyRun();
  void send(std::string_view bytes);
  termios settings() const;
  void set_settings(const termios& settings) const;  // as a shell does while the job is stopped
  // With job_control, what the stand-in shell does as bash does: takes the terminal with its
  // line editor's settings (lnext undefined) while the job is stopped; fg.
  void shell_takes_terminal() const;
  void shell_gives_foreground() const;
  const termios& initial_settings() const { return initial_; }
  // Waits until the terminal is (or is no longer) in the program's key mode: no canonical
  // mode, no echo.
  [[nodiscard]] bool wait_for_key_mode(bool key_mode) const;
  Outcome finish();  // waits for the end, then takes the rest of the output
  // After the end: what was typed and the program left for the shell, as the shell would read
  // it (a whole line, in the settings given back).
  std::string left_for_the_shell() const;
  pid_t program() const { return program_; }
  [[nodiscard]] bool wait_stopped() const;  // until the program is stopped by a signal
  // Whether the program waits for input now (in a read or a poll), and how often it has waited
  // for anything so far: a signal handled at a key read shows as more waits, the last for input
  // again.
  bool waiting_for_input() const;
  long waits() const;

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

}  // namespace harness
