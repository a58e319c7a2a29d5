// The console on POSIX systems: termios for the key read, poll for what is waiting, and the
// streams as start-up finds them. The signals are in signals_posix.cpp, the conversion for
// UTF-8 terminals in conversion_posix.cpp.
//
// On a terminal that is the output too, the program's key mode (non-canonical, no echo, signals
// kept) holds for the whole run and the console edits lines itself; elsewhere lines are read in
// the terminal's own canonical, echoing mode and a key read switches to key mode for one key
// press and back. The settings found at start-up are given back on every way out: the end, and
// every signal that ends or stops the program.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dialogue/console/command_line.h"
#include "dialogue/console/limits.h"
#include "dialogue/console/posix.h"
#include "encoding/characters.h"
#include "encoding/gbk.h"
#include "system/byte_io.h"
#include "system/platform.h"

namespace console::platform {
namespace {

using encoding::gbk;

// ---- the terminal's settings

// The settings the program may apply, and which one is applied now. A line read may need
// IUTF8 added, so that the terminal's erase key takes a whole UTF-8 character; key mode drops
// canonical mode and echo. `applied` changes before the settings do, so that a signal in
// between still gives the terminal back, and stays as it is when the terminal refuses to leave
// a setting, so that finish() gives the found settings back all the same.
enum Applied : int { as_found = 0, for_lines = 1, for_keys = 2 };
struct Terminal {
  termios saved;  // as the user has it: given back on every way out
  termios for_lines;
  termios for_keys;
  bool for_lines_differ;
  bool utf8_input;
};
Terminal term;
volatile sig_atomic_t applied = as_found;
Mode mode_now = Mode::lines;
// Whether the program has asked the terminal to bracket pastes: what a signal gives back.
volatile sig_atomic_t pastes_bracketed = 0;
constexpr char bracketing_on[] = "\x1b[?2004h";
constexpr char bracketing_off[] = "\x1b[?2004l";

// One write(), safe in a signal handler, which never waits for room where the output was left
// non-blocking: a terminal takes nine bytes at once.
void ask_bracketing(bool on) {
  const char* what = on ? bracketing_on : bracketing_off;
  (void)!::write(STDOUT_FILENO, what, sizeof bracketing_on - 1);
}

const termios& settings(int which) {
  return which == for_keys ? term.for_keys : which == for_lines ? term.for_lines : term.saved;
}

bool apply(int which) { return ::tcsetattr(STDIN_FILENO, TCSANOW, &settings(which)) == 0; }

// What lines are read in: the settings as found, or those with IUTF8 added.
int for_reading_lines() { return term.for_lines_differ ? for_lines : as_found; }

// The settings for the terminal as found, in key mode and in line mode.
void prepare_settings(bool utf8_input) {
  term.utf8_input = utf8_input;
  term.for_keys = term.saved;
  term.for_keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  term.for_keys.c_cc[VMIN] = 1;
  term.for_keys.c_cc[VTIME] = 0;
  term.for_lines = term.saved;
  if (utf8_input) term.for_lines.c_iflag |= IUTF8;
  term.for_lines_differ = term.for_lines.c_iflag != term.saved.c_iflag;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

int key_in(cc_t slot) { return slot == _POSIX_VDISABLE ? no_key : slot; }

// What the user has set now, as the console needs it.
void describe_settings(LineSettings& settings) {
  const termios& user = term.saved;
  settings.editing_keys = {key_in(user.c_cc[VERASE]), key_in(user.c_cc[VKILL]),
                           key_in(user.c_cc[VWERASE]), key_in(user.c_cc[VEOF])};
  settings.echo = (user.c_lflag & ECHO) != 0;
  settings.echo_line_break = (user.c_lflag & ECHONL) != 0;
}

// A start in the background (dinggou &) waits for fg before it takes the settings: until then
// they are the shell's own (its line editor's: no echo). A terminal call that a program in the
// background may not make stops it until fg, where the stop is not ignored: one that changes no
// setting, since the call is made again after the continue (output on, as it is).
void wait_for_the_foreground() {
  if (::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) return;
  (void)::tcflow(STDIN_FILENO, TCOON);
  (void)take_continued();  // nothing was on the screen yet
}

// The dumb terminal (Emacs' shell, some serial consoles) has no cursor moves: no escape
// sequence is written to it; the line editor draws with carriage returns, blanks and
// backspaces, as readline does there.
bool dumb_terminal() {
  const char* name = std::getenv("TERM");
  return name != nullptr && std::strcmp(name, "dumb") == 0;
}

Streams found{};

bool converting_output = false;
int first_output_error = 0;
bool output_closed = false;  // standard output was closed at the start: it leads to /dev/null
bool converting_input = false;
unsigned char typed[line_bytes];  // a typed line before it is converted

// A standard descriptor that is closed would be taken by the next file opened, and the
// dialogue would be written into a data file. Whether the output was closed is kept: what is
// written to it is not written, and the end of the run says so.
void fill_closed_descriptors() {
  output_closed = false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) output_closed = true;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);  // only the lowest free one can be meant
  }
}

