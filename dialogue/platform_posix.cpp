// The console on POSIX systems: termios for the key read, poll for what is waiting, signals
// that give the terminal back, and iconv for terminals that speak UTF-8.
//
// On a terminal that is the output too, the program's key mode (non-canonical, no echo, signals
// kept) holds for the whole run and the console edits lines itself; elsewhere lines are read in
// the terminal's own canonical, echoing mode and a key read switches to key mode for one key
// press and back. The settings found at start-up are given back on every way out: the end, and
// every signal that ends or stops the program.

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dialogue/platform.h"

namespace console::platform {
namespace {

// ---- the terminal's settings

// The settings the program may apply, and which one is applied now. A line read may need
// IUTF8 added, so that the terminal's erase key takes a whole UTF-8 character; a key read
// drops canonical mode and echo. `applied` changes before the settings do, so that a signal
// in between still gives the terminal back, and stays as it is when the terminal refuses to
// leave a setting, so that finish() gives the found settings back all the same.
enum Applied : int { as_found = 0, lines = 1, keys = 2 };
struct Terminal {
  termios saved;  // as the user had it: given back on every way out
  termios lines;
  termios keys;
  bool lines_differ;
};
Terminal term;
volatile sig_atomic_t applied = as_found;

const termios& settings(int which) {
  return which == keys ? term.keys : which == lines ? term.lines : term.saved;
}

bool apply(int which) { return ::tcsetattr(STDIN_FILENO, TCSANOW, &settings(which)) == 0; }

// What lines are read in: the settings as found, or those with IUTF8 added.
int line_settings() { return term.lines_differ ? lines : as_found; }

bool reading_keys = false;  // between enter_key_mode() and leave_key_mode()
bool editing = false;       // key mode for the whole run: the console edits lines itself
volatile sig_atomic_t continued = 0;

// ---- signals: a handler only gives the terminal back and lets the signal act

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Every signal whose default action ends the program, the synchronous ones of a fault too: on
// return the signal is delivered again (a fault is met again), with its default action.
extern "C" void on_fatal_signal(int signal) {
  const int saved_errno = errno;
  if (applied != as_found) (void)apply(as_found);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  errno = saved_errno;
}

extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  if (applied != as_found) (void)apply(as_found);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);  // the program stops here until SIGCONT
  install(SIGTSTP, on_stop_signal);
  if (applied != as_found) (void)apply(applied);  // also when the stop was not carried out
  continued = 1;
  errno = saved_errno;
}

// A stop by any signal may have let the shell change the settings and the screen: put the
// program's settings back, and say so, so that a line being edited is shown again.
extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  if (applied != as_found) (void)apply(applied);
  continued = 1;
  errno = saved_errno;
}

// A signal that the user's shell set to be ignored stays ignored.
void install_unless_ignored(int signal, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  install(signal, handler);
}

void take_the_terminal() {
  term.keys = term.saved;
  term.keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  term.keys.c_cc[VMIN] = 1;
  term.keys.c_cc[VTIME] = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    install_unless_ignored(signal, on_fatal_signal);
  }
  install_unless_ignored(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue_signal);
  if (term.lines_differ) {
    applied = lines;
    if (!apply(lines)) applied = as_found;
  }
}

// ---- encodings

// Conversions between the program's GBK and a UTF-8 terminal; (iconv_t)-1 where none is
// needed or the C library has none (the bytes then go as they are).
const iconv_t none = reinterpret_cast<iconv_t>(-1);
iconv_t to_terminal = none;
iconv_t from_terminal = none;

iconv_t open_conversion(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd != none) return cd;
  return std::strcmp(to, "GBK") == 0     ? iconv_open("CP936", from)
         : std::strcmp(from, "GBK") == 0 ? iconv_open(to, "CP936")
                                         : none;
}

