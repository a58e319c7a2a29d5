#pragma once
// GBK text from readable sources. The sources are UTF-8; every text the program shows or stores
// is GBK. A text written gbk<"钢笔"> is converted while compiling, so the binary holds the GBK
// bytes (B8 D6 B1 CA) in static storage and nothing is converted at run time. A character that
// the table lacks stops the build; tools/gbk-table adds it.
//
// (A variable template rather than a user-defined literal: clang 14 crashes on literal operator
// templates with a class-type parameter in some calls.)

#include <cstddef>

#include "encoding/gbk_table.h"

namespace encoding {

template <std::size_t N>
struct Utf8Literal {
  char text[N];
  consteval Utf8Literal(const char (&in)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = in[i];
  }
};

template <std::size_t N>
struct GbkText {
  char text[N];  // GBK never takes more bytes than UTF-8 for the same characters
};

constexpr unsigned short gbk_code(char32_t c) {
  for (const GbkPair& pair : gbk_table) {
    if (pair.code_point == c) return pair.gbk;
  }
  throw "character missing from the GBK table: run tools/gbk-table";
}

template <std::size_t N>
constexpr GbkText<N> to_gbk(const char (&utf8)[N]) {
  GbkText<N> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.text[o++] = utf8[i++];
      continue;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    const unsigned short code = gbk_code(c);
    out.text[o++] = static_cast<char>(code >> 8);
    out.text[o++] = static_cast<char>(code & 0xFF);
  }
  return out;
}

template <Utf8Literal U>
inline constexpr GbkText<sizeof U.text> gbk_storage = to_gbk(U.text);

// gbk<"钢笔">: the NUL-terminated GBK bytes of the text.
template <Utf8Literal U>
inline constexpr const char* gbk = gbk_storage<U>.text;

}  // namespace encoding
