// The console's platform part for the fuzzer: input from a byte buffer, output counted and
// dropped, never a terminal. A dialogue that keeps printing without taking input stops here.

#include "fuzz/platform_buffer.h"

#include <cstdlib>
#include <cstring>

#include "dialogue/platform.h"

namespace console::platform {
namespace {

const unsigned char* input = nullptr;
std::size_t input_left = 0;
std::size_t output_since_input = 0;

// More than any screen prints for the words of one read buffer: a line of 2048 words that are
// no goods number shows 2048 number prompts.
constexpr std::size_t output_without_input_limit = std::size_t{16} << 20;

}  // namespace

void set_input(const unsigned char* bytes, std::size_t size) {
  input = bytes;
  input_left = size;
  output_since_input = 0;
}

Streams start() { return Streams{false, false, false}; }

void finish() {}

void write(const char*, std::size_t size) {
  output_since_input += size;
  if (output_since_input > output_without_input_limit) std::abort();  // a screen in a loop
}

void write_error(const char*, std::size_t) {}

std::size_t read(unsigned char* bytes, std::size_t size) {
  const std::size_t n = size < input_left ? size : input_left;
  std::memcpy(bytes, input, n);
  input += n;
  input_left -= n;
  if (n > 0) output_since_input = 0;
  return n;
}

bool input_waiting(int) { return input_left > 0; }

bool enter_key_mode() { return true; }

void leave_key_mode() {}

}  // namespace console::platform
