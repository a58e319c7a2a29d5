#pragma once
// The key source: the bytes read from standard input and not yet taken, and the key presses
// they make. A key press is one value (its code and the bytes it sent): a byte, a character of
// several bytes in the terminal's encoding, or an escape sequence, told from a lone ESC by what
// follows it within a short wait. Lines read in the terminal's line mode or from a pipe are
// taken from the same bytes, so that nothing read ahead for a key is lost.

#include <cstddef>
#include <span>

#include "dialogue/console/output.h"
#include "dialogue/console/words.h"

namespace console {

struct Key {
  int code = key_end_of_input;  // 0-127, key_esc, key_other or key_end_of_input
  unsigned char bytes[16];      // what it sent, as far as they are kept
  std::size_t size = 0;
};

struct KeySource {
  unsigned char bytes[4096];
  std::size_t at = 0, size = 0;  // bytes[at..size) are read and not yet taken
  bool ended = false;            // a read has met the end of input
  bool terminal = false;         // standard input is a terminal: the output goes out before a read
  bool utf8 = false;             // the bytes of a key press are UTF-8, not GBK
};

// The marks a terminal puts around a paste where it is asked to (platform::bracket_pastes):
// ESC [ 200 ~ before it, ESC [ 201 ~ after it.
[[nodiscard]] bool begins_paste(const Key& key);
[[nodiscard]] bool ends_paste(const Key& key);

// The next key press; Key::code is key_end_of_input at the end of input. The output goes out first.
[[nodiscard]] Key next_key(KeySource& source, Output& out);
// The key whose bytes begin at `at` in bytes that are all there (a macro's), as next_key takes
// it; `at` after it.
[[nodiscard]] Key key_in(const unsigned char* bytes, std::size_t size, std::size_t& at, bool utf8);
// The next byte as it is; -1 at the end of input.
[[nodiscard]] int next_byte(KeySource& source, Output& out);
// Whether a byte can be taken without waiting.
[[nodiscard]] bool key_waiting(const KeySource& source);

// What is read and not yet taken, reading more first when there is none; empty at the end.
std::span<const unsigned char> unread(KeySource& source, Output& out);
void take(KeySource& source, std::size_t count);

}  // namespace console
