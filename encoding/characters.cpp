#include "encoding/characters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "encoding/gbk_letters.h"
#include "encoding/gbk_widths.h"

namespace encoding::characters {
namespace {

// The bytes of the UTF-8 character that `lead` begins; 1 for a byte that begins none.
std::size_t utf8_size(int lead) {
  if (in_range(lead, 0xC2, 0xDF)) return 2;
  if (in_range(lead, 0xE0, 0xEF)) return 3;
  return in_range(lead, 0xF0, 0xF4) ? 4 : 1;
}

// Whether the bytes after the lead continue it: the second byte's range shuts out overlong
// forms (E0, F0), the surrogates (ED) and code points past U+10FFFF (F4).
bool utf8_continues(const unsigned char* bytes, std::size_t size) {
  const int lead = bytes[0];
  for (std::size_t i = 1; i < size; ++i) {
    const int low = i > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const int high = i > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (!in_range(bytes[i], low, high)) return false;
  }
  return true;
}

// Whether the `size` bytes at `bytes` are one valid character.
bool is_valid_utf8(const unsigned char* bytes, std::size_t size) {
  return size > 0 && size == utf8_size(bytes[0]) && (size > 1 || bytes[0] < 0x80) &&
         utf8_continues(bytes, size);
}

}  // namespace

std::size_t utf8_at(const unsigned char* bytes, std::size_t length) {
  std::size_t size = 1;
  while (size < length && size < utf8_size(bytes[0]) && utf8_continues(bytes, size + 1)) ++size;
  return size;
}

std::size_t shown_safely(const unsigned char* utf8, std::size_t size, char* out) {
  char* const start = out;
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = utf8_at(utf8 + at, size - at);
    const unsigned char first = utf8[at];
    if (!is_valid_utf8(utf8 + at, length)) {
      *out++ = '?';
    } else if (first < 0x20 || first == 0x7F) {
      *out++ = '^';
      *out++ = static_cast<char>(first ^ 0x40);
    } else if (first == 0xC2 && utf8[at + 1] < 0xA0) {
      *out++ = '?';  // U+0080 to U+009F
    } else {
      for (std::size_t i = 0; i < length; ++i) *out++ = static_cast<char>(utf8[at + i]);
    }
    at += length;
  }
  return static_cast<std::size_t>(out - start);
}

namespace {

// Whether `index` lies in one of the sorted runs.
template <typename Run, std::size_t N>
bool in_runs(const Run (&runs)[N], std::uint32_t index) {
  const Run* after =
      std::upper_bound(std::begin(runs), std::end(runs), index,
                       [](std::uint32_t i, const Run& run) { return i < run.first; });
  return after != std::begin(runs) && index <= (after - 1)->last;
}

// One bit for each double-byte character, (lead - 0x81) * 191 + (trail - 0x40), set for those
// in a table's runs. Made as the program is compiled, so that a character's columns, or whether
// it is a letter, is one look, however often a redraw or a word command asks.
constexpr std::size_t pair_index(int lead, int trail) {
  return (lead - 0x81) * 191 + (trail - 0x40);
}
template <std::size_t N>
constexpr auto pairs_in(const GbkRun (&runs)[N]) {
  std::array<std::uint8_t, (pair_index(0xFE, 0xFE) + 8) / 8> bits{};
  for (const GbkRun& run : runs) {
    for (std::uint32_t code = run.first; code <= run.last; ++code) {
      const int lead = static_cast<int>(code >> 8), trail = static_cast<int>(code & 0xFF);
      if (!is_lead(lead) || !is_trail(trail)) continue;
      const std::size_t index = pair_index(lead, trail);
      bits[index / 8] = static_cast<std::uint8_t>(bits[index / 8] | 1 << index % 8);
    }
  }
  return bits;
}
constexpr auto narrow_pairs = pairs_in(gbk_narrow);   // shown in one column
constexpr auto letter_pairs = pairs_in(gbk_letters);  // letters or digits

std::uint32_t four_byte_index(const unsigned char* b) {
  return static_cast<std::uint32_t>((((b[0] - 0x81) * 10 + b[1] - '0') * 126 + b[2] - 0x81) * 10 +
                                    b[3] - '0');
}

int four_byte_columns(const unsigned char* b) {
  const std::uint32_t index = four_byte_index(b);
  if (in_runs(four_byte_wide, index)) return 2;
  return in_runs(four_byte_zero, index) ? 0 : 1;
}

// GBK's double-byte letters with a case, by their runs of small letters: the capital of each is
// its small letter less `to_capital`, with the same lead byte.
struct CaseRun {
  std::uint16_t first_small, last_small;
  int to_capital;
};
constexpr CaseRun case_runs[] = {
    {0xA2A1, 0xA2AA, -0x50},  // the Roman numerals: ⅰ Ⅰ
    {0xA3E1, 0xA3FA, 0x20},   // the full-width Latin letters: ａ Ａ
    {0xA6C1, 0xA6D8, 0x20},   // Greek: α Α
    {0xA7D1, 0xA7F1, 0x30},   // Cyrillic: а А
};

// Changes the pair by its run: to its capital (`up`) or its small letter.
void change_pair_case(unsigned char* b, bool up) {
  const int code = b[0] << 8 | b[1];
  for (const CaseRun& run : case_runs) {
    const int small = up ? code : code + run.to_capital;
    if (small < run.first_small || small > run.last_small) continue;
    b[1] = static_cast<unsigned char>(up ? b[1] - run.to_capital : b[1] + run.to_capital);
    return;
  }
}

}  // namespace

