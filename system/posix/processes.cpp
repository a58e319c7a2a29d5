// This copy and the processes of its system on Linux, as the lock file's line names them: a
// process's start from /proc, the boot from the kernel's boot_id, the pid namespace from
// /proc/self/ns, when the boot began from /proc/stat.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "system/byte_io.h"
#include "system/posix/posix_parts.h"
#include "system/utc.h"

namespace goods::file_system::posix {
namespace {

// The 22nd field of a process's stat, when it started, in clock ticks after boot (after the
// name in parentheses, which may hold anything); 0 where it cannot be read.
unsigned long long start_in(const char* path) {
  char stat[512];
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return 0;
  stat[n] = '\0';
  const char* at = std::strrchr(stat, ')');
  for (int field = 2; at != nullptr && field < 22; ++field) at = std::strchr(at + 1, ' ');
  return at != nullptr ? std::strtoull(at + 1, nullptr, 10) : 0;
}

// Whether /proc numbers processes as this process's pid namespace does: in a namespace entered
// without a /proc of its own, /proc's numbers are another namespace's, and no start read there is
// of the process kill() reaches.
bool proc_is_this_namespaces() {
  char self[32];
  const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  return std::strtoull(self, nullptr, 10) == static_cast<unsigned long long>(::getpid());
}

// When the process numbered `process` started (see start_in), as /proc shows this namespace.
unsigned long long start_of(unsigned long long process) {
  if (!proc_is_this_namespaces()) return 0;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%llu/stat", process);
  return start_in(path);
}

// The boot this runs in, as the kernel names it (a UUID); "" where it does not say.
void this_boot(char (&boot)[sizeof LockOwner::boot]) {
  boot[0] = '\0';
  const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = ::read(fd, boot, sizeof boot - 1);
  ::close(fd);
  std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  while (length > 0 && (boot[length - 1] == '\n' || boot[length - 1] == ' ')) --length;
  boot[length] = '\0';
}

// The number of this process's pid namespace (its entry's inode); 0 where it cannot be read.
unsigned long long this_pid_namespace() {
  struct stat status = {};
  return ::stat("/proc/self/ns/pid", &status) == 0 ? status.st_ino : 0;
}

}  // namespace

long long booted() {
  static char stat[64 * 1024];
  const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const std::size_t n = io::read_up_to(fd, reinterpret_cast<unsigned char*>(stat), sizeof stat - 1);
  ::close(fd);
  stat[n] = '\0';
  const char* line = std::strstr(stat, "\nbtime ");
  return line != nullptr ? std::strtoll(line + 7, nullptr, 10) : -1;
}

LockOwner this_copy() {
  LockOwner self{};
  std::snprintf(self.build, sizeof self.build, "linux");
  self.process = static_cast<unsigned long long>(::getpid());
  self.started = start_in("/proc/self/stat");
  write_utc(static_cast<long long>(std::time(nullptr)), self.since);
  if (::gethostname(self.host, sizeof self.host) != 0 || self.host[0] == '\0') {
    std::snprintf(self.host, sizeof self.host, "localhost");
  }
  self.host[sizeof self.host - 1] = '\0';
  this_boot(self.boot);
  self.pid_namespace = this_pid_namespace();
  name_of_user(::geteuid(), self.user);
  return self;
}

// Gone where no process has its number, or one that started at another time has it; running
// where it started when the line says; unseen where it is there but its start cannot be read
// (another user's under a /proc that hides them, a /proc of another namespace) or the line gives
// none. Another user's process is there, though this one may not signal it.
Seen seen(const LockOwner& owner) {
  const auto process = static_cast<pid_t>(owner.process);
  if (process <= 0 || static_cast<unsigned long long>(process) != owner.process) return Seen::gone;
  if (::kill(process, 0) != 0 && errno == ESRCH) return Seen::gone;
  const unsigned long long started = start_of(owner.process);
  if (started == 0 || owner.started == 0) return Seen::unseen;
  return started == owner.started ? Seen::running : Seen::gone;
}

}  // namespace goods::file_system::posix
