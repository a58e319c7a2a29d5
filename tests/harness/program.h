#pragma once
// The program the end-to-end tests run, and how its process starts, whatever its streams are
// connected to (pipe_run.h, pty_run.h).

#include <string>
#include <vector>

namespace harness {

// The program the tests run: DINGGOU_TEST_PROGRAM if it is set, else the one just built. For the
// Windows program, the processes the tests start from then on (wine among them) lay out their
// memory without address-space randomization, where the system allows that.
const std::string& program();
// True when that is the Windows program, which the tests run under wine.
bool windows_program();

// How the program's process is started.
struct Process {
  std::vector<std::string> locale = {"LC_ALL=C"};  // the locale variables of its environment
  std::vector<std::string> arguments = {};         // its command line, after its name
  std::vector<std::string> wrapper = {};           // a command it is run under (strace)
  bool output_closed = false;                      // standard output closed when it starts
  bool error_closed = false;                       // standard error likewise
  bool output_full = false;         // standard output /dev/full, where every write fails (ENOSPC)
  int open_files = 0;               // a limit on its open files; 0: none
  bool input_nonblocking = false;   // its standard input left non-blocking
  bool output_nonblocking = false;  // its standard output likewise
  bool stop_ignored = false;        // SIGTSTP ignored when it starts
  std::vector<int> ignored = {};    // more signals ignored when it starts
  // A limit on the size of the files it writes, from the start (-1: none) or later, by
  // Running::limit_file_size; either way with SIGXFSZ ignored, so that a write past it fails.
  long file_size_limit = -1;
  bool file_size_limited_later = false;
  int user = -1;                      // another user (and group) it runs as; -1: as the tests run
  bool wrapper_changes_user = false;  // the wrapper runs it as another user (setpriv)
  int umask = -1;                     // the umask it starts with; -1: the tests' own
  // More of its environment, before the rest (and so found first: TERM=dumb).
  std::vector<std::string> environment = {};
  // The program built here for this system, even where the tests run the Windows program.
  bool built_here = false;
  // A process group of its own, which the tests' process keeps from being orphaned wherever
  // the tests run: a stop signal stops it.
  bool own_group = false;
};

// Why strace cannot be used here, or nullptr if it can.
const char* no_strace();
// The program run under strace with these arguments (fault injection): a Process's wrapper.
std::vector<std::string> under_strace(const std::vector<std::string>& arguments);

// Why the program cannot be run as another user here, or nullptr if it can: that needs root,
// and a program the user `nobody` may run.
const char* no_other_user();
inline constexpr int nobody = 65534;
// The name of the user the tests run as, as the C library's user database gives it (the number
// where it names none): the name the program writes for that user.
const std::string& user_name();

// The program built here for this system, whatever program() is.
const std::string& program_built_here();

// The start of a shell command that runs what follows in the small fixed environment the
// program gets (wine's variables among them): `env -i` and the variables, quoted.
std::string with_programs_environment();

// In a child process: becomes the program, in `dir`, with a small fixed environment.
[[noreturn]] void exec_program(const std::string& dir, const Process& process);

}  // namespace harness
