// Bytes in and out on POSIX systems: write and read until all is moved, over a signal that cuts
// a call short; pread at a place of its own; errno, and what it comes to.

#include "system/byte_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace io {

// A descriptor that another program left non-blocking (a terminal's or a pipe's open file
// description is shared) is waited on as the reads wait, not given up on.
bool write_all(int fd, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable = {fd, POLLOUT, 0};
      if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
      return false;
    }
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool read_at(int fd, std::size_t offset, unsigned char* bytes, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

int last_error() { return errno; }

Cause cause_of(int error) {
  switch (error) {
    case 0: return Cause::none;
    case EACCES:
    case EPERM: return Cause::no_permission;
    case EROFS: return Cause::read_only;
    case ENOSPC:
    case EDQUOT: return Cause::no_space;
    case ENOENT: return Cause::gone;
    case EEXIST: return Cause::exists;
    case ENOTEMPTY: return Cause::not_empty;
    default: return Cause::other;
  }
}

}  // namespace io
