// Typed input in-process (typed.h), reading from arrivals of bytes: the number rule, and items
// and keys as they arrive, on pipes and on terminals.

#include "dialogue/console/typed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/console/console.h"
#include "tests/harness/console_input.h"

namespace {

// Borrows the string's own storage, so the pointer holds only while that string lives unchanged.
// It carries no length: callers pass size() beside it, since a word may be empty or contain a NUL.
const unsigned char* bytes(const std::string& s) {
  // Viewing char storage as unsigned char is allowed by the aliasing rules, and a byte such as
  // 0xB8 then reads as 184 whatever the signedness of char.
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The whole word has to be a number: at most one sign, then at least one decimal digit and nothing
// after. Leading zeros are accepted without meaning octal, so "007" gives 7. A refused word must
// also leave the caller's variable as it was.
TEST(ParseNumber, TakesSignAndDigitsWithinInt32Only) {
  struct Case {
    // A std::string, not a char pointer, so that a row can hold a NUL as part of the word.
    std::string word;
    bool number;
    // Compared only when number is true; the 0 in refused rows is not read.
    std::int32_t value;
  };
  // The limits are tried from both sides. The lowest value is written as -2147483647 - 1 because
  // 2147483648 does not fit a 32-bit int before the minus applies. The last row gives its length,
  // 2, since without it the string would end at the NUL and be plain "1", a valid number.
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
    // Set afresh for each row to a value that no row expects, so a leftover result can't pass for
    // a parsed one.
    std::int32_t value = 12345;
    EXPECT_EQ(console::parse_number(bytes(c.word), c.word.size(), value), c.number) << c.word;
    // "300" must leave 300, while "1x" must leave 12345 even though its first character is a
    // digit.
    EXPECT_EQ(value, c.number ? c.value : 12345) << c.word;
  }
}

namespace in_process {

using namespace harness::console_input;

TEST(ConsoleInput, ItemsAndKeysAsTheyArrive) {
  // Each letter of the reads yields one entry of the expected results, and the number beside a
  // piece of input is its delay in milliseconds after the piece before. With "1 2\nK3\n" and
  // "nknn", the first read takes 1, the key read passes over the pending 2 to take K, and the last
  // two get 2 and 3. Literals such as "\x80" "A" are split because a hex escape swallows every hex
  // digit that follows it.
  const Case cases[] = {
      {"CR, VT and FF are blanks", {{"\r\v\f5\r\n\xB8\xD6\xB1\xCA\r\n"}}, false, "nw", {"5", pen}},
      {"a 4095-byte number that arrives before its line break",
       {{zeros + "7"}, {"\n", 5}},
       false,
       "nn",
       {"7", "end"}},
      {"one blank, then a 4095-byte number", {{" " + zeros + "5\n"}}, false, "nn", {"5", "end"}},
      // The held line is cut at 4096 bytes inside "98765": no piece of it is ever a number.
      {"a held line cut in a word",
       {{"1 " + long_word + " 98765 3\nK4\n"}},
       false,
       "nknn",
       {"1", "K", "not a number", "4"}},
      {"a key read takes the key after the pending line",
       {{"1 2\nK3\n"}},
       false,
       "nknn",
       {"1", "K", "2", "3"}},
      {"a burst typed at a key read", {{"2\xB8\xD6\xB1\xCA\n"}}, true, "kw", {"2", pen}},
      {"ESC [ alone does not wait for the next key",
       {{"\x1b["}, {"1", 100}},
       true,
       "kk",
       {"other", "1"}},
      {"the rest of an escape sequence 30 ms after its ESC",
       {{"\x1b"}, {"[A", 30}, {"2"}},
       true,
       "kk",
       {"other", "2"}},
      {"a lone ESC, the next key 60 ms later", {{"\x1b"}, {"x", 60}}, true, "kk", {"esc", "x"}},
      {"ESC and a key at once: two keys", {{"\x1bx2"}}, true, "kkk", {"esc", "x", "2"}},
      {"SS3 alone does not wait for the next key",
       {{"\x1bO"}, {"1", 100}},
       true,
       "kk",
       {"other", "1"}},
      {"CSI parameters", {{"\x1b[1;5A2"}}, true, "kk", {"other", "2"}},
      {"CSI intermediate bytes", {{"\x1b[2 q3"}}, true, "kk", {"other", "3"}},
      {"SS3", {{"\x1bOP4"}}, true, "kk", {"other", "4"}},
      {"a GBK lead byte, then DEL", {{"\x81\x7f"}}, true, "kk", {"other", "127"}},
      {"a GBK character whose trail looks like ASCII", {{"\x81N1"}}, true, "kk", {"other", "1"}},
      {"a GB18030 character of four bytes",
       {{"\x81\x30\x81\x30"
         "1"}},
       true,
       "kk",
       {"other", "1"}},
      // A slow line, or a writer that sends a byte at a time: one key all the same.
      {"a GB18030 character whose bytes come 1 ms apart",
       {{"\x81"}, {"\x30", 1}, {"\x8A", 1}, {"\x31", 1}, {"1"}},
       true,
       "kk",
       {"other", "1"}},
      {"a GBK character whose trail comes 20 ms later",
       {{"\xB8"}, {"\xD6", 20}, {"2"}},
       true,
       "kk",
       {"other", "2"}},
      {"a UTF-8 character whose bytes come 5 ms apart",
       {{"\xE9"}, {"\x92", 5}, {"\xA2", 5}, {"7"}},
       true,
       "kk",
       {"other", "7"},
       true},
      {"a lead byte alone, the next key 60 ms later",
       {{"\xE9"}, {"a", 60}},
       true,
       "kk",
       {"other", "a"},
       true},
      // What is not UTF-8 is one character as far as it goes, and never joins what follows.
      {"a stray byte, then a letter",
       {{"\xE9"
         "a"}},
       true,
       "kk",
       {"other", "a"},
       true},
      {"an overlong form",
       {{"\xE0\x80\x80"
         "8"}},
       true,
       "kkkk",
       {"other", "other", "other", "8"},
       true},
      {"a surrogate",
       {{"\xED\xA0\x80"
         "8"}},
       true,
       "kkkk",
       {"other", "other", "other", "8"},
       true},
      {"past U+10FFFF",
       {{"\xF4\x90\x80\x80"
         "9"}},
       true,
       "kkkkk",
       {"other", "other", "other", "other", "9"},
       true},
      {"SS3 with a parameter (Shift-F1)", {{"\x1bO2P5"}}, true, "kk", {"other", "5"}},
      {"the Linux console's F1", {{"\x1b[[A6"}}, true, "kk", {"other", "6"}},
      {"0x80 is a key of one byte",
       {{"\x80"
         "A"}},
       true,
       "kk",
       {"other", "A"}},
      {"the end of input at a key read", {{"1"}}, true, "kk", {"1", "end"}},
      // Its first 4096 bytes, all the console holds, would spell 1.
      {"a number longer than the console holds",
       {{"0" + zeros + "123\n"}},
       false,
       "nn",
       {"not a number", "end"}},
  };
  for (const Case& c : cases) {
    // The results are compared as a whole, so a missing, extra or reordered entry fails the row;
    // the remaining rows still run.
    EXPECT_EQ(run(c), c.got) << c.what;
  }
}

}  // namespace in_process

}  // namespace
