/*
 * Builds up console output in the fixed buffer of a Text, each call adding its bytes at text.size.
 * What finds no room is dropped without notice. Numbers and prices are padded on the left,
 * variables on the right.
 */
#include "dialogue/console/text.h"

#include <charconv>
#include <cstring>

namespace console {
namespace {

bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }

// A count of zero or less adds nothing, so a value wider than its column stays whole.
void append_blanks(Text& text, int count) {
  while (count-- > 0 && text.size < sizeof text.bytes) text.bytes[text.size++] = ' ';
}

// Right-aligned in `width` bytes.
void append_padded(Text& text, const char* bytes, std::size_t size, int width) {
  append_blanks(text, width - static_cast<int>(size));
  if (size > sizeof text.bytes - text.size) size = sizeof text.bytes - text.size;
  std::memcpy(text.bytes + text.size, bytes, size);
  text.size += size;
}

}  // namespace

void append(Text& text, const char* literal) {
  const std::size_t room = sizeof text.bytes - text.size;
  const std::size_t size = strnlen(literal, room);
  std::memcpy(text.bytes + text.size, literal, size);
  text.size += size;
}

void append_number(Text& text, std::int64_t value, int width) {
  // The longest value, the lowest 64-bit one, takes 20 characters with its sign.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  append_padded(text, digits, static_cast<std::size_t>(end - digits), width);
}

void append_price(Text& text, float price, int width) {
  char digits[64];  // the largest float has 39 digits before the point
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits,
                                          static_cast<double>(price), std::chars_format::fixed, 2);
  append_padded(text, digits, static_cast<std::size_t>(end - digits), width);
}

void append_variable(Text& text, const char* variable, std::size_t size, int width,
                     Controls shown_as) {
  // A variable may fill all `size` bytes with no NUL after it.
  size = strnlen(variable, size);
  int shown = 0;
  // Room for two bytes is asked even for a plain one, so a caret pair is never split.
  for (std::size_t i = 0; i < size && text.size + 2 <= sizeof text.bytes; ++i, ++shown) {
    const auto b = static_cast<unsigned char>(variable[i]);
    if (shown_as == Controls::as_carets && is_control(b)) {
      text.bytes[text.size++] = '^';
      // ESC, 0x1B, becomes ^[ and 0x7F becomes ^?.
      text.bytes[text.size++] = static_cast<char>(b ^ 0x40);
      ++shown;
    } else {
      text.bytes[text.size++] = static_cast<char>(b);
    }
  }
  append_blanks(text, width - shown);
}

}  // namespace console
