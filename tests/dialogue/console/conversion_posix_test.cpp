// The conversion for UTF-8 terminals (conversion_posix.cpp), in-process: typed UTF-8 as GBK and
// the program's GBK to the terminal, with the one strict rule for what does not convert.

#include <gtest/gtest.h>

#include <string>

#include "dialogue/console/posix.h"

namespace {

// Typed UTF-8 as GBK by the C library, with the one strict rule for what is not UTF-8: one '?'
// a character as far as it goes, never joined with what follows.
TEST(Conversion, TypedUtf8AsGbk) {
  if (!console::platform::posix::convert_input()) GTEST_SKIP() << "no UTF-8 to GBK here";
  struct Case {
    std::string typed, gbk;
  };
  const Case cases[] = {
      {"\xE9\x92\xA2\xE7\xAC\x94", "\xB8\xD6\xB1\xCA"},  // 钢笔
      {"\xE9"
       "a",
       "?a"},
      {"\xE0\x80\x80", "???"},
      {"\xED\xA0\x80", "???"},
      {"\xF4\x90\x80\x80", "????"},
      {"\xC0\x80", "??"},
      {"\xF0\x9F\x98\x80", "?"},  // a character without a GBK form
      {"\xE9\x92", "?"},          // the start of one the line ends before
  };
  for (const Case& c : cases) {
    unsigned char gbk[64];
    const std::size_t n = console::platform::posix::to_gbk(
        reinterpret_cast<const unsigned char*>(c.typed.data()), c.typed.size(), gbk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gbk), n), c.gbk)
        << testing::PrintToString(c.typed);
  }
}

// The program's GBK to a UTF-8 terminal: a pair with no Unicode form (the user-defined area,
// pairs GBK leaves unassigned) is "??", two columns as the program counts it, and its trail
// byte never begins the next character; a byte that begins none is one '?'.
TEST(Conversion, GbkToTheTerminal) {
  namespace posix = console::platform::posix;
  char utf8[64];
  if (posix::to_utf8("a", 1, utf8, sizeof utf8) != 1) GTEST_SKIP() << "no GBK to UTF-8 here";
  const std::string pen = "\xE9\x92\xA2";  // 钢 in UTF-8
  struct Case {
    std::string gbk, shown;
  };
  const Case cases[] = {
      {"\xAA\xA1\xB8\xD6", "??" + pen}, {"\xA2\xE3\xB8\xD6", "??" + pen},
      {"\xA6\xD9\xB8\xD6", "??" + pen}, {"\xFF\xB8\xD6", "?" + pen},
      {"\x81 \xB8\xD6", "? " + pen},  // a lead byte whose next byte is no trail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.gbk));
    const std::size_t n = posix::to_utf8(c.gbk.data(), c.gbk.size(), utf8, sizeof utf8);
    EXPECT_EQ(std::string(utf8, n), c.shown);
  }
}

}  // namespace
