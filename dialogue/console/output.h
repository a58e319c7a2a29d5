#pragma once
// The output on its way to standard output: one buffer, written out when it is full and before
// the program waits for input, so that a screen goes out in one write and a piped session in
// whole buffers. Where lines are edited, what it writes out is remembered by its rows.

#include <cstddef>
#include <cstring>

#include "dialogue/console/limits.h"
#include "dialogue/console/written_rows.h"

namespace console {

struct Output {
  char bytes[write_size];
  std::size_t size = 0;
  bool keeps_rows = false;  // whether what is written out is remembered by its rows
  WrittenRows rows;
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

// What is written out from now on is not the program's text, but the line editor's: the rows
// stay as they are until rows_follow_text(). `line_break`: the editor's output ended its row.
void rows_stand_still(Output& out);
void rows_follow_text(Output& out, bool line_break);

}  // namespace console
