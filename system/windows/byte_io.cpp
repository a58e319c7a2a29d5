// Bytes in and out on Windows: WriteFile in parts a pipe takes whole, _read, ReadFile at a place
// of its own; GetLastError, and what it comes to.

#include "system/byte_io.h"

#include <io.h>
#include <windows.h>

#include "system/windows/handles.h"

namespace io {

// Sends at most 65536 bytes a call and moves on by what was really written, so a short write is
// continued. A call that writes nothing counts as failure, or the loop would never end. After
// false, earlier parts may already be out; a size of 0 is true without a call.
bool windows::write_all(void* handle, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    DWORD written = 0;
    const DWORD part = size < 65536 ? static_cast<DWORD>(size) : 65536;
    if (!WriteFile(handle, at, part, &written, nullptr) || written == 0) return false;
    at += written;
    size -= written;
  }
  return true;
}

bool write_all(int fd, const void* bytes, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && windows::write_all(handle, bytes, size);
}

// Goes on after short reads until `size` bytes are in. End of file and a failed read both just end
// the loop, so a count below `size` does not tell which it was.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const int n = _read(fd, bytes + got, static_cast<unsigned>(size - got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool read_at(int fd, std::size_t offset, unsigned char* bytes, std::size_t size, std::size_t& got) {
  got = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  while (got < size) {
    OVERLAPPED at{};
    // The place is worked out anew for each part and split into 32-bit halves: 4 GiB + 5 becomes
    // OffsetHigh 1, Offset 5.
    const unsigned long long from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    if (!ReadFile(handle, bytes + got, static_cast<DWORD>(size - got), &n, &at)) {
      // Reading at or past the end is no failure: `got` then holds what came before it, perhaps 0.
      return GetLastError() == ERROR_HANDLE_EOF;
    }
    if (n == 0) break;
    got += n;
  }
  return true;
}

// Must be asked straight after the call that failed, as a later system call may overwrite the
// value.
int last_error() { return static_cast<int>(GetLastError()); }

Cause cause_of(int error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_SUCCESS: return Cause::none;
    case ERROR_ACCESS_DENIED: return Cause::no_permission;
    case ERROR_WRITE_PROTECT: return Cause::read_only;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Cause::no_space;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return Cause::gone;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Cause::exists;
    case ERROR_DIR_NOT_EMPTY: return Cause::not_empty;
    default: return Cause::other;
  }
}

}  // namespace io
