/*
 * Collects output in one buffer and hands it to the platform when more must go in than fits, or
 * when a caller flushes. While rows are kept, each flush also passes its bytes to the row memory,
 * which holds the current row and the one before it.
 */
#include "dialogue/output.h"

namespace console {
namespace {

void keep_end(Row& row, const char* bytes, std::size_t size) {
  // Cutting an oversized piece to its tail first also keeps the drop below from exceeding what the
  // row holds.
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

void remember_rows(Output& out, const char* bytes, std::size_t size) {
  for (const char* end; (end = static_cast<const char*>(std::memchr(bytes, '\n', size)));) {
    keep_end(out.row, bytes, static_cast<std::size_t>(end - bytes));
    new_row(out);
    size -= static_cast<std::size_t>(end - bytes) + 1;
    bytes = end + 1;
  }
  keep_end(out.row, bytes, size);
}

}  // namespace

// Out of line, so that put() stays small.
[[gnu::noinline]] void put_in_parts(Output& out, const char* bytes, std::size_t size) {
  while (size > 0) {
    // Flushes only while bytes remain, so an exactly filled buffer stays pending.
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
  // Flushed before the switch, so text buffered until now is not remembered unless rows were kept
  // already.
  flush(out);
  out.keeps_rows = true;
  if (line_break) new_row(out);
}

}  // namespace console
