#pragma once
// What the program has written on the screen's last row so far, since its line break, and on
// the row before it: the prompt a line is edited after, the question a key read waits on again
// after a stop. Only the end of a longer row is kept.

#include <cstddef>
#include <string_view>

#include "dialogue/console/limits.h"

namespace console {

struct Row {
  char bytes[row_capacity];
  std::size_t size = 0;
};

struct WrittenRows {
  Row last;
  Row previous;
};

// Bytes the program has written out, which may hold line breaks.
void remember(WrittenRows& rows, const char* bytes, std::size_t size);
// A line break written out by another hand than the program's texts (the line editor's).
void begin_row(WrittenRows& rows);

inline std::string_view last_row(const WrittenRows& rows) {
  return {rows.last.bytes, rows.last.size};
}
inline std::string_view previous_row(const WrittenRows& rows) {
  return {rows.previous.bytes, rows.previous.size};
}

}  // namespace console
