#include "dialogue/console.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/expected.h"

namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(ParseNumber, TakesSignAndDigitsWithinInt32Only) {
  struct Case {
    std::string word;
    bool number;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"300", true, 300},
      {"-3", true, -3},
      {"+11", true, 11},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1x", false, 0},
      {"x1", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
      {"1-", false, 0},
      {"0x10", false, 0},
      {std::string("1\0", 2), false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(console::parse_number(bytes(c.word), c.word.size(), value), c.number) << c.word;
    EXPECT_EQ(value, c.number ? c.value : 12345) << c.word;
  }
}

TEST(GbkCut, KeepsWholeCharactersWithinTheBound) {
  struct Case {
    std::string word;
    std::size_t bound;
    std::size_t kept;
  };
  const Case cases[] = {
      {"abc", 5, 3},
      {"abcdef", 5, 5},
      {"\xB8\xD6\xB1\xCA", 4, 4},  // 钢笔
      {"\xB8\xD6\xB1\xCA", 3, 2},  // the second character does not fit
      {"a\xB8\xD6", 2, 1},         // nor a character whose trail byte would pass the bound
      {"ab\xB8", 5, 3},            // a lead byte at the very end is one byte
      {"\xB8"
       "a\xB8"
       "a",
       3, 2},                  // a trail byte may look like ASCII
      {"\x80\x80\x80", 2, 2},  // not a lead byte
      {"\xFF\xFF", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::gbk_cut(bytes(c.word), c.word.size(), c.bound), c.kept)
        << testing::PrintToString(c.word) << " bound " << c.bound;
  }
}

TEST(TrailBytes, FollowTheTerminalsEncoding) {
  EXPECT_EQ(console::trail_bytes(0x41, false), 0);
  EXPECT_EQ(console::trail_bytes(0x81, false), 1);
  EXPECT_EQ(console::trail_bytes(0xFE, false), 1);
  EXPECT_EQ(console::trail_bytes(0xFF, false), 0);
  EXPECT_EQ(console::trail_bytes(0x41, true), 0);
  EXPECT_EQ(console::trail_bytes(0xC3, true), 1);
  EXPECT_EQ(console::trail_bytes(0xE9, true), 2);
  EXPECT_EQ(console::trail_bytes(0xF0, true), 3);
  EXPECT_EQ(console::trail_bytes(0x80, true), 0);
}

}  // namespace
