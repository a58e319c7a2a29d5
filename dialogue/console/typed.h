#pragma once
// Typed input: numbers and words, taken item by item from the pending line, what is left of the
// last line a prompt began. When it holds no further item, the next line is begun, and further
// lines while they hold only blanks. A line of any length is taken item by item; only a single
// word longer than the bytes held of a line (line_bytes) is cut, and the rest of it
// dropped. Before a key read, the rest of the pending line is read, so that the key read takes the
// key press after it; the line stays for the next prompt.

#include <cstddef>
#include <cstdint>

#include "dialogue/console/limits.h"
#include "dialogue/console/line_source.h"
#include "dialogue/console/words.h"

namespace console {

struct Pending {
  unsigned char line[line_bytes];
  std::size_t at = 0, size = 0;  // line[at..size) is not yet taken
  bool ended = true;             // its line break, or the end of input, has been read
  bool dropping = false;         // the rest of a word that was cut is still to be dropped
};

// The next word, if it is an optional + or - and decimal digits within the int32 range; any
// other word is dropped (Item::not_a_number), the rest of the pending line stays.
[[nodiscard]] Item take_number(Pending& pending, const LineSource& from, std::int32_t& value);
// The next word, cut to at most `bound` bytes between two characters (the rest of that word is
// dropped), NUL-terminated. False at the end of input.
[[nodiscard]] bool take_word(Pending& pending, const LineSource& from, char* word,
                             std::size_t bound);
// Reads the rest of the pending line, for a key read that comes next. It stays for the next
// prompt as far as the pending line holds it once runs of blanks are made one; from a word
// that does not fit on, the line is dropped.
void hold_rest_of_line(Pending& pending, const LineSource& from);

// The number rule above, without the streams.
bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value);

}  // namespace console