// The locale named by the environment, as setlocale looks it up: the first non-empty of
// LC_ALL, LC_CTYPE and LANG.
const char* locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// Whether a locale's name says UTF-8: its codeset (after the '.', before any '@'; the whole
// name when it has no '.'), in any case, with or without the hyphen.
bool name_says_utf8(const char* name) {
  const char* codeset = std::strchr(name, '.');
  codeset = codeset != nullptr ? codeset + 1 : name;
  char folded[8];
  std::size_t n = 0;
  for (; *codeset != '\0' && *codeset != '@'; ++codeset) {
    if (*codeset == '-') continue;
    if (n == sizeof folded) return false;
    const char c = *codeset;
    folded[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return n == 4 && std::memcmp(folded, "utf8", 4) == 0;
}

// Decided by the locale where it is installed; where it is not (a fresh server, a container, a
// remote login that sends its own), by its name.
bool locale_is_utf8() {
  const char* found = std::setlocale(LC_CTYPE, "");
  const bool utf8 = found != nullptr ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0
                                     : name_says_utf8(locale_name());
  std::setlocale(LC_CTYPE, "C");  // the program itself works on bytes
  return utf8;
}

// Output converted for a UTF-8 terminal: a GBK character takes at most 3 bytes there, and an
// unconvertible byte becomes '?'. A lead byte at the end of one write waits for its trail.
char held[1];
std::size_t held_len = 0;
char converted[(write_size + sizeof held) * 3 / 2 + 8];

// The length of the valid UTF-8 character at `at`, 0 if there is none.
std::size_t utf8_length(const unsigned char* at, std::size_t left) {
  const unsigned char lead = at[0];
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (n == 0 || n > left) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
  }
  if (n == 3 && ((lead == 0xE0 && at[1] < 0xA0) || (lead == 0xED && at[1] >= 0xA0))) return 0;
  if (n == 4 && ((lead == 0xF0 && at[1] < 0x90) || (lead == 0xF4 && at[1] >= 0x90))) return 0;
  return n;
}

// Converts with `cd` from `in` to `out` (which has room enough); what iconv refuses is handed
// to `refused`, which copies some bytes and says how many it took. Stops before an incomplete
// character at the end and returns how much of `in` it took.
template <typename Refused>
std::size_t convert(iconv_t cd, const char* in, std::size_t size, char*& out, Refused refused) {
  char* from = const_cast<char*>(in);
  std::size_t left = size, room = static_cast<std::size_t>(-1) / 2;
  while (left > 0) {
    if (iconv(cd, &from, &left, &out, &room) != static_cast<std::size_t>(-1)) break;
    if (errno == EINVAL) break;  // the rest of a character is still to come
    const std::size_t taken = refused(reinterpret_cast<const unsigned char*>(from), left, out);
    from += taken;
    left -= taken;
  }
  return size - left;
}

void write_all(const char* bytes, std::size_t size, int fd = STDOUT_FILENO) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void write_converted(const char* bytes, std::size_t size) {
  if (size == 0) return;
  char* out = converted;
  const auto unknown = [](const unsigned char*, std::size_t, char*& to) {
    *to++ = '?';
    return std::size_t{1};
  };
  if (held_len > 0) {  // the held lead byte and what follows it make one character
    const char pair[2] = {held[0], bytes[0]};
    held_len = 0;
    if (convert(to_terminal, pair, 2, out, unknown) == 2) ++bytes, --size;
  }
  const std::size_t taken = convert(to_terminal, bytes, size, out, unknown);
  if (taken < size) held[held_len++] = bytes[taken];  // a lead byte: at most one is left
  write_all(converted, static_cast<std::size_t>(out - converted));
}

// A typed line, read as UTF-8, becomes GBK, which is never longer. A character without a GBK
// form becomes '?'; a byte that is not UTF-8 stays as it is.
unsigned char typed[4096];

std::size_t to_gbk(const unsigned char* line, std::size_t size, unsigned char* gbk) {
  char* out = reinterpret_cast<char*>(gbk);
  const auto unknown = [](const unsigned char* at, std::size_t left, char*& to) {
    const std::size_t n = utf8_length(at, left);
    *to++ = n > 0 ? '?' : static_cast<char>(at[0]);
    return n > 0 ? n : std::size_t{1};
  };
  std::size_t taken =
      convert(from_terminal, reinterpret_cast<const char*>(line), size, out, unknown);
  while (taken < size) *out++ = static_cast<char>(line[taken++]);  // an unfinished character
  return static_cast<std::size_t>(out - reinterpret_cast<char*>(gbk));
}

// ---- start-up

// A standard descriptor that is closed would be taken by the next file opened, and the
// dialogue would be written into a data file.
void fill_closed_descriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);  // only the lowest free one can be meant
  }
}

}  // namespace

