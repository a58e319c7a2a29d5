// The data files on POSIX systems: a new file made beside the old one with O_EXCL, fsync, rename
// over the name and fsync of the folder; scans opened with O_NOFOLLOW and O_NONBLOCK; the folder
// claimed with flock, which the kernel lets go when the process ends.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "goods/file_system.h"

namespace goods::file_system {

int create_new(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool sync(int fd) { return ::fsync(fd) == 0; }

bool close(int fd) { return ::close(fd) == 0; }

Replaced replace(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return Replaced::refused;
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Replaced::not_synced;
  // A file system that cannot sync a folder (EINVAL) keeps its names by other means.
  const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
  ::close(folder);
  return synced ? Replaced::done : Replaced::not_synced;
}

void remove(const char* name) { ::unlink(name); }

int open_regular(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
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

bool claim_folder() {
  static int claim = -1;  // held open for the rest of the process: the claim is its lock
  if (claim >= 0) return true;
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return true;  // a folder that cannot be read is not shared through us
  if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(folder);
    return !held;
  }
  claim = folder;
  return true;
}

}  // namespace goods::file_system
