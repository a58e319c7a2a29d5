// The data files on POSIX systems: a new file made beside the old one with O_EXCL, fsync, rename
// over the name and fsync of the folder; scans opened with O_NOFOLLOW and O_NONBLOCK; the folder
// claimed by locks on a lock file in it (flock, and an open file description lock, which is what
// wine makes of the Windows program's lock on the same file), and by flock on the folder itself
// where it may be read.

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "goods/file_system.h"

namespace goods::file_system {
namespace {

int folder = -1;  // the working folder, where it may be read: its lock, its syncs
// The lock file, while this copy may remove it at the end: locked by it, or made by it where no
// lock can be had.
int lock_file = -1;
bool claimed = false;

// A regular file opened without following a link and without waiting (a FIFO); -1 for
// anything else.
int regular(int fd) {
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// The lock file opened, made where it is missing: for writing where it can be (a lock on NFS
// needs that), for reading where it is another user's. It is made readable by every user
// whatever the umask (it holds nothing), so that every copy that may write in the folder can
// take its lock. Anything else at its name (a link, a FIFO), and another user's lock file that
// may not even be read (left by a copy of old), is removed first where the folder allows it:
// the name is the program's, and is never opened through. -1 with `barred` set where such a
// file stays, `unwritable` where the folder takes no new file.
int open_lock_file(bool& made, bool& barred, bool& unwritable) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 3; ++tries) {
    int fd = ::open(lock_name, O_RDWR | O_CREAT | O_EXCL | flags, 0644);
    made = fd >= 0;
    if (made) (void)::fchmod(fd, 0644);
    if (fd < 0 && errno != EEXIST) {  // no new file: a folder that takes none, unless one came
      struct stat status {};
      unwritable = ::lstat(lock_name, &status) != 0;
      if (unwritable) return -1;
      continue;
    }
    if (fd < 0) fd = ::open(lock_name, O_RDWR | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(lock_name, O_RDONLY | flags);
    const int open_error = errno;
    if (regular(fd) >= 0) return fd;
    if (fd < 0 && open_error == ENOENT) continue;  // removed by a copy that was ending
    if (::unlink(lock_name) != 0) {
      barred = errno == EPERM || errno == EACCES;
      return -1;
    }
  }
  return -1;
}

// The lock on the lock file that the Windows program under wine meets: wine puts a POSIX
// record lock on the file where the program locks it. 0, or EWOULDBLOCK where it is held; a
// system without such locks leaves the flock alone to claim the folder.
int lock_as_wine_sees(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
  if (errno == EBADF) {  // opened for reading only
    range.l_type = F_RDLCK;
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
  }
  return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : 0;
}

// 0 when locked: exclusively, or shared where a file opened for reading allows no more (NFS);
// EWOULDBLOCK when another process holds it; another errno when no lock can be had here.
int lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EBADF) return errno;
  return ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
}

// Whether the lock file's name still leads to the file open as `fd`: a copy that was ending may
// have removed it between its open and its lock here. Safe in a signal handler.
bool still_named(int fd) {
  struct stat locked {
  }, named{};
  return ::fstat(fd, &locked) == 0 && ::lstat(lock_name, &named) == 0 &&
         locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

// The lock file's claim: ours, held, barred, or none where no lock file can be made or locked
// (then one this copy made is still removed at the end).
Claim claim_lock_file() {
  for (int tries = 0; tries < 100; ++tries) {
    bool made = false, barred = false, unwritable = false;
    const int fd = open_lock_file(made, barred, unwritable);
    if (fd < 0) {
      return barred ? Claim::lock_file_barred : unwritable ? Claim::unwritable : Claim::none;
    }
    int locked = lock(fd);
    if (locked == 0) locked = lock_as_wine_sees(fd);
    if (locked == 0 && still_named(fd)) {
      lock_file = fd;
      return Claim::ours;
    }
    if (locked != 0 && locked != EWOULDBLOCK && made) {
      lock_file = fd;
      return Claim::none;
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
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  struct stat old {};
  if (::lstat(like, &old) != 0 || !S_ISREG(old.st_mode) || old.st_uid != ::geteuid()) {
    return ::open(name, flags, 0666);
  }
  // The kept bits, exactly and in the open itself: the umask would narrow them.
  const mode_t mask = ::umask(0);
  const int fd = ::open(name, flags, old.st_mode & 0777);
  ::umask(mask);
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

bool only_ours(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool owned_by_another(const char* name, char (&owner)[owner_size]) {
  struct stat status {};
  if (::lstat(name, &status) != 0 || status.st_uid == ::geteuid()) return false;
  static char entries[1024];
  passwd user{}, *found = nullptr;
  if (::getpwuid_r(status.st_uid, &user, entries, sizeof entries, &found) == 0 &&
      found != nullptr) {
    std::snprintf(owner, sizeof owner, "%s", user.pw_name);
  } else {
    std::snprintf(owner, sizeof owner, "%u", static_cast<unsigned>(status.st_uid));
  }
  return true;
}

// Every copy locks the lock file, which any copy that may write its data files in the folder
// can open; the lock on the folder itself, which only a copy that may read the folder can take,
// stays beside it, as copies before the lock file took it. A folder locked while its lock file
// is not is held by another program.
Claim claim_folder() {
  if (claimed) return Claim::ours;
  folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int folder_locked = folder >= 0 ? lock(folder) : EACCES;
  const Claim by_file = claim_lock_file();
  if (by_file == Claim::held || by_file == Claim::lock_file_barred) return by_file;
  if (by_file == Claim::unwritable) return by_file;
  if (folder_locked == EWOULDBLOCK) {
    release_folder();
    return Claim::held_by_another;
  }
  claimed = by_file == Claim::ours || folder_locked == 0;
  return claimed ? Claim::ours : Claim::none;
}

// Removed while it is still locked, so that no copy takes a lock on a file that is going.
void release_folder() {
  release_folder_in_handler();
  if (lock_file >= 0) ::close(lock_file);
  if (folder >= 0) ::close(folder);
  lock_file = folder = -1;
  claimed = false;
}

void release_folder_in_handler() {
  if (lock_file >= 0 && still_named(lock_file)) ::unlink(lock_name);
}

}  // namespace goods::file_system