bool is_whole(const unsigned char* bytes, std::size_t size, bool utf8) {
  if (size == 0) return false;
  if (utf8) return size == utf8_size(bytes[0]) && utf8_continues(bytes, size);
  switch (size) {
    case 1: return !is_lead(bytes[0]);
    case 2: return is_lead(bytes[0]) && is_trail(bytes[1]);
    case 4:
      return is_lead(bytes[0]) && is_digit(bytes[1]) && is_lead(bytes[2]) && is_digit(bytes[3]);
    default: return false;
  }
}

bool begins_character(const unsigned char* bytes, std::size_t size, bool utf8) {
  if (size <= 1) return true;
  if (utf8) return size <= utf8_size(bytes[0]) && utf8_continues(bytes, size);
  if (!is_lead(bytes[0])) return false;
  switch (size) {
    case 2: return is_trail(bytes[1]) || is_digit(bytes[1]);
    case 3: return is_digit(bytes[1]) && is_lead(bytes[2]);
    case 4: return is_whole(bytes, 4, false);
    default: return false;
  }
}

std::size_t size_at(const unsigned char* bytes, std::size_t length) {
  if (length < 2 || !is_lead(bytes[0])) return 1;
  if (length >= 4 && is_whole(bytes, 4, false)) return 4;
  if (length >= 2 && is_whole(bytes, 2, false)) return 2;
  return 1;
}

std::size_t unfinished_tail(const unsigned char* bytes, std::size_t length) {
  for (std::size_t at = 0; at < length;) {
    const std::size_t left = length - at;
    if (left < 4 && is_lead(bytes[at]) && begins_character(bytes + at, left, false) &&
        !is_whole(bytes + at, left, false)) {
      return left;
    }
    at += size_at(bytes + at, left);
  }
  return 0;
}

std::size_t cut(const unsigned char* word, std::size_t length, std::size_t bound) {
  std::size_t kept = 0;
  while (kept < length) {
    const std::size_t size = size_at(word + kept, length - kept);
    if (kept + size > bound) break;
    kept += size;
  }
  return kept;
}

bool is_letter_or_digit(const unsigned char* bytes, std::size_t size) {
  const int b = bytes[0];
  if (size == 1) return in_range(b, 'a', 'z') || in_range(b, 'A', 'Z') || is_digit(b);
  if (size == 4)
    return is_whole(bytes, 4, false) && in_runs(four_byte_letters, four_byte_index(bytes));
  if (size != 2 || !is_lead(b) || !is_trail(bytes[1])) return false;
  const std::size_t index = pair_index(b, bytes[1]);
  return (letter_pairs[index / 8] >> index % 8 & 1) != 0;
}

void to_upper(unsigned char* bytes, std::size_t size) {
  if (size == 1 && in_range(bytes[0], 'a', 'z'))
    bytes[0] = static_cast<unsigned char>(bytes[0] - 'a' + 'A');
  if (size == 2) change_pair_case(bytes, true);
}

void to_lower(unsigned char* bytes, std::size_t size) {
  if (size == 1 && in_range(bytes[0], 'A', 'Z'))
    bytes[0] = static_cast<unsigned char>(bytes[0] - 'A' + 'a');
  if (size == 2) change_pair_case(bytes, false);
}

int columns(const unsigned char* bytes, std::size_t size) {
  if (size == 1) return 1;
  if (size == 4) return four_byte_columns(bytes);
  if (!is_lead(bytes[0]) || !is_trail(bytes[1])) return 2;
  const std::size_t index = pair_index(bytes[0], bytes[1]);
  return narrow_pairs[index / 8] >> index % 8 & 1 ? 1 : 2;
}

}  // namespace encoding::characters
