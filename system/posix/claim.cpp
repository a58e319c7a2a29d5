// The data files on POSIX systems: a new file made beside the old one with O_EXCL, fsync, rename
// over the name and fsync of the folder; scans opened with O_NOFOLLOW and O_NONBLOCK; the folder
// claimed by locks on a lock file in it (flock, and an open file description lock, which is what
// wine makes of the Windows program's lock on the same file), and by flock on the folder itself
// where it may be read.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "goods/file_system.h"

namespace goods::file_system {
namespace {

int folder = -1;  // the working folder, where it may be read: its lock, its syncs
// The lock file, while this copy may remove it at the end: locked by it, or made by it where no
// lock can be had.
int lock_file = -1;
bool claimed = false;
int refused_because = 0;  // the system's reason where the claim was refused
NamedCopy named{};        // the copy the lock file names, where it names one in the way
bool named_one = false;
Barring barring{};  // what bars the claim, where something does
bool barred = false;

// A regular file opened without following a link and without waiting (a FIFO); -1 for
// anything else.
int regular(int fd) {
  struct stat status = {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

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
// through), an empty folder. False, with the reason kept, where it stays.
bool clear_lock_name() {
  if (::unlink(lock_name) == 0 || errno == ENOENT) return true;
  if (errno == EISDIR || errno == EPERM) {
    struct stat status = {};
    if (::lstat(lock_name, &status) == 0 && S_ISDIR(status.st_mode)) {
      if (::rmdir(lock_name) == 0 || errno == ENOENT) return true;
      refused_because = errno == EEXIST ? ENOTEMPTY : errno;
      return false;
    }
  }
  refused_because = errno;
  return false;
}

// Notes what bars the claim: what stands at the lock file's name, as `status` gives it.
void note_barring(const struct stat& status, bool unreadable);

// The lock file opened, made where it is missing: for writing where it can be (a lock on NFS
// needs that), for reading where it is another user's. A lock file this user may not even read
// is never taken for a left-over: its copy may run, and only its owner can tell. Anything else
// at its name is cleared first where the folder allows it: the name is the program's. -1 with
// the claim it comes to where the lock file cannot be had: `lock_file_barred` where such a file,
// or another user's thing that may not be removed, stays; `not_a_file` where a folder with files
// in it does, `unwritable` where the folder takes no new file.
int open_lock_file(bool& made, Claim& refused) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 3; ++tries) {
    int fd = make_lock_file(flags);
    made = fd >= 0;
    if (fd < 0 && errno != EEXIST) {  // no new file: a folder that takes none, unless one came
      refused_because = errno;
      struct stat status = {};
      if (::lstat(lock_name, &status) != 0) {
        refused = Claim::unwritable;
        return -1;
      }
      continue;
    }
    if (fd < 0) fd = ::open(lock_name, O_RDWR | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(lock_name, O_RDONLY | flags);
    const int open_error = errno;
    if (regular(fd) >= 0) return fd;
    if (fd < 0 && open_error == ENOENT) continue;  // removed by a copy that was ending
    struct stat status = {};
    if (fd < 0 && (open_error == EACCES || open_error == EPERM) &&
        ::lstat(lock_name, &status) == 0 && S_ISREG(status.st_mode)) {
      refused_because = open_error;
      note_barring(status, true);
      refused = Claim::lock_file_barred;
      return -1;
    }
    if (!clear_lock_name()) {
      const bool there = ::lstat(lock_name, &status) == 0;
      const bool not_ours = refused_because == EPERM || refused_because == EACCES;
      if (there && not_ours && !S_ISDIR(status.st_mode)) note_barring(status, false);
      refused = there && S_ISDIR(status.st_mode) ? Claim::not_a_file
                : not_ours                       ? Claim::lock_file_barred
                                                 : Claim::unwritable;
      return -1;
    }
  }
  refused = Claim::none;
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

// ---- the user's name

// A number of the user database's as the C library's reads it: blanks, a '+' and digits, at most
// 32 bits, then the end of its field (a colon, taken, or the line's); false for anything else
// (a '-', no digit, a larger number, anything after the digits).
bool take_id(const char*& at, const char* end, unsigned long& id) {
  while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
  if (at < end && *at == '+') ++at;
  const char* digits = at;
  id = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) {
    id = id * 10 + static_cast<unsigned>(*at - '0');
    if (id > 0xFFFFFFFFul) return false;
  }
  if (at == digits || (at < end && *at != ':')) return false;
  if (at < end) ++at;
  return true;
}

// What one line of /etc/passwd ("name:password:number:group:...", its line feed taken off) says
// of the user numbered `id`, read as the C library's files database reads it: blanks before it
// are passed over; an empty line, a comment ('#') and NIS's lines ('+', '-') name no one, nor
// does a line whose numbers are not whole numbers; the first line that names the user does.
// True, with the name (which may be empty) at `name`, `length` bytes, where it names the user.
bool names_user(const char* line, const char* end, uid_t id, const char*& name,
                std::size_t& length) {
  while (line < end && (*line == ' ' || (*line >= '\t' && *line <= '\r'))) ++line;
  if (line == end || *line == '#' || *line == '+' || *line == '-') return false;
  const auto field_end = [end](const char* from) {
    const void* colon = std::memchr(from, ':', static_cast<std::size_t>(end - from));
    return colon != nullptr ? static_cast<const char*>(colon) : end;
  };
  const char* name_end = field_end(line);
  if (name_end == end) return false;
  const char* at = field_end(name_end + 1);  // past the password
  if (at == end) return false;
  ++at;
  unsigned long user = 0, group = 0;
  if (!take_id(at, end, user) || !take_id(at, end, group) || user != id) return false;
  name = line;
  length = static_cast<std::size_t>(name_end - line);
  return true;
}

enum class Looked { named, unnamed, ask_the_library };

// The name /etc/passwd gives the user numbered `id`, read directly: the user database's first
// source on nearly every system, where going through the C library's (its configuration,
// nscd's socket) was a tenth of a start. Its first 64 KiB are read; a user not among them is the
// C library's to find (it may be further on, or in another source), and so is every user where
// the file is no regular file (a FIFO would never answer).
template <std::size_t n>
Looked name_in_passwd(uid_t id, char (&name)[n]) {
  static char lines[64 * 1024];
  const int fd = ::open("/etc/passwd", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Looked::ask_the_library;
  struct stat status = {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return Looked::ask_the_library;
  }
  const std::size_t size = read_up_to(fd, reinterpret_cast<unsigned char*>(lines), sizeof lines);
  ::close(fd);
  const bool whole = size < sizeof lines;  // else a line may go on past what was read
  const char* const all_end = lines + size;
  for (const char* line = lines; line < all_end;) {
    const auto* end =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(all_end - line)));
    if (end == nullptr && !whole) break;
    if (end == nullptr) end = all_end;  // the last line, without its line feed
    const char* found = nullptr;
    std::size_t length = 0;
    if (names_user(line, end, id, found, length)) {
      if (length == 0) return Looked::unnamed;  // an empty name, which a line cannot hold
      std::snprintf(name, n, "%.*s", static_cast<int>(length < n ? length : n - 1), found);
      return Looked::named;
    }
    line = end + 1;
  }
  return Looked::ask_the_library;  // another of its sources (NIS, LDAP, systemd) may have it
}

// How long the C library may take to name a user: its database may be a FIFO that never
// speaks, or a directory on the network that does not answer.
constexpr int library_bound_ms = 1000;

long long now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The name the C library's user database gives the user numbered `id`, asked in a child of its
// own that has library_bound_ms to answer and is then ended: whatever it waits on, the program
// waits no longer. The child holds nothing of the program's (no descriptor but its answer's, no
// signal that would act on the terminal or the folder) and ends with it.
template <std::size_t n>
bool name_from_the_library(uid_t id, char (&name)[n]) {
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return false;
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t child = ::fork();
  if (child == 0) {
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::dup2(answer[1], STDOUT_FILENO) < 0) ::_exit(1);
    if (::close_range(STDERR_FILENO + 1, ~0u, 0) != 0) {
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) ::close(fd);
    }
    static char entries[4096];
    passwd user{}, *found = nullptr;
    if (::getpwuid_r(id, &user, entries, sizeof entries, &found) == 0 && found != nullptr) {
      (void)write_all(STDOUT_FILENO, found->pw_name, ::strnlen(found->pw_name, n - 1));
    }
    ::_exit(0);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(answer[1]);
  std::size_t got = 0;
  bool answered = false;
  for (const long long until = now_ms() + library_bound_ms; child > 0 && got < n - 1;) {
    pollfd ready = {answer[0], POLLIN, 0};
    const long long left = until - now_ms();
    const int polled = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t read = ::read(answer[0], name + got, n - 1 - got);
    if (read < 0 && errno == EINTR) continue;
    answered = read == 0;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  ::close(answer[0]);
  if (child > 0) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  name[got] = '\0';
  return answered && got > 0;
}

// The user's name as the user database has it (as the C library reads /etc/passwd, or as the C
// library gives it, within its bound), in the encoding it came in; the number where it has none.
template <std::size_t n>
void name_of_user(uid_t id, char (&name)[n]) {
  const Looked looked = name_in_passwd(id, name);
  if (looked == Looked::named) return;
  if (looked == Looked::ask_the_library && name_from_the_library(id, name) && name[0] != '\0') {
    return;
  }
  std::snprintf(name, n, "%u", static_cast<unsigned>(id));
}

// ---- the lock file's line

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

// `now` as 2027-01-02T08:30:00Z, from the days since 1970 to a civil date (Howard Hinnant's
// days_from_civil, inverted): gmtime would read the time zone's file for nothing.
void write_utc(std::time_t now, char (&since)[sizeof LockOwner::since]) {
  const long long days = now / 86400, seconds = now % 86400;
  const long long era_days = days + 719468;
  const long long era = era_days / 146097;
  const long long day_of_era = era_days - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_from_march = (5 * day_of_year + 2) / 153;
  const long long day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const long long month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  const long long fields[] = {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60};
  constexpr char after[] = "--T::Z";
  char* out = since;
  for (int f = 0; f < 6; ++f) {
    for (long long unit = f == 0 ? 1000 : 10; unit > 0; unit /= 10) {
      *out++ = static_cast<char>('0' + fields[f] / unit % 10);
    }
    *out++ = after[f];
  }
  *out = '\0';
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

// When this boot began, from the kernel's count of it; -1 where it cannot be read.
long long booted() {
  static char stat[64 * 1024];
  const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const std::size_t n = read_up_to(fd, reinterpret_cast<unsigned char*>(stat), sizeof stat - 1);
  ::close(fd);
  stat[n] = '\0';
  const char* line = std::strstr(stat, "\nbtime ");
  return line != nullptr ? std::strtoll(line + 7, nullptr, 10) : -1;
}

// This copy, as its line names it.
LockOwner this_copy() {
  LockOwner self{};
  std::snprintf(self.build, sizeof self.build, "linux");
  self.process = static_cast<unsigned long long>(::getpid());
  self.started = start_in("/proc/self/stat");
  write_utc(std::time(nullptr), self.since);
  if (::gethostname(self.host, sizeof self.host) != 0 || self.host[0] == '\0') {
    std::snprintf(self.host, sizeof self.host, "localhost");
  }
  self.host[sizeof self.host - 1] = '\0';
  this_boot(self.boot);
  self.pid_namespace = this_pid_namespace();
  name_of_user(::geteuid(), self.user);
  return self;
}

// What this copy can tell of the process a line of its own system names: gone where no process
// has its number, or one that started at another time has it; running where it started when the
// line says; unseen where it is there but its start cannot be read (another user's under a /proc
// that hides them, a /proc of another namespace) or the line gives none. Another user's process
// is there, though this one may not signal it.
Seen seen(const LockOwner& owner) {
  const auto process = static_cast<pid_t>(owner.process);
  if (process <= 0 || static_cast<unsigned long long>(process) != owner.process) return Seen::gone;
  if (::kill(process, 0) != 0 && errno == ESRCH) return Seen::gone;
  const unsigned long long started = start_of(owner.process);
  if (started == 0 || owner.started == 0) return Seen::unseen;
  return started == owner.started ? Seen::running : Seen::gone;
}

// What the line in the lock file open as `fd` names. The copy it names is kept where it stands
// in the way of the claim: any but nobody and one gone, and, where the lock is `held`, any
// named (the lock says it runs, whatever this copy can see of its process).
Named judge_line(int fd, const LockOwner& self, bool held = false) {
  char bytes[lock_line_size];
  const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
  if (n <= 0) return Named::nobody;
  const Here here{self, booted, seen};
  const Named said = what_the_line_names(bytes, static_cast<std::size_t>(n), here, named.copy);
  named.named = said;
  named.locked = held;
  named_one = said != Named::nobody && (held || said != Named::gone);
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
Claim claim_lock_file(const LockOwner& self) {
  for (int tries = 0; tries < 100; ++tries) {
    bool made = false;
    Claim refused = Claim::none;
    const int fd = open_lock_file(made, refused);
    if (fd < 0) return refused;
    if (made) write_line(fd, self, true);
    int locked = lock(fd);
    if (locked == 0) locked = lock_as_wine_sees(fd);
    if (locked == 0 && still_named(fd)) {
      const Claim said = claim_for(judge_line(fd, self));
      if (said != Claim::ours) {
        ::close(fd);
        return said;
      }
      named_one = false;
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
    if (locked != 0 && locked != EWOULDBLOCK) refused_because = locked;  // no lock here
    if (locked != 0 && locked != EWOULDBLOCK && made) {
      lock_file = fd;
      return Claim::none;
    }
    if (locked == EWOULDBLOCK) (void)judge_line(fd, self, true);
    ::close(fd);
    if (locked == EWOULDBLOCK) return Claim::another_copy;
    if (locked != 0) return Claim::none;
  }
  return Claim::none;
}

void note_barring(const struct stat& status, bool unreadable) {
  barred = true;
  barring.unreadable = unreadable;
  name_of_user(status.st_uid, barring.owner);
  // Removed from the folder by whoever may write it, but for a sticky one's other users.
  struct stat here = {};
  const bool sticky = ::stat(".", &here) == 0 && (here.st_mode & S_ISVTX) != 0;
  const uid_t user = ::geteuid();
  barring.removable = ::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0 &&
                      (!sticky || user == 0 || here.st_uid == user || status.st_uid == user);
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

Standing standing_at(const char* name) {
  struct stat status = {};
  if (::lstat(name, &status) != 0) return Standing::nothing;
  return S_ISREG(status.st_mode)   ? Standing::file
         : S_ISDIR(status.st_mode) ? Standing::folder
         : S_ISLNK(status.st_mode) ? Standing::link
                                   : Standing::other;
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

bool owned_by_us(int fd, char (&owner)[owner_size]) {
  struct stat status = {};
  if (::fstat(fd, &status) != 0) {
    std::snprintf(owner, sizeof owner, "?");
    return false;
  }
  if (status.st_uid == ::geteuid()) return true;
  name_of_user(status.st_uid, owner);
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
  name_of_user(status.st_uid, owner);
  return true;
}

// Every copy locks the lock file, which any copy that may write its data files in the folder
// can open; the lock on the folder itself, which only a copy that may read the folder can take,
// stays beside it, as copies before the lock file took it. A folder locked while its lock file
// is not is held by another program. What the line will say is found before anything is
// locked: nothing this copy waits for holds the folder.
Claim claim_folder() {
  if (claimed) return Claim::ours;
  refused_because = 0;
  named_one = barred = false;
  const LockOwner self = this_copy();
  folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int folder_locked = folder >= 0 ? lock(folder) : EACCES;
  const Claim by_file = claim_lock_file(self);
  if (by_file != Claim::ours && by_file != Claim::none) {
    release_folder();
    return by_file;
  }
  if (folder_locked == EWOULDBLOCK) {
    release_folder();
    return Claim::another_program;
  }
  claimed = by_file == Claim::ours || folder_locked == 0;
  return claimed ? Claim::ours : Claim::none;
}

const NamedCopy* claim_owner() { return named_one ? &named : nullptr; }

const Barring* claim_barred_by() { return barred ? &barring : nullptr; }

int claim_error() { return refused_because; }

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
