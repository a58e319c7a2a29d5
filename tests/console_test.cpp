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
#include "tests/platform_buffer.h"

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

// ---- the input rules, in-process: the console reading from arrivals of bytes

namespace in_process {

using console::platform::Arrival;

// What arrives, held here: an Arrival only views its bytes.
struct Input {
  std::string bytes;
  int after_ms = 0;
};

struct Case {
  const char* what;
  std::vector<Input> input;
  bool terminal;                 // standard input a GBK terminal; else a pipe
  std::string reads;             // one letter a read: k a key, n a number, w a word
  std::vector<std::string> got;  // what each read gives
};

std::string read_one(char kind) {
  if (kind == 'k') {
    const int key = console::read_key();
    if (key == console::key_end) return "end";
    if (key == console::key_other) return "other";
    if (key == console::key_esc) return "esc";
    if (key > ' ' && key < 0x7F) return std::string(1, static_cast<char>(key));
    return std::to_string(key);
  }
  if (kind == 'n') {
    std::int32_t value = 0;
    const console::Item item = console::read_number(value);
    if (item == console::Item::end) return "end";
    return item == console::Item::taken ? std::to_string(value) : "not a number";
  }
  char word[64];
  return console::read_word(word) ? std::string(word) : "end";
}

std::vector<std::string> run(const Case& c) {
  std::vector<Arrival> arrivals;
  for (const Input& input : c.input) arrivals.push_back({input.bytes, input.after_ms});
  console::platform::set_input(arrivals.data(), arrivals.size(), {c.terminal, c.terminal, false});
  console::start();
  std::vector<std::string> got;
  for (char kind : c.reads) got.push_back(read_one(kind));
  console::finish();
  return got;
}

const std::string zeros(4094, '0');
const std::string long_word(4091, 'x');

TEST(ConsoleInput, ItemsAndKeysAsTheyArrive) {
  const Case cases[] = {
      {"CR, VT and FF are blanks",
       {{"\r\v\f5\r\n\xB8\xD6\xB1\xCA\r\n"}},
       false,
       "nw",
       {"5", "\xB8\xD6\xB1\xCA"}},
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
      {"a burst typed at a key read",
       {{"2\xB8\xD6\xB1\xCA\n"}},
       true,
       "kw",
       {"2", "\xB8\xD6\xB1\xCA"}},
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
      {"CSI parameters", {{"\x1b[1;5A2"}}, true, "kk", {"other", "2"}},
      {"CSI intermediate bytes", {{"\x1b[2 q3"}}, true, "kk", {"other", "3"}},
      {"SS3", {{"\x1bOP4"}}, true, "kk", {"other", "4"}},
      {"a GBK lead byte, then DEL", {{"\x81\x7f"}}, true, "kk", {"other", "127"}},
      {"a GBK character whose trail looks like ASCII", {{"\x81N1"}}, true, "kk", {"other", "1"}},
      {"0x80 is a key of one byte",
       {{"\x80"
         "A"}},
       true,
       "kk",
       {"other", "A"}},
      {"the end of input at a key read", {{"1"}}, true, "kk", {"1", "end"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c), c.got) << c.what;
  }
}

// A lone ESC is told by waiting for the rest of a sequence about 50 ms: long enough for a
// sequence split by a slow line (the 30 ms case above), short enough not to be felt.
TEST(ConsoleInput, EscapeWaitsAboutFiftyMilliseconds) {
  const Case lone_escape{"", {{"\x1b"}, {"x", 1000}}, true, "kk", {"esc", "x"}};
  EXPECT_EQ(run(lone_escape), lone_escape.got);
  EXPECT_GE(console::platform::longest_wait_ms(), 40);
  EXPECT_LE(console::platform::longest_wait_ms(), 100);
}

}  // namespace in_process

}  // namespace