Streams start() {
  fill_closed_descriptors();
  Streams streams{};
  applied = as_found;
  reading_keys = false;
  editing = false;
  continued = 0;
  streams.input_terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &term.saved) == 0;
  streams.output_terminal = ::isatty(STDOUT_FILENO);
  const bool utf8 = (streams.input_terminal || streams.output_terminal) && locale_is_utf8();
  if (utf8 && streams.output_terminal && to_terminal == none) {
    to_terminal = open_conversion("UTF-8", "GBK");
  }
  if (utf8 && streams.input_terminal && from_terminal == none) {
    from_terminal = open_conversion("GBK", "UTF-8");
  }
  if (streams.input_terminal) {
    streams.utf8_keys = utf8;
    term.lines = term.saved;
    if (from_terminal != none) term.lines.c_iflag |= IUTF8;
    term.lines_differ = term.lines.c_iflag != term.saved.c_iflag;
    take_the_terminal();
    // Kept in key mode from here to the end: keys typed while the program is busy are echoed
    // by the line editor after their own prompt, never by the terminal wherever it is. Only
    // where the output is a terminal too: the editor's echo goes where the output goes.
    editing = streams.output_terminal && enter_key_mode();
    reading_keys = false;  // entered for the run, not for one key read
    streams.line_editing = editing;
    streams.editing_keys = {term.saved.c_cc[VERASE], term.saved.c_cc[VKILL],
                            term.saved.c_cc[VWERASE], term.saved.c_cc[VEOF]};
  }
  return streams;
}

void finish() {
  if (held_len > 0) write_all("?", 1);
  held_len = 0;
  if (applied != as_found) {
    applied = as_found;
    (void)apply(as_found);
  }
}

void write(const char* bytes, std::size_t size) {
  if (to_terminal == none) return write_all(bytes, size);
  for (std::size_t part; size > 0; bytes += part, size -= part) {
    part = size < write_size ? size : write_size;  // what `converted` has room for
    write_converted(bytes, part);
  }
}

void write_stderr(const char* bytes, std::size_t size) { write_all(bytes, size, STDERR_FILENO); }

bool input_waiting(int wait_ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&fd, 1, wait_ms);
  // Anything but a signal is for read() to meet: an error, the end.
  return ready > 0 || (ready < 0 && errno != EINTR);
}

std::size_t typed_to_gbk(const unsigned char* typed, std::size_t size, unsigned char* gbk) {
  if (from_terminal != none) return to_gbk(typed, size, gbk);
  std::memcpy(gbk, typed, size);
  return size;
}

bool take_continued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

int columns() {
  winsize size{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  }
  return 80;
}

std::size_t read(unsigned char* bytes, std::size_t size) {
  const bool typed_line = from_terminal != none && !reading_keys && !editing;
  unsigned char* into = typed_line ? typed : bytes;
  if (typed_line && size > sizeof typed) size = sizeof typed;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      input_waiting(-1);
      continue;
    }
    if (n <= 0) return 0;
    const auto got = static_cast<std::size_t>(n);
    return typed_line ? to_gbk(typed, got, bytes) : got;
  }
}

bool enter_key_mode() {
  if (editing) return reading_keys = true;
  const int before = applied;
  applied = keys;
  reading_keys = apply(keys);
  if (!reading_keys) applied = before;
  return reading_keys;
}

void leave_key_mode() {
  if (!reading_keys) return;
  reading_keys = false;
  if (editing) return;
  if (apply(line_settings())) applied = line_settings();
}

}  // namespace console::platform
