#include "dialogue/console/text.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace console {
namespace {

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

// A price in hundredths, exactly (m * 100 * 2^e for the float's m and e), rounded half to even
// as printf rounds; its decimal digits least significant first. The widest, 3.4e38, has 41.
std::size_t hundredths(std::uint64_t scaled, int e, char (&reversed)[54]) {
  constexpr std::uint64_t limb = 1000000000;
  std::uint64_t limbs[6] = {scaled % limb, scaled / limb};  // 2^135 needs five
  if (e < 0) {
    const int k = -e;  // scaled < 2^31: beyond 40 bits it is less than half of one hundredth
    std::uint64_t whole = k >= 40 ? 0 : scaled >> k;
    if (k < 40) {
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1),
                          half = std::uint64_t{1} << (k - 1);
      if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    limbs[0] = whole % limb;
    limbs[1] = whole / limb;
  }
  for (; e > 0; e -= 29) {  // a limb times 2^29 stays below 2^63
    const int shift = e < 29 ? e : 29;
    std::uint64_t carry = 0;
    for (std::uint64_t& l : limbs) {
      const std::uint64_t v = (l << shift) + carry;
      l = v % limb;
      carry = v / limb;
    }
  }
  std::size_t size = 0;
  for (const std::uint64_t l : limbs) {
    std::uint64_t v = l;
    for (int d = 0; d < 9; ++d, v /= 10) reversed[size++] = static_cast<char>('0' + v % 10);
  }
  while (size > 3 && reversed[size - 1] == '0') --size;
  return size;
}

// The digits printf's "%.2f" gives, without the C++ library's floating-point formatting: that
// would load the maths library, a tenth of every start.
std::size_t price_digits(float price, char (&out)[48]) {
  const auto bits = std::bit_cast<std::uint32_t>(price);
  const std::uint32_t exponent = bits >> 23 & 0xFF, fraction = bits & 0x7FFFFF;
  std::size_t size = 0;
  if (bits >> 31 != 0) out[size++] = '-';
  if (exponent == 0xFF) {
    std::memcpy(out + size, fraction != 0 ? "nan" : "inf", 3);
    return size + 3;
  }
  const std::uint64_t scaled = (exponent != 0 ? fraction | 0x800000 : fraction) * 100ull;
  char reversed[54];
  std::size_t count =
      hundredths(scaled, exponent != 0 ? static_cast<int>(exponent) - 150 : -149, reversed);
  while (count > 0) {
    if (count == 2) out[size++] = '.';
    out[size++] = reversed[--count];
  }
  return size;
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
  char digits[48];
  append_padded(text, digits, price_digits(price, digits), width);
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
