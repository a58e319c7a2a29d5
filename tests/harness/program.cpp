#include "tests/harness/program.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tests/harness/tmux.h"
#include "tests/harness/work_dir.h"

namespace harness {

const std::string& program() {
  static const std::string path = [] {
    const char* set = std::getenv("DINGGOU_TEST_PROGRAM");
    std::string chosen(set != nullptr && *set != '\0' ? set : DINGGOU_PROGRAM);
    // Wine's loader now and then finds the page it shares with its server already taken by a
    // mapping that randomization put there, and starts nothing (status 1, "failed to map the
    // shared user data"). Without randomization every start is laid out the same. Every child
    // inherits this; where the system refuses it, wine runs as before.
    if (chosen.ends_with(".exe")) (void)::personality(ADDR_NO_RANDOMIZE);
    return chosen;
  }();
  return path;
}

bool windows_program() { return program().ends_with(".exe"); }

const std::string& program_built_here() {
  static const std::string path = DINGGOU_PROGRAM;
  return path;
}

const char* no_strace() {
  if (windows_program()) return "strace sees wine, not the Windows program's own calls";
  if (::access("/usr/bin/strace", X_OK) != 0) return "no strace here (Debian: strace)";
  return nullptr;
}

std::vector<std::string> under_strace(const std::vector<std::string>& arguments) {
  std::vector<std::string> wrapper = {"/usr/bin/strace", "-o", "/dev/null"};
  wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
  return wrapper;
}

namespace {

[[nodiscard]] bool become(int user) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
         ::setresuid(user, user, user) == 0;
}

void set_limits(const Process& process) {
  if (process.open_files > 0) {
    const rlimit limit{static_cast<rlim_t>(process.open_files),
                       static_cast<rlim_t>(process.open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  // A write past the limit then fails with EFBIG, a real short write, instead of a signal.
  if (process.file_size_limit >= 0 || process.file_size_limited_later) ::signal(SIGXFSZ, SIG_IGN);
  if (process.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(process.file_size_limit), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
}

std::vector<std::string> environment_of(const Process& process) {
  // What the process gives comes first: it is what the program finds.
  std::vector<std::string> environment = process.environment;
  // No readline init file of the user's who runs the tests: the line editor's keys as they are
  // by default, whoever runs them (a test of the init file sets INPUTRC before this).
  environment.insert(environment.end(), {"PATH=/usr/bin:/bin", "TERM=xterm", "INPUTRC=/dev/null"});
  environment.insert(environment.end(), process.locale.begin(), process.locale.end());
  // A sanitizer's options say where its reports go. Under strace, the leak checker cannot
  // trace the program itself: it would end it.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      const bool traced = !process.wrapper.empty() && std::string_view(name) == "ASAN_OPTIONS";
      environment.push_back(std::string(name) + "=" + value + (traced ? ":detect_leaks=0" : ""));
    }
  }
  if (windows_program()) {
    // wine finds its prefix and its server as the test run has set them up.
    // TMPDIR among them: where it is set, wine's server is found through it.
    // One the process gives itself (another user's wine) stands alone: wine takes the last.
    const auto given = [&](const std::string& name) {
      for (const std::string& variable : process.environment) {
        if (variable.starts_with(name + "=")) return true;
      }
      return false;
    };
    for (const char* name : {"HOME", "TMPDIR", "WINEPREFIX", "WINESERVER", "WINELOADER"}) {
      if (const char* value = std::getenv(name); value != nullptr && !given(name)) {
        environment.push_back(std::string(name) + "=" + value);
      }
    }
    environment.push_back("WINEDEBUG=-all");
  }
  return environment;
}

}  // namespace

std::string with_programs_environment() {
  std::string command = "env -i";
  for (const std::string& variable : environment_of(Process{})) command += " " + quoted(variable);
  return command + " ";
}

namespace {

// Whether the user `nobody` may run the program at `path` (or enter the folder).
bool others_may_run(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(become(nobody) && ::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t copied_by = 0;
std::string copy_folder;

void remove_copy() {
  if (::getpid() == copied_by) std::filesystem::remove_all(copy_folder);
}

// The program as another user may run it: where it is built, or, where that user may not reach
// it there (a checkout in root's home), a copy in a folder of the tests' own that every user may
// enter, removed when the tests end.
const std::string& program_for_others() {
  static const std::string path = [] {
    if (others_may_run(program())) return program();
    std::string folder = temporary_folder() + "/dinggou-program-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr || ::chmod(folder.c_str(), 0755) != 0) return program();
    copy_folder = folder;
    copied_by = ::getpid();
    std::atexit(remove_copy);
    const std::string copy = folder + "/dinggou";
    std::error_code error;
    std::filesystem::copy_file(program(), copy, error);
    if (error || ::chmod(copy.c_str(), 0755) != 0) return program();
    return copy;
  }();
  return path;
}

// The wrapper, wine where the program is the Windows one, the program and its arguments.
std::vector<std::string> command_of(const Process& process) {
  std::vector<std::string> arguments = process.wrapper;
  const std::string& chosen =
      process.built_here ? program_built_here()
      : (process.user >= 0 || process.wrapper_changes_user) && !windows_program()
          ? program_for_others()
          : program();
  if (chosen.ends_with(".exe")) {
    const char* wine = std::getenv("DINGGOU_TEST_WINE");
    arguments.push_back(wine != nullptr && *wine != '\0' ? wine : "/usr/bin/wine");
  }
  arguments.push_back(chosen);
  arguments.insert(arguments.end(), process.arguments.begin(), process.arguments.end());
  return arguments;
}

}  // namespace

const char* no_other_user() {
  if (windows_program()) return "a test of the program's own calls, which wine's are not";
  if (::geteuid() != 0) return "not root: the program cannot be run as another user";
  static const std::string not_there =
      "the user nobody may not enter the tests' folder " + temporary_folder() + " (TMPDIR)";
  if (!others_may_run(temporary_folder())) return not_there.c_str();
  if (!others_may_run(program_for_others())) {
    return "the user nobody may not run the program, nor a copy of it in the tests' folder";
  }
  return nullptr;
}

const std::string& user_name() {
  static const std::string name = [] {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? std::string(entry->pw_name) : std::to_string(::geteuid());
  }();
  return name;
}

void exec_program(const std::string& dir, const Process& process) {
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  if (process.own_group && ::setpgid(0, 0) != 0) ::_exit(126);
  if (process.user >= 0 && !become(process.user)) ::_exit(126);
  if (process.umask >= 0) ::umask(static_cast<mode_t>(process.umask));
  set_limits(process);
  ::signal(SIGPIPE, SIG_DFL);  // the tests ignore it; the program gets it as from a shell
  if (process.input_nonblocking) ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
  if (process.output_nonblocking) ::fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
  if (process.stop_ignored) ::signal(SIGTSTP, SIG_IGN);
  for (int signal : process.ignored) ::signal(signal, SIG_IGN);
  if (process.output_closed) ::close(STDOUT_FILENO);
  if (process.output_full) {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(126);
  }
  if (process.error_closed) ::close(STDERR_FILENO);
  std::vector<std::string> environment = environment_of(process);
  std::vector<std::string> arguments = command_of(process);
  std::vector<char*> envp, argv;
  for (std::string& variable : environment) envp.push_back(variable.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace harness
