#include "dialogue/output.h"

namespace console {
namespace {

void remember_row(Output& out, const char* bytes, std::size_t size) {
  for (std::size_t at = size; at > 0; --at) {
    if (bytes[at - 1] != '\n') continue;
    bytes += at;
    size -= at;
    out.row_size = 0;
    break;
  }
  if (size > sizeof out.row) {
    bytes += size - sizeof out.row;
    size = sizeof out.row;
  }
  if (out.row_size + size > sizeof out.row) {  // the row keeps its end
    const std::size_t dropped = out.row_size + size - sizeof out.row;
    std::memmove(out.row, out.row + dropped, out.row_size - dropped);
    out.row_size -= dropped;
  }
  std::memcpy(out.row + out.row_size, bytes, size);
  out.row_size += size;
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
  if (out.keeps_row) remember_row(out, out.bytes, out.size);
  platform::write(out.bytes, out.size);
  out.size = 0;
}

}  // namespace console
