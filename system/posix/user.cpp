// A user's name on POSIX systems, as the user database has it: /etc/passwd read as the C
// library's files database reads it, and a user not found there (or a passwd that is no regular
// file) asked of the C library itself, in a child that has a second to answer.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "system/byte_io.h"
#include "system/posix/posix_parts.h"

namespace goods::file_system::posix {
namespace {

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
  const std::size_t size =
      io::read_up_to(fd, reinterpret_cast<unsigned char*>(lines), sizeof lines);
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
      (void)io::write_all(STDOUT_FILENO, found->pw_name, ::strnlen(found->pw_name, n - 1));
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

}  // namespace

void name_of_user(uid_t id, char (&name)[owner_size]) {
  const Looked looked = name_in_passwd(id, name);
  if (looked == Looked::named) return;
  if (looked == Looked::ask_the_library && name_from_the_library(id, name) && name[0] != '\0') {
    return;
  }
  std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(id));
}

}  // namespace goods::file_system::posix
