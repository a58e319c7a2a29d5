/*
 * Turns records into their file bytes and back, and measures, compares and copies their fixed-size
 * text fields. Both encoders write the shared leading fields through one template and then add
 * their own counts; decode mirrors the product encoder by hand, so the two must change together.
 * No value is checked on the way: whatever the bytes hold becomes the field.
 */
#include "goods/records.h"

#include <bit>
#include <cstring>

namespace goods {
namespace {

void put32(unsigned char* at, std::uint32_t value) {
  // Shifting takes the low byte first whatever the machine's own byte order: 300 (0x12C) is stored
  // as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get32(const unsigned char* at) {
  std::uint32_t value = 0;
  // Widened before the shift: a byte of 0x80 or more, promoted to int, would reach the sign bit at
  // 24.
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{at[i]} << (8 * i);
  return value;
}

// The fields that both records share, at the same offsets.
template <typename Record>
void encode_common(const Record& record, unsigned char* bytes) {
  put32(bytes + offset::num, static_cast<std::uint32_t>(record.num));
  std::memcpy(bytes + offset::name, record.name, text_size);
  std::memcpy(bytes + offset::type, record.type, text_size);
  put32(bytes + offset::price, std::bit_cast<std::uint32_t>(record.price));
  std::memcpy(bytes + offset::origin, record.origin, text_size);
}

}  // namespace

void encode(const product& record, unsigned char (&bytes)[product_size]) {
  encode_common(record, bytes);
  put32(bytes + offset::stock, static_cast<std::uint32_t>(record.stock));
  put32(bytes + offset::ordered, static_cast<std::uint32_t>(record.ordered));
}

void encode(const userproduct& record, unsigned char (&bytes)[userproduct_size]) {
  encode_common(record, bytes);
  put32(bytes + offset::quantity, static_cast<std::uint32_t>(record.quantity));
}

void decode(const unsigned char (&bytes)[product_size], product& record) {
  record.num = static_cast<std::int32_t>(get32(bytes + offset::num));
  std::memcpy(record.name, bytes + offset::name, text_size);
  std::memcpy(record.type, bytes + offset::type, text_size);
  record.price = std::bit_cast<float>(get32(bytes + offset::price));
  std::memcpy(record.origin, bytes + offset::origin, text_size);
  record.stock = static_cast<std::int32_t>(get32(bytes + offset::stock));
  record.ordered = static_cast<std::int32_t>(get32(bytes + offset::ordered));
}

std::size_t text_length(const char (&field)[text_size]) { return strnlen(field, text_size); }

bool text_equals(const char (&field)[text_size], const char* word) {
  const std::size_t length = text_length(field);
  // Equal lengths are required first, so a mere prefix fails and memcmp stays inside both texts.
  return std::strlen(word) == length && std::memcmp(field, word, length) == 0;
}

void copy_text(char (&to)[text_size], const char (&from)[text_size]) {
  const std::size_t length = text_length(from);
  // A 2-byte text copies 3 bytes; a full field copies 24, as length + 1 would run past both
  // arrays.
  std::memcpy(to, from, length < text_size ? length + 1 : text_size);
}

}  // namespace goods
