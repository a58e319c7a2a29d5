#include "dialogue/console/keys.h"

#include "dialogue/console/platform.h"
#include "encoding/characters.h"

namespace console {
namespace {

using encoding::characters::in_range;

constexpr int escape_wait_ms = 50;  // the rest of an escape sequence comes sooner than this

// Reads more into the empty buffer; false at the end of input. In key mode one byte at a time:
// keys typed ahead stay with the terminal until they are read, so that its line mode echoes
// them, or the shell gets them once the program has ended.
bool fill(KeySource& keys, Output& out) {
  if (keys.ended) return false;
  if (keys.terminal || !platform::input_waiting(0)) flush(out);
  const bool key_mode = platform::mode() != platform::Mode::lines;
  keys.at = 0;
  keys.size = platform::read(keys.bytes, key_mode ? 1 : sizeof keys.bytes);
  keys.ended = keys.size == 0;
  return !keys.ended;
}

// The next byte if it comes within `wait_ms`, without taking it; -1 if none does.
int peek(KeySource& keys, Output& out, int wait_ms) {
  if (keys.at == keys.size &&
      (keys.ended || !platform::input_waiting(wait_ms) || !fill(keys, out))) {
    return -1;
  }
  return keys.bytes[keys.at];
}

// Takes the byte peeked at, as part of the key press.
void take_into(KeySource& keys, Key& key) {
  if (key.size < sizeof key.bytes) key.bytes[key.size++] = keys.bytes[keys.at];
  ++keys.at;
}

// After an ESC: true if an escape sequence follows (and is taken), false for a lone ESC. Only
// '[' (CSI) and 'O' (SS3) begin one; any other byte is a key of its own, however soon it comes
// (ESC, then x: not one Alt key, so that ESC typed ahead of a choice is never lost). Every form
// terminals send is one key: CSI with parameter and intermediate bytes, then a final byte; SS3
// with a parameter (Shift-F1 as ESC O 2 P); the Linux console's function keys, ESC [ [ A to E.
bool take_escape_sequence(KeySource& keys, Output& out, Key& key) {
  int b = peek(keys, out, escape_wait_ms);
  if (b != '[' && b != 'O') return false;
  take_into(keys, key);
  const bool csi = b == '[';
  if (csi && peek(keys, out, escape_wait_ms) == '[') {
    take_into(keys, key);
    if (in_range(peek(keys, out, escape_wait_ms), 0x40, 0x7E)) take_into(keys, key);
    return true;
  }
  const auto before_final = [csi](int c) {
    return csi ? in_range(c, 0x20, 0x3F) : in_range(c, '0', '9') || c == ';';
  };
  while (before_final(b = peek(keys, out, escape_wait_ms))) take_into(keys, key);
  if (in_range(b, 0x40, 0x7E)) take_into(keys, key);
  return true;
}

// The rest of a character: waited for as the rest of an escape sequence is, since a slow line
// or a writer that sends a byte at a time delivers it apart; a byte that cannot continue it ends
// it, and is the next key.
void take_rest_of_character(KeySource& keys, Output& out, Key& key) {
  while (!encoding::characters::is_whole(key.bytes, key.size, keys.utf8) &&
         key.size < sizeof key.bytes) {
    const int b = peek(keys, out, escape_wait_ms);
    if (b < 0) return;
    key.bytes[key.size] = static_cast<unsigned char>(b);
    if (!encoding::characters::begins_character(key.bytes, key.size + 1, keys.utf8)) return;
    take_into(keys, key);
  }
}

}  // namespace

Key next_key(KeySource& keys, Output& out) {
  Key key;
  const int first = next_byte(keys, out);
  if (first < 0) return key;
  key.bytes[0] = static_cast<unsigned char>(first);
  key.size = 1;
  if (first == key_esc) {
    key.code = take_escape_sequence(keys, out, key) ? key_other : key_esc;
  } else if (first < 0x80) {
    key.code = first;
  } else {
    take_rest_of_character(keys, out, key);
    key.code = key_other;
  }
  return key;
}

int next_byte(KeySource& keys, Output& out) {
  if (keys.at == keys.size && !fill(keys, out)) return -1;
  return keys.bytes[keys.at++];
}

bool key_waiting(const KeySource& keys) {
  return keys.at < keys.size || platform::input_waiting(0);
}

std::span<const unsigned char> unread(KeySource& keys, Output& out) {
  if (keys.at == keys.size && !fill(keys, out)) return {};
  return {keys.bytes + keys.at, keys.size - keys.at};
}

void take(KeySource& keys, std::size_t count) { keys.at += count; }

}  // namespace console
