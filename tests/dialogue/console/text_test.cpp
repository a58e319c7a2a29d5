// Text as the screens put it together: the columns of numbers and prices, variable text.

#include "dialogue/console/text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/harness/expected.h"

namespace {

std::string price_shown(float price) {
  console::Text text;
  console::append_price(text, price, 9);
  return std::string(text.bytes, text.size);
}

std::string price_printed(float price) {
  char printed[64];
  std::snprintf(printed, sizeof printed, "%9.2f", static_cast<double>(price));
  return printed;
}

// The price column gives the digits printf's "%9.2f" gives for the same float: every price of
// the catalogue, values whose rounding is close, the extremes, and a sweep through all floats.
TEST(Price, SameDigitsAsPrintf) {
  std::vector<float> prices;
  for (const expected::Goods& goods : expected::catalogue) prices.push_back(goods.price);
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const float awkward[] = {
      0.0f,   -0.0f,       0.005f, 0.015f,  0.025f,          0.125f,         0.375f,
      1.005f, 2.675f,      1.045f, -0.005f, -2.675f,         99.995f,        999.995f,
      1e7f,   16777216.0f, 0.1f,   1e-45f,  1.17549435e-38f, 3.40282347e38f, -3.40282347e38f,
      inf,    -inf,        nan,    -nan};
  prices.insert(prices.end(), std::begin(awkward), std::end(awkward));
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
    prices.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (const float price : prices) {
    ASSERT_EQ(price_shown(price), price_printed(price))
        << std::hex << std::bit_cast<std::uint32_t>(price);
  }
}

TEST(Number, RightAlignedInItsWidth) {
  struct Case {
    std::int64_t value;
    int width;
    std::string shown;
  };
  const Case cases[] = {
      {0, 0, "0"},
      {7, 4, "   7"},
      {-5, 4, "  -5"},
      {300, 2, "300"},  // never cut
      {2147483647, 5, "2147483647"},
      {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    console::Text text;
    console::append_number(text, c.value, c.width);
    EXPECT_EQ(std::string(text.bytes, text.size), c.shown) << c.value;
  }
}

// Variable text: up to its NUL or its size, padded to its width; on a terminal its control
// bytes shown as ^X, each taking the two columns shown.
TEST(VariableText, AsItStandsOrInCaretNotation) {
  struct Case {
    std::string text;
    std::size_t size;
    int width;
    console::Controls controls;
    std::string shown;
  };
  const std::string pen = "\xB8\xD6\xB1\xCA";
  constexpr auto as_bytes = console::Controls::as_bytes, carets = console::Controls::as_carets;
  const Case cases[] = {
      {pen, 24, 10, as_bytes, pen + "      "},
      {"aa", 24, 12, carets, "aa          "},
      {"a\x1b[2J\x7f", 24, 10, as_bytes, "a\x1b[2J\x7f    "},
      {"a\x1b[2J\x7f", 24, 10, carets, "a^[[2J^?  "},
      {"\t\n", 24, 5, carets, "^I^J "},
      {std::string("ab\0cd", 5), 5, 0, as_bytes, "ab"},
      {"abcdef", 3, 0, as_bytes, "abc"},  // a field without its NUL ends with the field
      {"abcdefghijkl", 24, 10, as_bytes, "abcdefghijkl"},  // never cut
  };
  for (const Case& c : cases) {
    console::Text text;
    console::append_variable(text, c.text.data(), c.size, c.width, c.controls);
    EXPECT_EQ(std::string(text.bytes, text.size), c.shown) << testing::PrintToString(c.text);
  }
}

}  // namespace
