#include "goods/lock_owner.h"

#include <cstring>

namespace goods {
namespace {

constexpr char tag[] = "dinggou ";

// A field up to the next blank (or to the end of the line, for the last one) into `field`,
// which takes it with its end; false where it is empty or does not fit.
template <std::size_t n>
bool take_text(const char*& at, const char* end, char (&field)[n], bool to_the_end) {
  std::size_t length = 0;
  while (at + length < end && (to_the_end || at[length] != ' ')) ++length;
  if (length == 0 || length >= n) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(at[i]) < 0x20) return false;
  }
  std::memcpy(field, at, length);
  field[length] = '\0';
  at += length;
  if (!to_the_end && at < end) ++at;  // the blank
  return true;
}

bool take_number(const char*& at, const char* end, unsigned long long& number) {
  number = 0;
  const char* start = at;
  while (at < end && *at >= '0' && *at <= '9' && at - start < 20) {
    number = number * 10 + static_cast<unsigned>(*at - '0');
    ++at;
  }
  if (at == start || at == end || *at != ' ') return false;
  ++at;
  return true;
}

// A field as the line holds it: a blank or a control byte in it (a host's name as a system
// gives it) would part or end the line, and is written as '_'; the last field (the user's
// name, which may hold blanks on Windows) keeps its blanks.
void put_text(char*& out, const char* text, bool last = false) {
  for (; *text != '\0'; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    *out++ = c < 0x20 || (c == ' ' && !last) ? '_' : *text;
  }
}

void put_number(char*& out, unsigned long long number) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (n > 0) *out++ = digits[--n];
}

}  // namespace

std::size_t write_lock_line(const LockOwner& owner, char (&line)[lock_line_size]) {
  char* out = line;
  std::memcpy(out, tag, sizeof tag - 1);
  out += sizeof tag - 1;
  put_text(out, owner.build);
  *out++ = ' ';
  put_number(out, owner.process);
  *out++ = ' ';
  put_number(out, owner.started);
  *out++ = ' ';
  put_text(out, owner.since);
  *out++ = ' ';
  put_text(out, owner.host);
  *out++ = ' ';
  put_text(out, owner.user, true);
  *out++ = '\n';
  return static_cast<std::size_t>(out - line);
}

bool read_lock_line(const char* bytes, std::size_t size, LockOwner& owner) {
  const char* line_end = static_cast<const char*>(std::memchr(bytes, '\n', size));
  if (line_end == nullptr || size < sizeof tag - 1) return false;
  if (std::memcmp(bytes, tag, sizeof tag - 1) != 0) return false;
  const char* at = bytes + sizeof tag - 1;
  return take_text(at, line_end, owner.build, false) && take_number(at, line_end, owner.process) &&
         take_number(at, line_end, owner.started) && take_text(at, line_end, owner.since, false) &&
         take_text(at, line_end, owner.host, false) && take_text(at, line_end, owner.user, true);
}

Named what_the_line_names(const char* bytes, std::size_t size, const LockOwner& self,
                          bool (*still_runs)(const LockOwner&), LockOwner& found) {
  if (!read_lock_line(bytes, size, found)) return Named::nobody;
  // This copy as its own line would name it, so that the two are compared alike.
  char line[lock_line_size];
  LockOwner me{};
  (void)read_lock_line(line, write_lock_line(self, line), me);
  const bool same_system =
      std::strcmp(found.build, me.build) == 0 && std::strcmp(found.host, me.host) == 0;
  if (!same_system) return Named::elsewhere;
  if (found.process == me.process && found.started == me.started) return Named::nobody;
  return still_runs(found) ? Named::running_here : Named::gone;
}

Claim claim_for(Named said) {
  switch (said) {
    case Named::running_here: return Claim::another_copy;
    case Named::elsewhere: return Claim::named_elsewhere;
    case Named::nobody:
    case Named::gone: return Claim::ours;
  }
  return Claim::ours;
}

}  // namespace goods
