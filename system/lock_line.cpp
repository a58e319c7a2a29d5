#include "system/lock_line.h"

#include <cstring>

namespace goods {
namespace {

constexpr char tag[] = "dinggou ";
constexpr char boot_tag[] = "boot:";
constexpr char namespace_tag[] = "pidns:";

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

// Digits and the blank after them. More than 64 bits hold is held at the largest number: no
// process has it, where a number taken modulo 2^64 could be any process's.
bool take_number(const char*& at, const char* end, unsigned long long& number) {
  constexpr unsigned long long most = ~0ull;
  number = 0;
  const char* start = at;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) {
    const auto digit = static_cast<unsigned>(*at - '0');
    number = number > (most - digit) / 10 ? most : number * 10 + digit;
  }
  if (at == start || at == end || *at != ' ') return false;
  ++at;
  return true;
}

// A tagged field (boot:..., pidns:...) where the line has it next: true, with `at` past it and
// its blank; false, with `at` as it was, where the next field is another.
bool at_tag(const char*& at, const char* end, const char* name, std::size_t size) {
  if (static_cast<std::size_t>(end - at) <= size || std::memcmp(at, name, size) != 0) return false;
  at += size;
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
  const Digits digits = digits_of(number);
  for (const char* digit = digits.text; *digit != '\0'; ++digit) *out++ = *digit;
}

// A line of another boot of this host's name: one of an earlier boot of this machine, whose
// copy is gone, where it was written before this boot began; else one of another machine that
// bears the same name.
Named of_another_boot(const LockOwner& found, const Here& here) {
  const long long written = seconds_of_utc(found.since);
  const long long began = written >= 0 ? here.booted() : -1;
  return began >= 0 && written < began ? Named::gone : Named::other_machine;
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
  if (owner.boot[0] != '\0') {
    put_text(out, boot_tag);
    put_text(out, owner.boot);
    *out++ = ' ';
  }
  if (owner.pid_namespace != 0) {
    put_text(out, namespace_tag);
    put_number(out, owner.pid_namespace);
    *out++ = ' ';
  }
  put_text(out, owner.user, true);
  *out++ = '\n';
  return static_cast<std::size_t>(out - line);
}

bool read_lock_line(const char* bytes, std::size_t size, LockOwner& owner) {
  const char* line_end = static_cast<const char*>(std::memchr(bytes, '\n', size));
  if (line_end == nullptr || size < sizeof tag - 1) return false;
  if (std::memcmp(bytes, tag, sizeof tag - 1) != 0) return false;
  const char* at = bytes + sizeof tag - 1;
  owner.boot[0] = '\0';
  owner.pid_namespace = 0;
  if (!(take_text(at, line_end, owner.build, false) && take_number(at, line_end, owner.process) &&
        take_number(at, line_end, owner.started) && take_text(at, line_end, owner.since, false) &&
        take_text(at, line_end, owner.host, false))) {
    return false;
  }
  if (at_tag(at, line_end, boot_tag, sizeof boot_tag - 1) &&
      !take_text(at, line_end, owner.boot, false)) {
    return false;
  }
  if (at_tag(at, line_end, namespace_tag, sizeof namespace_tag - 1) &&
      !take_number(at, line_end, owner.pid_namespace)) {
    return false;
  }
  return take_text(at, line_end, owner.user, true);
}

Named what_the_line_names(const char* bytes, std::size_t size, const Here& here, LockOwner& found) {
  if (!read_lock_line(bytes, size, found)) return Named::nobody;
  // This copy as its own line would name it, so that the two are compared alike.
  char line[lock_line_size];
  LockOwner me{};
  (void)read_lock_line(line, write_lock_line(here.self, line), me);
  const bool same_system =
      std::strcmp(found.build, me.build) == 0 && std::strcmp(found.host, me.host) == 0;
  if (!same_system) return Named::elsewhere;
  // Where both lines say where their numbers count, a number of another boot or another pid
  // namespace is never looked for in this one's process table.
  if (found.boot[0] != '\0' && me.boot[0] != '\0' && std::strcmp(found.boot, me.boot) != 0) {
    return of_another_boot(found, here);
  }
  if (found.pid_namespace != 0 && me.pid_namespace != 0 &&
      found.pid_namespace != me.pid_namespace) {
    return Named::other_namespace;
  }
  if (found.process == me.process && found.started == me.started) return Named::nobody;
  switch (here.process(found)) {
    case Seen::gone: return Named::gone;
    case Seen::running: return Named::running_here;
    case Seen::unseen: return Named::unseen_here;
  }
  return Named::unseen_here;
}

Claim claim_for(Named said) {
  switch (said) {
    case Named::running_here:
    case Named::unseen_here: return Claim::another_copy;
    case Named::elsewhere:
    case Named::other_namespace:
    case Named::other_machine: return Claim::named_elsewhere;
    case Named::nobody:
    case Named::gone: return Claim::ours;
  }
  return Claim::another_copy;
}

Digits digits_of(unsigned long long number) {
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  Digits digits{};
  for (int i = 0; i < n; ++i) digits.text[i] = reversed[n - 1 - i];
  return digits;
}

}  // namespace goods
