/*
 * Runs the program in a child with its standard streams on pipes and feeds it a script. The
 * constructor forks and keeps the test's pipe ends, send writes while draining output, and finish
 * closes the input and collects the outcome.
 */
#include "tests/harness/pipe_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace harness {

PipeRun::PipeRun(const WorkDir& dir, const Process& process, const Pipes& pipes) {
  int in[2], out[2], err[2] = {-1, -1};
  // Close-on-exec drops these originals at the exec while the dup2 copies survive; a write end of
  // its own input left in the program would hide the end of input from it.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
  if (pipes.error_captured && ::pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    if (pipes.error_captured) ::dup2(err[1], STDERR_FILENO);
    exec_program(dir.path(), process);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (pipes.error_captured) ::close(err[1]);
  err_fd_ = err[0];
  in_fd_ = in[1];
  out_fd_ = out[0];
  ::fcntl(in_fd_, F_SETFL, O_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it has read everything
}

PipeRun::~PipeRun() {
  if (in_fd_ >= 0) ::close(in_fd_);
}

void PipeRun::send(std::string_view bytes) {
  // Keep reading the output meanwhile, so that neither side waits for the other.
  while (!bytes.empty()) {
    const ssize_t n = ::write(in_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The input pipe is full, so take some output before trying the write again.
      if (!read_some(10)) return;
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the program has ended
    }
  }
}

Outcome PipeRun::finish() {
  ::close(in_fd_);
  // Keeps the destructor from closing this number again, when it may already belong to another
  // file.
  in_fd_ = -1;
  return wait_exit();
}

Outcome run_script(const WorkDir& dir, std::string_view script, const Process& process,
                   const Pipes& pipes) {
  PipeRun run(dir, process, pipes);
  run.send(script);
  return run.finish();
}

Outcome run_edited(const WorkDir& dir, std::string_view shown, const std::function<void()>& edit,
                   std::string_view script) {
  PipeRun run(dir);
  // Without the expected text, neither the edit nor the script happens; the input just ends.
  if (!run.wait_for(shown)) return run.finish();
  edit();
  run.send(script);
  return run.finish();
}

}  // namespace harness
