/*
 * Keeps entered lines in a ring of fixed slots, and searches text handed to it by character or by
 * word. Adding writes at `next` and moves it on; looking back counts from `next`, so both must
 * wrap alike. The two text searches touch no history and set their results only on success.
 */
#include "dialogue/console/history.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

bool is_blank(unsigned char b) { return b == ' ' || b == '\t'; }

}  // namespace

HistoryLine& line_back(History& history, int earlier) {
  // Adding `history_size` keeps the sum from going negative: `next` 2 and `earlier` 3 give slot 7.
  // In a full ring, `earlier` 8 is the slot at `next`, the oldest line.
  return history.lines[(history.next - earlier + history_size) % history_size];
}

const HistoryLine& line_back(const History& history, int earlier) {
  return history.lines[(history.next - earlier + history_size) % history_size];
}

void add_line(History& history, const unsigned char* bytes, std::size_t length,
              std::uint32_t owner) {
  if (length == 0) return;
  // In a full ring this overwrites the oldest line; `length` must be at most `line_capacity`.
  HistoryLine& line = history.lines[history.next];
  std::memcpy(line.taken, bytes, length);
  line.taken_length = static_cast<std::uint16_t>(length);
  line.modified = false;
  line.edited_length = 0;
  line.owner = owner;
  history.next = (history.next + 1) % history_size;
  if (history.count < history_size) ++history.count;
}

// One walk over the characters' starts (a GBK trail byte may look like ASCII: a match begins
// on a character).
bool find_in(const unsigned char* text, std::size_t length, const unsigned char* needle,
             std::size_t size, std::size_t from, bool backwards, std::size_t& found) {
  if (size > length) return false;
  bool any = false;
  for (std::size_t at = 0; at + size <= length;
       at += encoding::characters::size_at(text + at, length - at)) {
    if (backwards && at > from) break;
    if (std::memcmp(text + at, needle, size) != 0 || (!backwards && at < from)) continue;
    // Backwards, a later match replaces this one: "ab" in "abab" from 3 gives 2.
    found = at;
    any = true;
    if (!backwards) break;
  }
  return any;
}

bool word_of(const unsigned char* text, std::size_t length, int n, std::size_t& from,
             std::size_t& to) {
  int words = 0;
  for (std::size_t i = 0; i < length;) {
    while (i < length && is_blank(text[i])) ++i;
    if (i == length) break;
    ++words;
    while (i < length && !is_blank(text[i])) ++i;
  }
  // With three words, -1 becomes 2, the last; -4 stays negative and finds none, as 3 does.
  if (n < 0) n += words;
  if (n < 0 || n >= words) return false;
  int word = 0;
  for (std::size_t i = 0; i < length;) {
    while (i < length && is_blank(text[i])) ++i;
    const std::size_t start = i;
    while (i < length && !is_blank(text[i])) ++i;
    if (word++ == n) {
      from = start;
      to = i;
      return true;
    }
  }
  return false;
}

}  // namespace console
