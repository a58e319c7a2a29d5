// What a start costs: the program started with "0" on a pipe (the menu, then the farewell) and
// its output to /dev/null, beside `sh -c :` started the same way, turn about, so that both meet
// the same load. Prints the median and the best of each and their ratio. Usage:
// dinggou_startup_bench [RUNS] (default 2000), in a folder of its own under $TMPDIR.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One start of `argv` in `dir`, "0" on its standard input; its time in microseconds.
double one_start(const char* const* argv, const std::string& dir) {
  int in[2];
  if (::pipe(in) != 0) std::exit(1);
  (void)!::write(in[1], "0", 1);
  ::close(in[1]);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(in[0]);
  int status = 0;
  (void)::waitpid(child, &status, 0);
  const auto took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(took).count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (runs <= 0) return 2;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/startup-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const char* program[] = {DINGGOU_PROGRAM, nullptr};
  const char* shell[] = {"/bin/sh", "-c", ":", nullptr};
  std::vector<double> ours, sh;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(one_start(program, dir));
    sh.push_back(one_start(shell, dir));
  }
  std::filesystem::remove_all(dir);
  const double ours_median = median(ours), sh_median = median(sh);
  std::printf("%-28s %10s %10s\n", "start, us", "median", "best");
  std::printf("%-28s %10.0f %10.0f\n", "dinggou, menu and farewell", ours_median,
              *std::min_element(ours.begin(), ours.end()));
  std::printf("%-28s %10.0f %10.0f\n", "sh -c :", sh_median,
              *std::min_element(sh.begin(), sh.end()));
  std::printf("ratio of the medians: %.2f (%d starts each, turn about)\n", ours_median / sh_median,
              runs);
  return 0;
}
