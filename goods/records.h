#pragma once
// The two records the program works on, and their byte layout in the data files.
//
// Catalogue record `product`, 88 bytes, integers and the float little-endian:
//   offset  0  int32    num      goods number, the key by which goods are ordered
//   offset  4  char[24] name     GBK, NUL-terminated
//   offset 28  char[24] type     model designation, GBK, NUL-terminated
//   offset 52  float32  price    IEEE 754 single precision
//   offset 56  char[24] origin   place of origin, GBK, NUL-terminated
//   offset 80  int32    stock    units in stock
//   offset 84  int32    ordered  units ordered so far
// Order record `userproduct`, 84 bytes: the same first 80 bytes, then
//   offset 80  int32    quantity units ordered in this line
//
// The structs have exactly this layout (checked below), but the files are written and read
// through encode/decode, byte by byte, so that they never depend on the compiler's layout.

#include <cstddef>
#include <cstdint>

namespace goods {

inline constexpr std::size_t text_size = 24;  // a text field: at most 23 bytes and a NUL
inline constexpr int goods_count = 10;        // the catalogue's records, the file's and memory's

struct product {
  std::int32_t num;
  char name[text_size];
  char type[text_size];
  float price;
  char origin[text_size];
  std::int32_t stock;
  std::int32_t ordered;
};

struct userproduct {
  std::int32_t num;
  char name[text_size];
  char type[text_size];
  float price;
  char origin[text_size];
  std::int32_t quantity;
};

namespace offset {
inline constexpr std::size_t num = 0;
inline constexpr std::size_t name = 4;
inline constexpr std::size_t type = 28;
inline constexpr std::size_t price = 52;
inline constexpr std::size_t origin = 56;
inline constexpr std::size_t stock = 80;
inline constexpr std::size_t ordered = 84;
inline constexpr std::size_t quantity = 80;
}  // namespace offset

inline constexpr std::size_t product_size = 88;
inline constexpr std::size_t userproduct_size = 84;

static_assert(sizeof(float) == 4 && sizeof(product) == product_size);
static_assert(offsetof(product, num) == offset::num && offsetof(product, name) == offset::name);
static_assert(offsetof(product, type) == offset::type && offsetof(product, price) == offset::price);
static_assert(offsetof(product, origin) == offset::origin);
static_assert(offsetof(product, stock) == offset::stock);
static_assert(offsetof(product, ordered) == offset::ordered);
static_assert(sizeof(userproduct) == userproduct_size);
static_assert(offsetof(userproduct, name) == offset::name);
static_assert(offsetof(userproduct, type) == offset::type);
static_assert(offsetof(userproduct, price) == offset::price);
static_assert(offsetof(userproduct, origin) == offset::origin);
static_assert(offsetof(userproduct, quantity) == offset::quantity);

void encode(const product& record, unsigned char (&bytes)[product_size]);
void decode(const unsigned char (&bytes)[product_size], product& record);
void encode(const userproduct& record, unsigned char (&bytes)[userproduct_size]);

// Text fields. A field read from a file may hold no NUL: then all 24 bytes are its text, and
// nothing here looks past the field.
std::size_t text_length(const char (&field)[text_size]);
bool text_equals(const char (&field)[text_size], const char* word);
// Copies the text up to and including its NUL (all 24 bytes when there is none); the bytes
// after the NUL in `to` stay as they were.
void copy_text(char (&to)[text_size], const char (&from)[text_size]);

}  // namespace goods
