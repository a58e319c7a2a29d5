// The data files on POSIX systems: a new file made beside the old one with O_EXCL, fsync, rename
// over the name and fsync of the folder; scans opened with O_NOFOLLOW and O_NONBLOCK; the folder
// claimed by flock on a lock file in it, and on the folder itself where it may be read.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "goods/file_system.h"

namespace goods::file_system {
namespace {

// Hidden, so that a listing of the folder shows the data files.
constexpr const char* lock_name = ".dinggou.lock";

int folder = -1;     // the working folder, where it may be read: its lock, its syncs
int lock_file = -1;  // the lock file, locked
bool claimed = false;

// A regular file opened without following a link and without waiting (a FIFO); -1 for
// anything else.
int regular(int fd) {
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// The lock file, made where it is missing: for writing where it can be (a lock on NFS needs
// that), for reading where it is another user's. Anything else at its name (a link, a FIFO) is
// removed first: the name is the program's, and is never opened through.
int open_lock_file() {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 2; ++tries) {
    int fd = ::open(lock_name, O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(lock_name, O_RDONLY | flags);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    if (fd < 0 && errno != ELOOP) return -1;
    ::unlink(lock_name);
  }
  return -1;
}

// 0 when locked: exclusively, or shared where a file opened for reading allows no more (NFS);
// EWOULDBLOCK when another process holds it; another errno when no lock can be had here.
int lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EBADF) return errno;
  return ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
}

// Whether the lock file's name still leads to the file locked: a copy that was ending may have
// removed it between its open and its lock here.
bool still_named(int fd) {
  struct stat locked {
  }, named{};
  return ::fstat(fd, &locked) == 0 && ::lstat(lock_name, &named) == 0 &&
         locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

// The lock file's claim: ours, held, or none where no lock file can be made or locked.
Claim claim_lock_file() {
  for (int tries = 0; tries < 100; ++tries) {
    const int fd = open_lock_file();
    if (fd < 0) return Claim::none;
    const int locked = lock(fd);
    if (locked == 0 && still_named(fd)) {
      lock_file = fd;
      return Claim::ours;
    }
    ::close(fd);
    if (locked == EWOULDBLOCK) return Claim::held;
    if (locked != 0) return Claim::none;
  }
  return Claim::none;
}

void sync_folder() {
  const int fd = folder >= 0 ? folder : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // a folder that cannot be synced keeps its names by other means
  if (fd != folder) ::close(fd);
}

}  // namespace

int create_new(const char* name, const char* like) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  struct stat old {};
  if (fd >= 0 && ::lstat(like, &old) == 0 && S_ISREG(old.st_mode)) {
    (void)::fchmod(fd, old.st_mode & 0777);
  }
  return fd;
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

bool replace(const char* from, const char* to, bool durably) {
  if (std::rename(from, to) != 0) return false;
  if (durably) sync_folder();
  return true;
}

void remove(const char* name) { ::unlink(name); }

int open_regular(const char* name) {
  return regular(::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

// Every copy locks the lock file, which any copy that may write its data files in the folder
// can open; the lock on the folder itself, which only a copy that may read the folder can take,
// stays beside it, as copies before the lock file took it.
Claim claim_folder() {
  if (claimed) return Claim::ours;
  folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int folder_locked = folder >= 0 ? lock(folder) : EACCES;
  if (folder_locked == EWOULDBLOCK) return Claim::held;
  const Claim by_file = claim_lock_file();
  if (by_file == Claim::held) return Claim::held;
  claimed = by_file == Claim::ours || folder_locked == 0;
  return claimed ? Claim::ours : Claim::none;
}

// Removed while it is still locked, so that no copy takes a lock on a file that is going.
void release_folder() {
  if (lock_file >= 0) {
    if (still_named(lock_file)) ::unlink(lock_name);
    ::close(lock_file);
  }
  if (folder >= 0) ::close(folder);
  lock_file = folder = -1;
  claimed = false;
}

}  // namespace goods::file_system
