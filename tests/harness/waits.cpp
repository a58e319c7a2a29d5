/*
 * Polls a condition about once a millisecond against a steady-clock deadline, so a change of the
 * system's time neither shortens nor lengthens a test's wait.
 */
#include "tests/harness/waits.h"

#include <chrono>
#include <thread>

#include "tests/harness/program.h"

namespace harness {

int limit_ms() { return windows_program() ? 40000 : 10000; }

bool within_limit(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms());
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace harness