// Takes the terminal at standard input (the handlers that give it back are in place): the
// settings lines are read in, then key mode for the run where the output is the terminal too
// (the editor's echo goes where the output goes): keys typed while the program is busy are then
// echoed after their own prompt, never by the terminal wherever it is.
void take_terminal(bool output_terminal) {
  if (term.for_lines_differ) {
    applied = for_lines;
    if (!apply(for_lines)) applied = as_found;
  }
  if (output_terminal && enter_key_mode()) mode_now = Mode::editing;
}

}  // namespace

// Also where a shell has taken the terminal back already (it takes it as soon as the job's
// first process stops, which may be before this one's handler has run): the change is made
// with SIGTTOU held, so that it is not a stop in the background, and the shell finds the user's
// settings, not the program's.
// The bracketing of pastes is given back likewise, SIGTTOU held, whatever the terminal's
// TOSTOP says.
void posix::give_terminal_back() {
  if (applied == as_found && pastes_bracketed == 0) return;
  sigset_t background_write, before;
  sigemptyset(&background_write);
  sigaddset(&background_write, SIGTTOU);
  sigprocmask(SIG_BLOCK, &background_write, &before);
  if (pastes_bracketed != 0) ask_bracketing(false);
  if (applied != as_found) (void)apply(as_found);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// What the terminal holds after a continue is the user's if it is not what the program applied:
// the settings given back before the stop, changed perhaps (stty while stopped). Those are then
// the ones given back at the end, and the program's own follow them.
//
// Only in the foreground: after a continue in the background (bg, or one sent while the shell
// has the terminal) its settings are the shell's. Then, as at a background start, a terminal
// call that the background may not make stops the whole job until fg, changing nothing; where
// that stop is not to be had (SIGTTOU ignored), nothing is taken.
void posix::take_terminal_again() {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (foreground >= 0 && foreground != ::getpgrp()) {
    (void)::tcflow(STDIN_FILENO, TCOON);
    if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
  }
  termios now{};
  if (::tcgetattr(STDIN_FILENO, &now) == 0 && !same_settings(now, settings(applied))) {
    term.saved = now;
    prepare_settings(term.utf8_input);
  }
  if (applied != as_found) (void)apply(applied);
  if (pastes_bracketed != 0) ask_bracketing(true);
}

// The handlers are there whatever the streams are: an ending signal also removes what the
// program made in the folder.
Streams start() {
  first_output_error = 0;
  fill_closed_descriptors();
  posix::install_handlers();
  Streams streams{};
  applied = as_found;
  mode_now = Mode::lines;
  const bool input_terminal = ::isatty(STDIN_FILENO);
  if (input_terminal) wait_for_the_foreground();
  streams.input_terminal = input_terminal && ::tcgetattr(STDIN_FILENO, &term.saved) == 0;
  streams.output_terminal = ::isatty(STDOUT_FILENO);
  streams.plain = streams.output_terminal && dumb_terminal();
  const bool utf8 = (streams.input_terminal || streams.output_terminal) && posix::locale_is_utf8();
  converting_output = utf8 && streams.output_terminal && posix::convert_output();
  converting_input = utf8 && streams.input_terminal && posix::convert_input();
  if (streams.input_terminal) {
    posix::wake_waits();
    streams.utf8_keys = utf8;
    prepare_settings(converting_input);
    take_terminal(streams.output_terminal);
  }
  found = streams;
  return streams;
}

LineSettings line_settings() {
  LineSettings now{};
  if (found.input_terminal) describe_settings(now);
  return now;
}

void finish() {
  bracket_pastes(false);
  if (converting_output) (void)posix::finish_output();
  if (applied != as_found) {
    applied = as_found;
    (void)apply(as_found);
  }
}

Mode mode() { return mode_now; }

// The flag changes first when asking, last when giving back, so that a signal between the two
// gives back whatever the terminal may have been asked.
void bracket_pastes(bool on) {
  if ((pastes_bracketed != 0) == on) return;
  if (on) pastes_bracketed = 1;
  ask_bracketing(on);
  if (!on) pastes_bracketed = 0;
}

bool enter_key_mode() {
  if (mode_now == Mode::editing) return true;
  const int before = applied;
  applied = for_keys;
  if (!apply(for_keys)) {
    applied = before;
    return false;
  }
  mode_now = Mode::key_read;
  return true;
}

void leave_key_mode() {
  if (mode_now != Mode::key_read) return;
  mode_now = Mode::lines;
  if (apply(for_reading_lines())) applied = for_reading_lines();
}

namespace {

bool write_output(const char* bytes, std::size_t size) {
  if (!converting_output) return io::write_all(STDOUT_FILENO, bytes, size);
  bool written = true;
  for (std::size_t part; size > 0; bytes += part, size -= part) {
    part = size < write_size ? size : write_size;  // what the conversion has room for
    written = posix::write_converted(bytes, part) && written;
  }
  return written;
}

}  // namespace

void write(const char* bytes, std::size_t size) {
  if (!write_output(bytes, size) && first_output_error == 0) {
    first_output_error = errno != 0 ? errno : EIO;
  }
  if (output_closed && first_output_error == 0) first_output_error = EBADF;
}

int output_error() { return first_output_error; }

// A message is put together here and written in one call once its line ends (or the buffer
// is full), so that its parts (the program's words around an argument) come out as one.
char message[4096];
std::size_t message_size = 0;

void flush_message() {
  (void)io::write_all(STDERR_FILENO, message, message_size);
  message_size = 0;
}

void put_message(const char* bytes, std::size_t size) {
  while (size > 0) {
    if (message_size == sizeof message) flush_message();
    const std::size_t part = std::min(size, sizeof message - message_size);
    std::memcpy(message + message_size, bytes, part);
    message_size += part;
    bytes += part;
    size -= part;
  }
}

void end_message_at_line_end() {
  if (message_size > 0 && message[message_size - 1] == '\n') flush_message();
}

// A message's own texts are short: converted whole; a longer one in parts that end where a
// character ends.
void write_message(const char* bytes, std::size_t size) {
  if (!posix::locale_is_utf8()) {
    put_message(bytes, size);
    return end_message_at_line_end();
  }
  while (size > 0) {
    char utf8[1024];
    std::size_t part = size < 256 ? size : 256;
    part -=
        encoding::characters::unfinished_tail(reinterpret_cast<const unsigned char*>(bytes), part);
    if (part == 0) part = size;  // no whole character: as it is
    const std::size_t n = posix::to_utf8(bytes, part, utf8, sizeof utf8);
    n > 0 ? put_message(utf8, n) : put_message(bytes, part);
    bytes += part;
    size -= part;
  }
  end_message_at_line_end();
}

void write_message_as_given(const char* bytes, std::size_t size) {
  put_message(bytes, size);
  end_message_at_line_end();
}

void write_message_from_system(const char* bytes, std::size_t size) {
  char safe[512], gbk[512];
  for (std::size_t part; size > 0; bytes += part, size -= part) {
    part = std::min<std::size_t>(size, sizeof safe / 2);
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    while (part < size && part > 1 && !encoding::characters::begins_character(at + part, 1, true)) {
      --part;  // the parts end where a character ends
    }
    const std::size_t n = encoding::characters::shown_safely(at, part, safe);
    if (posix::locale_is_utf8() || !posix::convert_input()) {
      put_message(safe, n);
    } else {
      put_message(gbk, posix::to_gbk(reinterpret_cast<const unsigned char*>(safe), n,
                                     reinterpret_cast<unsigned char*>(gbk)));
    }
  }
  end_message_at_line_end();
}

bool user_reads_chinese() { return posix::messages_are_chinese(); }

int write_answer(const char* bytes, std::size_t size) {
  // The help is not the dialogue: it is in the locale's encoding whatever the stream, as
  // programs write their help (dinggou --help | less, > help.txt).
  converting_output = posix::locale_is_utf8() && posix::convert_output();
  if (!write_output(bytes, size)) return errno != 0 ? errno : EIO;
  if (converting_output && !posix::finish_output()) return errno != 0 ? errno : EIO;
  return 0;
}

HelpFacts help_facts() {
  return {HelpFacts::Editing::line_editor, HelpFacts::Encoding::gbk_or_locales_utf8,
          HelpFacts::Manual::man_page, false, HelpFacts::Folder::mulu};
}

// A continue or a new size ends the wait, as the signal itself would if it came a moment later.
bool input_waiting(int wait_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {posix::wake_fd(), POLLIN, 0}};
  const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, wait_ms);
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    // Taken by a wait that could have blocked, after which the flags are looked at; a look at
    // what is there leaves it for the wait that follows.
    char drained[16];
    while (wait_ms != 0 && ::read(fds[1].fd, drained, sizeof drained) > 0) {
    }
    return fds[0].revents != 0;
  }
  // Anything but a signal is for read() to meet: an error, the end.
  return ready > 0 || (ready < 0 && errno != EINTR);
}

