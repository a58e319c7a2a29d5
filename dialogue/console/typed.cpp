#include "dialogue/console/typed.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

using encoding::characters::in_range;

// Blanks and line breaks: what items are separated by.
bool separates_items(int b) { return b == ' ' || in_range(b, '\t', '\r'); }

// Makes room: what is taken goes, what is left moves to the front.
void drop_taken(Pending& p) {
  std::memmove(p.line, p.line + p.at, p.size - p.at);
  p.size -= p.at;
  p.at = 0;
}

// Passes over the rest of a word that was cut, up to the blank after it; false while there is
// more of it to come.
bool drop_rest_of_word(Pending& p, const LineSource& from, std::span<const unsigned char> bytes) {
  std::size_t skipped = 0;
  while (skipped < bytes.size() && !separates_items(bytes[skipped])) ++skipped;
  take_from_line(from, skipped);
  p.dropping = skipped == bytes.size();
  return !p.dropping;
}

// Reads more of the line, until its end or until the pending line is full.
void read_more_of_line(Pending& p, const LineSource& from) {
  while (!p.ended && p.size < sizeof p.line) {
    std::span<const unsigned char> bytes = more_of_line(from);
    if (bytes.empty()) {
      p.ended = true;
      break;
    }
    if (p.dropping) {
      if (!drop_rest_of_word(p, from, bytes)) continue;
      bytes = more_of_line(from);
    }
    std::size_t size = bytes.size();
    if (size > sizeof p.line - p.size) size = sizeof p.line - p.size;
    if (const void* end = std::memchr(bytes.data(), '\n', size)) {
      size = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - bytes.data()) + 1;
      p.ended = true;
    }
    std::memcpy(p.line + p.size, bytes.data(), size);
    p.size += size;
    take_from_line(from, size);
  }
}

// Begins the next line; false at the end of input.
bool next_line(Pending& p, const LineSource& from) {
  p.at = p.size = 0;
  p.ended = false;
  read_more_of_line(p, from);
  return p.size > 0;
}

// The next word of the pending line, or of the lines after it. A word that fills all of the
// pending line is given as far as it goes there (`whole` false), and the rest of it is dropped.
bool next_word(Pending& p, const LineSource& from, const unsigned char*& word, std::size_t& length,
               bool& whole) {
  for (;;) {
    while (p.at < p.size && separates_items(p.line[p.at])) ++p.at;
    if (p.at == p.size) {
      if (p.ended) {
        if (!next_line(p, from)) return false;
      } else {
        p.at = p.size = 0;
        read_more_of_line(p, from);
      }
      continue;
    }
    std::size_t end = p.at;
    while (end < p.size && !separates_items(p.line[end])) ++end;
    if (end == p.size && !p.ended) {
      if (p.at > 0) {  // the word goes on beyond what is read: make room, read on
        drop_taken(p);
        read_more_of_line(p, from);
        continue;
      }
      p.dropping = true;
    }
    word = p.line + p.at;
    length = end - p.at;
    whole = !p.dropping;
    p.at = end;
    return true;
  }
}

int next_line_byte(const LineSource& from) {
  const std::span<const unsigned char> bytes = more_of_line(from);
  if (bytes.empty()) return -1;
  take_from_line(from, 1);
  return bytes[0];
}

}  // namespace

Item take_number(Pending& pending, const LineSource& from, std::int32_t& value) {
  const unsigned char* word;
  std::size_t length;
  bool whole;
  if (!next_word(pending, from, word, length, whole)) return Item::end;
  return whole && parse_number(word, length, value) ? Item::taken : Item::not_a_number;
}

bool take_word(Pending& pending, const LineSource& from, char* word, std::size_t bound) {
  const unsigned char* found;
  std::size_t length;
  bool whole;
  if (!next_word(pending, from, found, length, whole)) return false;
  const std::size_t kept = encoding::characters::cut(found, length, bound);
  std::memcpy(word, found, kept);
  word[kept] = '\0';
  return true;
}

void hold_rest_of_line(Pending& p, const LineSource& from) {
  if (p.ended) return;
  drop_taken(p);
  for (int b; !p.ended;) {
    if ((b = next_line_byte(from)) < 0 || b == '\n') {
      p.ended = true;
    } else if (p.dropping && !separates_items(b)) {
      continue;
    } else if (p.size == sizeof p.line) {
      if (!separates_items(b)) {
        while (p.size > 0 && !separates_items(p.line[p.size - 1])) --p.size;
      }
      while ((b = next_line_byte(from)) >= 0 && b != '\n') {
      }
      p.ended = true;
    } else if (!(separates_items(b) && p.size > 0 && separates_items(p.line[p.size - 1]))) {
      p.line[p.size++] = static_cast<unsigned char>(b);
    }
    p.dropping = p.dropping && !separates_items(b);
  }
  p.dropping = false;
}

bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  const bool negative = length > 0 && word[0] == '-';
  if (length > 0 && (word[0] == '+' || word[0] == '-')) i = 1;
  if (i == length) return false;
  std::int64_t magnitude = 0;
  for (; i < length; ++i) {
    if (!encoding::characters::is_digit(word[i])) return false;
    magnitude = magnitude * 10 + (word[i] - '0');
    if (magnitude > std::int64_t{1} << 31) return false;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value >= std::int64_t{1} << 31) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

}  // namespace console
