// The data files' calls on POSIX systems: a new file made beside the old one with O_EXCL and the
// bits it is to have, fsync, rename over the name and fsync of the folder; files opened for
// reading with O_NOFOLLOW and O_NONBLOCK; owners told by their user's name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "system/file_system.h"
#include "system/posix/posix_parts.h"

namespace goods::file_system {
namespace {

void sync_folder() {
  const int held = posix::claimed_folder();
  const int fd = held >= 0 ? held : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // a folder that cannot be synced keeps its names by other means
  if (fd != held) ::close(fd);
}

}  // namespace

int posix::regular(int fd) {
  struct stat status = {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int create_new(const char* name, const char* like) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  struct stat old = {};
  if (::lstat(like, &old) != 0 || !S_ISREG(old.st_mode) || old.st_uid != ::geteuid()) {
    return ::open(name, flags, 0666);
  }
  // The kept bits, exactly and in the open itself: the umask would narrow them.
  const mode_t mask = ::umask(0);
  const int fd = ::open(name, flags, old.st_mode & 0777);
  ::umask(mask);
  return fd;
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
  return posix::regular(::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

Standing standing_at(const char* name) {
  struct stat status = {};
  if (::lstat(name, &status) != 0) return Standing::nothing;
  return S_ISREG(status.st_mode)   ? Standing::file
         : S_ISDIR(status.st_mode) ? Standing::folder
         : S_ISLNK(status.st_mode) ? Standing::link
                                   : Standing::other;
}

bool owned_by_us(int fd, char (&owner)[owner_size]) {
  struct stat status = {};
  if (::fstat(fd, &status) != 0) {
    std::snprintf(owner, sizeof owner, "?");
    return false;
  }
  if (status.st_uid == ::geteuid()) return true;
  posix::name_of_user(status.st_uid, owner);
  return false;
}

bool only_ours(int fd) {
  struct stat status = {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool owned_by_another(const char* name, char (&owner)[owner_size]) {
  struct stat status = {};
  if (::lstat(name, &status) != 0 || status.st_uid == ::geteuid()) return false;
  posix::name_of_user(status.st_uid, owner);
  return true;
}

}  // namespace goods::file_system
