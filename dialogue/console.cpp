#include "dialogue/console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace console {
namespace {

// What standard input is, decided once by start().
struct Terminal {
  bool tty;
  bool utf8;      // the terminal's encoding, for the bytes of one typed character
  termios saved;  // the user's settings, given back after every key read
  termios keys;   // the same without canonical mode and echo, for one key press
};
Terminal term;
volatile sig_atomic_t in_key_mode = 0;

constexpr int escape_wait_ms = 50;  // the rest of an escape sequence comes sooner than this

char out[8192];
std::size_t out_len = 0;

unsigned char in[4096];  // bytes read from standard input and not yet taken
std::size_t in_len = 0;
std::size_t in_pos = 0;
bool in_end = false;

unsigned char pending[4096];  // the line the last prompt read; what does not fit is dropped
std::size_t pending_len = 0;
std::size_t pending_pos = 0;

// ---- output

// Every byte the program shows passes here: the place to convert to the terminal's encoding.
void emit(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody is reading: there is no one to tell
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// ---- the terminal

// False if the terminal refused the settings.
bool set_mode(const termios& mode) { return ::tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0; }

// The flag goes up first, so that a signal in between still gives the terminal back. If the
// terminal refuses, the key is read as the terminal stands, a line at a time.
void enter_key_mode() {
  in_key_mode = 1;
  if (!set_mode(term.keys)) in_key_mode = 0;
}

void leave_key_mode() {
  if (!in_key_mode) return;
  (void)set_mode(term.saved);  // if the terminal refuses, there is nothing left to try
  in_key_mode = 0;
}

extern "C" void on_fatal_signal(int signal) {
  const int saved_errno = errno;
  if (in_key_mode) (void)set_mode(term.saved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);  // delivered on return, with its default action
  errno = saved_errno;
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  if (in_key_mode) (void)set_mode(term.saved);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);  // the program stops here until SIGCONT
  install(SIGTSTP, on_stop_signal);
  if (in_key_mode) (void)set_mode(term.keys);  // also when the stop was not carried out
  errno = saved_errno;
}

// A stop by any signal may have let the shell change the settings: put the key read back.
extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  if (in_key_mode) (void)set_mode(term.keys);
  errno = saved_errno;
}

// A signal that the user's shell set to be ignored stays ignored.
void install_unless_ignored(int signal, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  install(signal, handler);
}

bool locale_is_utf8() {
  const char* name = std::setlocale(LC_CTYPE, "");
  const bool utf8 = name != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");  // the program itself works on bytes
  return utf8;
}

// ---- input

bool input_waiting(int wait_ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, wait_ms) > 0;
}

// Reads at most `want` bytes into the empty input buffer; false at the end of input.
bool fill(std::size_t want) {
  if (in_end) return false;
  if (!term.tty && !input_waiting(0)) flush();
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, in, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      input_waiting(-1);
      continue;
    }
    if (n <= 0) {
      in_end = true;
      return false;
    }
    in_pos = 0;
    in_len = static_cast<std::size_t>(n);
    return true;
  }
}

// A key read on a terminal takes one byte at a time, so that typed-ahead keys stay queued.
std::size_t read_size() { return in_key_mode ? 1 : sizeof in; }

int next_byte() {
  if (in_pos == in_len && !fill(read_size())) return -1;
  return in[in_pos++];
}

// The next byte if it comes within `wait_ms`, without taking it; -1 if none.
int peek_byte(int wait_ms) {
  if (in_pos == in_len && (in_end || !input_waiting(wait_ms) || !fill(read_size()))) return -1;
  return in[in_pos];
}

