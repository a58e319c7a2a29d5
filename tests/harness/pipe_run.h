#pragma once
// The program with standard input and output on pipes, as a script or another program runs it.

#include <functional>
#include <string_view>

#include "tests/harness/program.h"
#include "tests/harness/running.h"
#include "tests/harness/work_dir.h"

namespace harness {

struct Pipes {
  bool error_captured = false;  // standard error on a pipe too, into Outcome::error
};

class PipeRun : public Running {
 public:
  explicit PipeRun(const WorkDir& dir, const Process& process = {}, const Pipes& pipes = {});
  ~PipeRun();
  void send(std::string_view bytes);
  Outcome finish();  // ends the input, takes the rest of the output, waits for the end

 private:
  int in_fd_ = -1;
};

// The whole script on a pipe, the input ending after it.
Outcome run_script(const WorkDir& dir, std::string_view script, const Process& process = {},
                   const Pipes& pipes = {});
// The same, but the script waits until `shown` has appeared and `edit` has changed the files.
Outcome run_edited(const WorkDir& dir, std::string_view shown, const std::function<void()>& edit,
                   std::string_view script);

}  // namespace harness
