// The folder's claim on POSIX systems: locks on a lock file in it (flock, and an open file
// description lock, which is what wine makes of the Windows program's lock on the same file),
// and flock on the folder itself where it may be read; the lock file's line, written by the copy
// that holds the claim and judged by the copy that meets it.

#include "system/claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/posix/posix_parts.h"

namespace goods::file_system {
namespace {

int folder = -1;  // the working folder, where it may be read: its lock, its syncs
// The lock file, while this copy may remove it at the end: locked by it, or made by it where no
// lock can be had.
int lock_file = -1;
bool claimed = false;

// Makes the lock file, readable by every user whatever the umask (what it holds is no secret),
// so that every copy that may write in the folder can take its lock: in the open itself, so
// that no copy ever finds it narrower.
int make_lock_file(int flags) {
  const mode_t mask = ::umask(0);
  const int fd = ::open(lock_name, O_RDWR | O_CREAT | O_EXCL | flags, 0644);
  const int error = errno;
  ::umask(mask);
  errno = error;
  return fd;
}

// Clears the lock file's name of what is not a regular file: a link or a FIFO (never opened
// through), an empty folder. False, with the reason in `error`, where it stays.
bool clear_lock_name(int& error) {
  if (::unlink(lock_name) == 0 || errno == ENOENT) return true;
  if (errno == EISDIR || errno == EPERM) {
    struct stat status = {};
    if (::lstat(lock_name, &status) == 0 && S_ISDIR(status.st_mode)) {
      if (::rmdir(lock_name) == 0 || errno == ENOENT) return true;
      error = errno == EEXIST ? ENOTEMPTY : errno;
      return false;
    }
  }
  error = errno;
  return false;
}

// What bars the claim: what stands at the lock file's name, as `status` gives it.
void note_barring(const struct stat& status, bool unreadable, Claimed& refused) {
  refused.barred = true;
  Barring& barring = refused.barring;
  barring.unreadable = unreadable;
  posix::name_of_user(status.st_uid, barring.owner);
  // Removed from the folder by whoever may write it, but for a sticky one's other users.
  struct stat here = {};
  const bool sticky = ::stat(".", &here) == 0 && (here.st_mode & S_ISVTX) != 0;
  const uid_t user = ::geteuid();
  barring.removable = ::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0 &&
                      (!sticky || user == 0 || here.st_uid == user || status.st_uid == user);
}

// The lock file opened, made where it is missing: for writing where it can be (a lock on NFS
// needs that), for reading where it is another user's. A lock file this user may not even read
// is never taken for a left-over: its copy may run, and only its owner can tell. Anything else
// at its name is cleared first where the folder allows it: the name is the program's. -1 with
// the claim it comes to in `refused` where the lock file cannot be had: `lock_file_barred` where
// such a file, or another user's thing that may not be removed, stays; `not_a_file` where a
// folder with files in it does, `unwritable` where the folder takes no new file.
int open_lock_file(bool& made, Claimed& refused) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 3; ++tries) {
    int fd = make_lock_file(flags);
    made = fd >= 0;
    if (fd < 0 && errno != EEXIST) {  // no new file: a folder that takes none, unless one came
      refused.error = errno;
      struct stat status = {};
      if (::lstat(lock_name, &status) != 0) {
        refused.claim = Claim::unwritable;
        return -1;
      }
      continue;
    }
    if (fd < 0) fd = ::open(lock_name, O_RDWR | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(lock_name, O_RDONLY | flags);
    const int open_error = errno;
    if (posix::regular(fd) >= 0) return fd;
    if (fd < 0 && open_error == ENOENT) continue;  // removed by a copy that was ending
    struct stat status = {};
    if (fd < 0 && (open_error == EACCES || open_error == EPERM) &&
        ::lstat(lock_name, &status) == 0 && S_ISREG(status.st_mode)) {
      refused.error = open_error;
      note_barring(status, true, refused);
      refused.claim = Claim::lock_file_barred;
      return -1;
    }
    if (!clear_lock_name(refused.error)) {
      const bool there = ::lstat(lock_name, &status) == 0;
      const bool not_ours = refused.error == EPERM || refused.error == EACCES;
      if (there && not_ours && !S_ISDIR(status.st_mode)) note_barring(status, false, refused);
      refused.claim = there && S_ISDIR(status.st_mode) ? Claim::not_a_file
                      : not_ours                       ? Claim::lock_file_barred
                                                       : Claim::unwritable;
      return -1;
    }
  }
  refused.claim = Claim::none;
  return -1;
}

// The lock on the lock file that the Windows program under wine meets: wine puts a POSIX
// record lock on the file where the program locks it. 0, or EWOULDBLOCK where it is held; a
// system without such locks leaves the flock alone to claim the folder.
int lock_as_wine_sees(int fd) {
  struct flock range = {};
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
  struct stat locked = {}, named = {};
  return ::fstat(fd, &locked) == 0 && ::lstat(lock_name, &named) == 0 &&
         locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

// What the line in the lock file open as `fd` names. The copy it names is kept in `claim` where
// it stands in the way: any but nobody and one gone, and, where the lock is `held`, any named
// (the lock says it runs, whatever this copy can see of its process).
Named judge_line(int fd, const LockOwner& self, Claimed& claim, bool held = false) {
  char bytes[lock_line_size];
  const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
  if (n <= 0) return Named::nobody;
  const Here here{self, posix::booted, posix::seen};
  NamedCopy& named = claim.copy;
  const Named said = what_the_line_names(bytes, static_cast<std::size_t>(n), here, named.copy);
  named.named = said;
  named.locked = held;
  claim.names_copy = said != Named::nobody && (held || said != Named::gone);
  return said;
}

// Puts this copy's line in the lock file, over the old line and then cut to its length, so that
// the file never stands empty; a file just made holds nothing to cut. Where the file may not be
// written (another user's, open for reading), the line stays as it was.
void write_line(int fd, const LockOwner& self, bool made) {
  char line[lock_line_size];
  const std::size_t size = write_lock_line(self, line);
  if (::pwrite(fd, line, size, 0) == static_cast<ssize_t>(size) && !made) {
    (void)!::ftruncate(fd, static_cast<off_t>(size));
  }
}

// Whether the file open as `fd` is the program's own user's, who may write its line.
bool own_file(int fd) {
  struct stat status = {};
  return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
}

// The lock file's claim: ours, another copy's, barred, or none where no lock file can be made or
// locked (then one this copy made is still removed at the end). Where its lock is held, the
// copy its line names is kept for the refusal to name.
Claim claim_lock_file(const LockOwner& self, Claimed& claim) {
  for (int tries = 0; tries < 100; ++tries) {
    bool made = false;
    claim.claim = Claim::none;
    const int fd = open_lock_file(made, claim);
    if (fd < 0) return claim.claim;
    if (made) write_line(fd, self, true);
    int locked = lock(fd);
    if (locked == 0) locked = lock_as_wine_sees(fd);
    if (locked == 0 && still_named(fd)) {
      const Claim said = claim_for(judge_line(fd, self, claim));
      if (said != Claim::ours) {
        ::close(fd);
        return said;
      }
      claim.names_copy = false;
      // Another user's file, which this copy could not write its line into, makes way for one
      // of its own where the folder allows: removed while it is locked, and claimed anew.
      if (!own_file(fd) && ::unlink(lock_name) == 0) {
        ::close(fd);
        continue;
      }
      if (!made) write_line(fd, self, false);
      lock_file = fd;
      return Claim::ours;
    }
    if (locked != 0 && locked != EWOULDBLOCK) claim.error = locked;  // no lock here
    if (locked != 0 && locked != EWOULDBLOCK && made) {
      lock_file = fd;
      return Claim::none;
    }
    if (locked == EWOULDBLOCK) (void)judge_line(fd, self, claim, true);
    ::close(fd);
    if (locked == EWOULDBLOCK) return Claim::another_copy;
    if (locked != 0) return Claim::none;
  }
  return Claim::none;
}

}  // namespace

int posix::claimed_folder() { return folder; }

// Every copy locks the lock file, which any copy that may write its data files in the folder
// can open; the lock on the folder itself, which only a copy that may read the folder can take,
// stays beside it, as copies before the lock file took it. A folder locked while its lock file
// is not is held by another program. What the line will say is found before anything is
// locked: nothing this copy waits for holds the folder.
Claimed claim_folder() {
  Claimed claim = {};
  if (claimed) return claim;
  const LockOwner self = posix::this_copy();
  folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int folder_locked = folder >= 0 ? lock(folder) : EACCES;
  claim.claim = claim_lock_file(self, claim);
  if (claim.claim != Claim::ours && claim.claim != Claim::none) {
    release_folder();
    return claim;
  }
  if (folder_locked == EWOULDBLOCK) {
    release_folder();
    claim.claim = Claim::another_program;
    return claim;
  }
  claimed = claim.claim == Claim::ours || folder_locked == 0;
  claim.claim = claimed ? Claim::ours : Claim::none;
  return claim;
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
