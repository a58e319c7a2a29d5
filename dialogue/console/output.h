#pragma once
// The output on its way to standard output: one buffer, written out when it is full and before
// the program waits for input, so that a screen goes out in one write and a piped session in
// whole buffers. Where lines are edited, it also remembers what the program has written on the
// last row so far, and the row before it: the prompt a line is edited after, the question a key
// read waits on.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "dialogue/console/platform.h"

namespace console {

inline constexpr std::size_t row_capacity = 1024;  // the end of a longer row is kept

struct Row {
  char bytes[row_capacity];
  std::size_t size = 0;
};

struct Output {
  char bytes[platform::write_size];
  std::size_t size = 0;
  bool keeps_rows = false;  // whether what is written out is remembered by its rows
  Row row;                  // the last row, since its line break
  Row previous;             // the row before it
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

// The rows as far as they are remembered.
inline std::string_view last_row(const Output& out) { return {out.row.bytes, out.row.size}; }
inline std::string_view previous_row(const Output& out) {
  return {out.previous.bytes, out.previous.size};
}
// What is written out from now on is not the program's text, but the line editor's: the rows
// stay as they are until rows_follow_text(). `line_break`: the editor's output ended its row.
void rows_stand_still(Output& out);
void rows_follow_text(Output& out, bool line_break);

}  // namespace console
