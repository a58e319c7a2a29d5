#include "dialogue/console/output.h"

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

void new_row(Output& out) {
  out.previous = out.row;
  out.row.size = 0;
}

// Only the last two rows matter: the bytes are looked at from their end.
void remember_rows(Output& out, const char* bytes, std::size_t size) {
  const char* end = bytes + size;
  const char* row = end;  // the last row begins after the last line break
  while (row > bytes && row[-1] != '\n') --row;
  if (row == bytes) return keep_end(out.row, bytes, size);
  const char* previous = row - 1;
  while (previous > bytes && previous[-1] != '\n') --previous;
  if (previous == bytes) {
    new_row(out);  // the row so far goes on to the line break
  } else {
    out.previous.size = 0;
  }
  keep_end(out.previous, previous, static_cast<std::size_t>(row - 1 - previous));
  out.row.size = 0;
  keep_end(out.row, row, static_cast<std::size_t>(end - row));
}

}  // namespace

// Out of line, so that put() stays small.
[[gnu::noinline]] void put_in_parts(Output& out, const char* bytes, std::size_t size) {
  while (size > 0) {
    if (out.size == sizeof out.bytes) flush(out);
    const std::size_t room = sizeof out.bytes - out.size;
    const std::size_t part = size < room ? size : room;
    std::memcpy(out.bytes + out.size, bytes, part);
    out.size += part;
    bytes += part;
    size -= part;
  }
}

void flush(Output& out) {
  if (out.size == 0) return;
  if (out.keeps_rows) remember_rows(out, out.bytes, out.size);
  platform::write(out.bytes, out.size);
  out.size = 0;
}

void rows_stand_still(Output& out) {
  flush(out);
  out.keeps_rows = false;
}

void rows_follow_text(Output& out, bool line_break) {
  flush(out);
  out.keeps_rows = true;
  if (line_break) new_row(out);
}

}  // namespace console
