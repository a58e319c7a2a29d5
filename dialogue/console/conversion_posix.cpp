// The conversions for a terminal that speaks UTF-8, by the C library's iconv: the program's GBK
// to the terminal, what is typed there to GBK. Whether a terminal speaks UTF-8 is its locale's
// say: the first non-empty of LC_ALL, LC_CTYPE and LANG.

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <initializer_list>

#include "dialogue/console/limits.h"
#include "dialogue/console/posix.h"
#include "encoding/characters.h"
#include "system/byte_io.h"
#include "system/platform.h"

namespace console::platform {
namespace {

// (iconv_t)-1 where no conversion is needed or the C library has none: the bytes then go as
// they are. Opened once for the process: a new run keeps them.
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

// Output converted for a UTF-8 terminal: a GBK character takes at most 3 bytes there, and an
// unconvertible byte becomes '?'. A lead byte at the end of one write waits for its trail.
char unfinished[1];
std::size_t unfinished_size = 0;
char converted[(write_size + sizeof unfinished) * 3 / 2 + 8];

// What the terminal cannot show of the program's GBK: the whole character iconv refuses (a
// pair with no Unicode form, as the user-defined area's), a '?' for each column the program
// counts it, so that its trail byte never begins the next character and the columns agree; a
// byte that begins no character, one '?'.
std::size_t shown_as_question_mark(const unsigned char* at, std::size_t left, char*& to) {
  const std::size_t size = encoding::characters::size_at(at, left);
  const int columns = size > 1 ? encoding::characters::columns(at, size) : 1;
  for (int c = 0; c < (columns > 0 ? columns : 1); ++c) *to++ = '?';
  return size;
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

}  // namespace

// Decided by the locale where it is installed; where it is not (a fresh server, a container, a
// remote login that sends its own), by its name.
bool posix::locale_is_utf8() {
  const char* found = std::setlocale(LC_CTYPE, "");
  const bool utf8 = found != nullptr ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0
                                     : name_says_utf8(locale_named("LC_CTYPE"));
  std::setlocale(LC_CTYPE, "C");  // the program itself works on bytes
  return utf8;
}

bool posix::messages_are_chinese() { return names_chinese(locale_named("LC_MESSAGES")); }

bool posix::convert_output() {
  unfinished_size = 0;
  if (to_terminal == none) to_terminal = open_conversion("UTF-8", "GBK");
  return to_terminal != none;
}

std::size_t posix::to_utf8(const char* bytes, std::size_t size, char* utf8, std::size_t room) {
  if (to_terminal == none) to_terminal = open_conversion("UTF-8", "GBK");
  if (to_terminal == none || size > (room - 1) / 3 * 2) return 0;
  char* out = utf8;
  const std::size_t taken = convert(to_terminal, bytes, size, out, shown_as_question_mark);
  if (taken < size) *out++ = '?';  // a lead byte without its trail
  return static_cast<std::size_t>(out - utf8);
}

bool posix::convert_input() {
  if (from_terminal == none) from_terminal = open_conversion("GBK", "UTF-8");
  return from_terminal != none;
}

bool posix::write_converted(const char* bytes, std::size_t size) {
  if (size == 0) return true;
  char* out = converted;
  if (unfinished_size > 0) {  // the unfinished lead byte and what follows it make one character
    const char pair[2] = {unfinished[0], bytes[0]};
    unfinished_size = 0;
    if (convert(to_terminal, pair, 2, out, shown_as_question_mark) == 2) ++bytes, --size;
  }
  const std::size_t taken = convert(to_terminal, bytes, size, out, shown_as_question_mark);
  if (taken < size)
    unfinished[unfinished_size++] = bytes[taken];  // a lead byte: at most one is left
  return io::write_all(STDOUT_FILENO, converted, static_cast<std::size_t>(out - converted));
}

bool posix::finish_output() {
  const bool written = unfinished_size == 0 || io::write_all(STDOUT_FILENO, "?", 1);
  unfinished_size = 0;
  return written;
}

// What iconv refuses is one character, valid or not, as the key source takes it: a '?'.
std::size_t posix::to_gbk(const unsigned char* line, std::size_t size, unsigned char* gbk) {
  char* out = reinterpret_cast<char*>(gbk);
  const auto unknown = [](const unsigned char* at, std::size_t left, char*& to) {
    *to++ = '?';
    return encoding::characters::utf8_at(at, left);
  };
  std::size_t taken =
      convert(from_terminal, reinterpret_cast<const char*>(line), size, out, unknown);
  for (; taken < size; taken += encoding::characters::utf8_at(line + taken, size - taken)) {
    *out++ = '?';  // a character the line ends before it is finished
  }
  return static_cast<std::size_t>(out - reinterpret_cast<char*>(gbk));
}

}  // namespace console::platform
