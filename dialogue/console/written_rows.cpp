#include "dialogue/console/written_rows.h"

#include <cstring>

namespace console {
namespace {

void keep_end(Row& row, const char* bytes, std::size_t size) {
  if (size > sizeof row.bytes) {
    bytes += size - sizeof row.bytes;
    size = sizeof row.bytes;
  }
  if (row.size + size > sizeof row.bytes) {  // the row keeps its end
    const std::size_t dropped = row.size + size - sizeof row.bytes;
    std::memmove(row.bytes, row.bytes + dropped, row.size - dropped);
    row.size -= dropped;
  }
  std::memcpy(row.bytes + row.size, bytes, size);
  row.size += size;
}

}  // namespace

void begin_row(WrittenRows& rows) {
  rows.previous = rows.last;
  rows.last.size = 0;
}

// Only the last two rows matter: the bytes are looked at from their end.
void remember(WrittenRows& rows, const char* bytes, std::size_t size) {
  const char* end = bytes + size;
  const char* row = end;  // the last row begins after the last line break
  while (row > bytes && row[-1] != '\n') --row;
  if (row == bytes) return keep_end(rows.last, bytes, size);
  const char* previous = row - 1;
  while (previous > bytes && previous[-1] != '\n') --previous;
  if (previous == bytes) {
    begin_row(rows);  // the row so far goes on to the line break
  } else {
    rows.previous.size = 0;
  }
  keep_end(rows.previous, previous, static_cast<std::size_t>(row - 1 - previous));
  rows.last.size = 0;
  keep_end(rows.last, row, static_cast<std::size_t>(end - row));
}

}  // namespace console
