#pragma once
// The output on its way to standard output: one buffer, written out when it is full and before
// the program waits for input, so that a screen goes out in one write and a piped session in
// whole buffers. Where lines are edited, it also remembers what the last row holds so far: the
// prompt a line is edited after.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "dialogue/platform.h"

namespace console {

inline constexpr std::size_t row_capacity = 256;  // the end of a longer row is kept

struct Output {
  char bytes[platform::write_size];
  std::size_t size = 0;
  bool keeps_row = false;  // whether the last row is remembered
  char row[row_capacity];
  std::size_t row_size = 0;
};

void put_in_parts(Output& out, const char* bytes, std::size_t size);

// Every byte the program shows passes here: kept small, so that it is inlined into each print.
inline void put(Output& out, const char* bytes, std::size_t size) {
  if (size > sizeof out.bytes - out.size) return put_in_parts(out, bytes, size);
  std::memcpy(out.bytes + out.size, bytes, size);
  out.size += size;
}

// Writes out what is buffered.
void flush(Output& out);

// What the last row holds of what has been written out, as far as it is remembered.
inline std::string_view last_row(const Output& out) { return {out.row, out.row_size}; }

}  // namespace console
