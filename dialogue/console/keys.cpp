#include "dialogue/console/keys.h"

#include <cstring>
#include <string_view>

#include "encoding/characters.h"
#include "system/platform.h"

namespace console {
namespace {

using encoding::characters::in_range;

constexpr int escape_wait_ms = 50;  // the rest of an escape sequence comes sooner than this

// Reads more into the empty buffer; false at the end of input. In key mode one byte at a time:
// keys typed ahead stay with the terminal until they are read, so that its line mode echoes
// them, or the shell gets them once the program has ended.
bool fill(KeySource& source, Output& out) {
  if (source.ended) return false;
  if (source.terminal || !platform::input_waiting(0)) flush(out);
  const bool key_mode = platform::mode() != platform::Mode::lines;
  source.at = 0;
  source.size = platform::read(source.bytes, key_mode ? 1 : sizeof source.bytes);
  source.ended = source.size == 0;
  return !source.ended;
}

// The next byte if it comes within `wait_ms`, without taking it; -1 if none does.
int peek(KeySource& source, Output& out, int wait_ms) {
  if (source.at == source.size &&
      (source.ended || !platform::input_waiting(wait_ms) || !fill(source, out))) {
    return -1;
  }
  return source.bytes[source.at];
}

// Takes the byte peeked at, as part of the key press.
void take_into(KeySource& source, Key& key) {
  if (key.size < sizeof key.bytes) key.bytes[key.size++] = source.bytes[source.at];
  ++source.at;
}

// After an ESC: true if an escape sequence follows (and is taken), false for a lone ESC. Only
// '[' (CSI) and 'O' (SS3) begin one; any other byte is a key of its own, however soon it comes
// (ESC, then x: not one Alt key, so that ESC typed ahead of a choice is never lost). Every form
// terminals send is one key: CSI with parameter and intermediate bytes, then a final byte; SS3
// with a parameter (Shift-F1 as ESC O 2 P); the Linux console's function keys, ESC [ [ A to E.
bool take_escape_sequence(KeySource& source, Output& out, Key& key) {
  int b = peek(source, out, escape_wait_ms);
  if (b != '[' && b != 'O') return false;
  take_into(source, key);
  const bool csi = b == '[';
  if (csi && peek(source, out, escape_wait_ms) == '[') {
    take_into(source, key);
    if (in_range(peek(source, out, escape_wait_ms), 0x40, 0x7E)) take_into(source, key);
    return true;
  }
  const auto before_final = [csi](int c) {
    return csi ? in_range(c, 0x20, 0x3F) : in_range(c, '0', '9') || c == ';';
  };
  while (before_final(b = peek(source, out, escape_wait_ms))) take_into(source, key);
  if (in_range(b, 0x40, 0x7E)) take_into(source, key);
  return true;
}

// The rest of a character: waited for until the next byte shows whether it belongs, as
// readline waits (a slow line, or a writer that sends a byte at a time, delivers it apart,
// however far apart); a byte that cannot continue it ends it, and is the next key. A stop or a
// new size ends the wait too: what came so far is one character.
void take_rest_of_character(KeySource& source, Output& out, Key& key) {
  while (!encoding::characters::is_whole(key.bytes, key.size, source.utf8) &&
         key.size < sizeof key.bytes) {
    const int b = peek(source, out, -1);
    if (b < 0) return;
    key.bytes[key.size] = static_cast<unsigned char>(b);
    if (!encoding::characters::begins_character(key.bytes, key.size + 1, source.utf8)) return;
    take_into(source, key);
  }
}

bool is_sequence(const Key& key, std::string_view sequence) {
  return key.size == sequence.size() && std::memcmp(key.bytes, sequence.data(), key.size) == 0;
}

}  // namespace

bool begins_paste(const Key& key) { return is_sequence(key, "\x1b[200~"); }

bool ends_paste(const Key& key) { return is_sequence(key, "\x1b[201~"); }

Key next_key(KeySource& source, Output& out) {
  Key key;
  const int first = next_byte(source, out);
  if (first < 0) return key;
  key.bytes[0] = static_cast<unsigned char>(first);
  key.size = 1;
  if (first == key_esc) {
    key.code = take_escape_sequence(source, out, key) ? key_other : key_esc;
  } else if (first < 0x80) {
    key.code = first;
  } else {
    take_rest_of_character(source, out, key);
    key.code = key_other;
  }
  return key;
}

// Through a key source of its own that has met the end of its input: nothing is waited for.
Key key_in(const unsigned char* bytes, std::size_t size, std::size_t& at, bool utf8) {
  static KeySource source;
  static Output none;  // never written: the source reads nothing
  source.at = 0;
  source.size = size - at < sizeof source.bytes ? size - at : sizeof source.bytes;
  std::memcpy(source.bytes, bytes + at, source.size);
  source.ended = true;
  source.terminal = false;
  source.utf8 = utf8;
  const Key key = next_key(source, none);
  at += source.at;
  return key;
}

int next_byte(KeySource& source, Output& out) {
  if (source.at == source.size && !fill(source, out)) return -1;
  return source.bytes[source.at++];
}

bool key_waiting(const KeySource& source) {
  return source.at < source.size || platform::input_waiting(0);
}

std::span<const unsigned char> unread(KeySource& source, Output& out) {
  if (source.at == source.size && !fill(source, out)) return {};
  return {source.bytes + source.at, source.size - source.at};
}

void take(KeySource& source, std::size_t count) { source.at += count; }

}  // namespace console