bool is_blank(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

bool read_line() {
  if (term.tty) flush();
  pending_len = 0;
  pending_pos = 0;
  bool any = false;
  for (int b; (b = next_byte()) >= 0;) {
    any = true;
    if (pending_len < sizeof pending) pending[pending_len++] = static_cast<unsigned char>(b);
    if (b == '\n') break;
  }
  return any;
}

bool next_word(const unsigned char*& word, std::size_t& length) {
  for (;;) {
    while (pending_pos < pending_len && is_blank(pending[pending_pos])) ++pending_pos;
    if (pending_pos < pending_len) break;
    if (!read_line()) return false;
  }
  word = pending + pending_pos;
  while (pending_pos < pending_len && !is_blank(pending[pending_pos])) ++pending_pos;
  length = static_cast<std::size_t>(pending + pending_pos - word);
  return true;
}

bool in_range(int b, int low, int high) { return b >= low && b <= high; }

// After an ESC: true if an escape sequence follows (and is taken), false for a lone ESC.
bool take_escape_sequence() {
  int b = peek_byte(escape_wait_ms);
  if (b < 0) return false;
  ++in_pos;
  if (b == '[') {  // CSI: parameter and intermediate bytes, then a final byte
    while (in_range(b = peek_byte(escape_wait_ms), 0x20, 0x3F)) ++in_pos;
    if (in_range(b, 0x40, 0x7E)) ++in_pos;
  } else if (b == 'O') {  // SS3: one final byte
    if (in_range(peek_byte(escape_wait_ms), 0x40, 0x7E)) ++in_pos;
  }
  return true;
}

bool is_trail(int b, bool utf8) {
  return utf8 ? in_range(b, 0x80, 0xBF) : in_range(b, 0x40, 0xFE) && b != 0x7F;
}

int read_terminal_key() {
  const int first = next_byte();
  if (first < 0) return key_end;
  if (first == key_esc) return take_escape_sequence() ? key_other : key_esc;
  if (first < 0x80) return first;
  // The rest of a character arrives with its first byte: take what is there, wait for nothing.
  for (int n = trail_bytes(static_cast<unsigned char>(first), term.utf8); n > 0; --n) {
    if (!is_trail(peek_byte(0), term.utf8)) break;
    ++in_pos;
  }
  return key_other;
}

}  // namespace

void start() {
  term.tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &term.saved) == 0;
  if (!term.tty) return;
  term.keys = term.saved;
  term.keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  term.keys.c_cc[VMIN] = 1;
  term.keys.c_cc[VTIME] = 0;
  term.utf8 = locale_is_utf8();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    install_unless_ignored(signal, on_fatal_signal);
  }
  install_unless_ignored(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue_signal);
}

void print(const char* text) {
  for (std::size_t size = std::strlen(text); size > 0;) {
    if (out_len == sizeof out) flush();
    const std::size_t part = size < sizeof out - out_len ? size : sizeof out - out_len;
    std::memcpy(out + out_len, text, part);
    out_len += part;
    text += part;
    size -= part;
  }
}

void print_line(const char* text) {
  print(text);
  print("\n");
}

void print_format(const char* format, ...) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + out_len, sizeof out - out_len, format, args);
    va_end(args);
    if (n < 0) return;
    const auto size = static_cast<std::size_t>(n);
    if (size < sizeof out - out_len || out_len == 0) {
      out_len += size < sizeof out ? size : sizeof out - 1;  // a longer text is cut
      return;
    }
    flush();
  }
}

void flush() {
  emit(out, out_len);
  out_len = 0;
}

int read_key() {
  if (!term.tty) {
    const int b = next_byte();
    return b < 0 ? key_end : b;
  }
  flush();
  enter_key_mode();
  const int key = read_terminal_key();
  leave_key_mode();
  return key;
}

Item read_number(std::int32_t& value) {
  const unsigned char* word;
  std::size_t length;
  if (!next_word(word, length)) return Item::end;
  return parse_number(word, length, value) ? Item::taken : Item::not_a_number;
}

bool read_word(char* word, std::size_t bound) {
  const unsigned char* found;
  std::size_t length;
  if (!next_word(found, length)) return false;
  const std::size_t kept = gbk_cut(found, length, bound);
  std::memcpy(word, found, kept);
  word[kept] = '\0';
  return true;
}

bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  const bool negative = length > 0 && word[0] == '-';
  if (length > 0 && (word[0] == '+' || word[0] == '-')) i = 1;
  if (i == length) return false;
  std::int64_t magnitude = 0;
  for (; i < length; ++i) {
    if (!in_range(word[i], '0', '9')) return false;
    magnitude = magnitude * 10 + (word[i] - '0');
    if (magnitude > std::int64_t{1} << 31) return false;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value >= std::int64_t{1} << 31) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

std::size_t gbk_cut(const unsigned char* word, std::size_t length, std::size_t bound) {
  std::size_t cut = 0;
  while (cut < length) {
    const std::size_t size = in_range(word[cut], 0x81, 0xFE) && cut + 1 < length ? 2 : 1;
    if (cut + size > bound) break;
    cut += size;
  }
  return cut;
}

int trail_bytes(unsigned char lead, bool utf8) {
  if (!utf8) return in_range(lead, 0x81, 0xFE) ? 1 : 0;
  if (in_range(lead, 0xC2, 0xDF)) return 1;
  if (in_range(lead, 0xE0, 0xEF)) return 2;
  return in_range(lead, 0xF0, 0xF4) ? 3 : 0;
}

}  // namespace console
