/*
 * Sends buffered bytes to the platform in order, remembering them by rows only while the flag is
 * set.
 */
#include "dialogue/console/output.h"

#include "system/platform.h"

namespace console {
// Out of line, so that put() stays small.
[[gnu::noinline]] void put_in_parts(Output& out, const char* bytes, std::size_t size) {
  while (size > 0) {
    // Checked only while bytes remain, so a buffer filled exactly stays unwritten until a later
    // call.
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
  if (out.keeps_rows) remember(out.rows, out.bytes, out.size);
  platform::write(out.bytes, out.size);
  out.size = 0;
}

void rows_stand_still(Output& out) {
  flush(out);
  out.keeps_rows = false;
}

void rows_follow_text(Output& out, bool line_break) {
  // The editor's bytes must go out before the flag turns true, or they would be remembered as
  // program text.
  flush(out);
  out.keeps_rows = true;
  if (line_break) begin_row(out.rows);
}

}  // namespace console