std::size_t typed_to_gbk(const unsigned char* typed_bytes, std::size_t size, unsigned char* gbk) {
  if (converting_input) return posix::to_gbk(typed_bytes, size, gbk);
  std::memcpy(gbk, typed_bytes, size);
  return size;
}

std::size_t read_init_file(const char* path, char* bytes, std::size_t room) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat about = {};
  std::size_t size = 0;
  if (::fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) {
    for (ssize_t n; size < room && (n = ::read(fd, bytes + size, room - size)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      size += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return size;
}

const char* environment(const char* name) { return std::getenv(name); }

std::size_t home_folder(char* path, std::size_t room) {
  const char* home = std::getenv("HOME");
  static char entries[4096];  // what getpwuid_r needs beside the entry
  passwd user{}, *found = nullptr;
  if ((home == nullptr || *home == '\0') &&
      ::getpwuid_r(::getuid(), &user, entries, sizeof entries, &found) == 0 && found != nullptr) {
    home = found->pw_dir;
  }
  if (home == nullptr) return 0;
  const std::size_t size = std::strlen(home);
  if (size >= room) return 0;
  std::memcpy(path, home, size + 1);
  return size;
}

int compare_shown(std::string_view a, std::string_view b) {
  char a_utf8[256], b_utf8[256];
  std::size_t a_size = 0, b_size = 0;
  if (converting_output) {
    a_size = posix::to_utf8(a.data(), a.size(), a_utf8, sizeof a_utf8);
    b_size = posix::to_utf8(b.data(), b.size(), b_utf8, sizeof b_utf8);
  }
  if (a_size > 0 && b_size > 0) {
    a = {a_utf8, a_size};
    b = {b_utf8, b_size};
  }
  const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return order != 0 ? order : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A terminal whose size is not set (a pty made without one, a serial line) says 0: then
// COLUMNS, as the shell has it, else 80.
int columns() {
  winsize size{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  }
  const char* set = std::getenv("COLUMNS");
  char* end = nullptr;
  const long from_shell = set != nullptr ? std::strtol(set, &end, 10) : 0;
  return from_shell > 0 && from_shell < 10000 && *end == '\0' ? static_cast<int>(from_shell)
                                                              : default_columns;
}

namespace {

// Reads what is there into `into`, waiting for it where the descriptor was left non-blocking;
// 0 at the end of input or on an error.
std::size_t read_from_input(unsigned char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      input_waiting(-1);
      continue;
    }
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

}  // namespace

// A typed line in the terminal's line mode comes converted to GBK, which is never longer.
std::size_t read(unsigned char* bytes, std::size_t size) {
  if (!converting_input || mode_now != Mode::lines) return read_from_input(bytes, size);
  const std::size_t got = read_from_input(typed, size < sizeof typed ? size : sizeof typed);
  return got > 0 ? posix::to_gbk(typed, got, bytes) : 0;
}

}  // namespace console::platform
