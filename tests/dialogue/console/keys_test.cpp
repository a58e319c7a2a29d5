// The key source in-process (keys.h), reading from arrivals of bytes: a lone ESC told from a
// sequence, the rest of a character waited for, and the question a key read waits on shown
// again after a continue.

#include "dialogue/console/keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/console/console.h"
#include "tests/harness/console_input.h"

namespace {

namespace in_process {

using namespace harness::console_input;

// After a stop and a continue at a key read, where the terminal stays in key mode: the question
// shown again, the row the key read waits on or, for a question printed as a line, the row
// before it, however the rows came out.
TEST(ConsoleInput, AQuestionShownAgainAfterAContinue) {
  struct Case {
    std::vector<std::string> printed;  // each written out before the next
    std::string again;
  };
  const Case cases[] = {
      {{"menu\n\nQ?"}, "\rQ?\x1b[K"},
      {{"menu\n Q?(Y/N)\n"}, "\r Q?(Y/N)\n"},
      {{"Q", "?\n"}, "\rQ?\n"},
      {{"a\nb\nQ", "?"}, "\rQ?\x1b[K"},
  };
  for (const Case& c : cases) {
    // A key for each part; the continue comes while the last is waited for.
    std::vector<Arrival> arrivals = {{""}};
    for (std::size_t i = 0; i < c.printed.size(); ++i) {
      arrivals.push_back({"x", 10, 0, i + 1 == c.printed.size()});
    }
    start_on_terminal(arrivals.data(), arrivals.size());
    std::string all;
    for (const std::string& text : c.printed) {
      console::print(text);
      EXPECT_EQ(console::read_key(), 'x');
      all += text;
    }
    console::finish();
    EXPECT_EQ(std::string(console::platform::output()), all + c.again)
        << testing::PrintToString(all);
  }
}

// A lone ESC is told by waiting for the rest of a sequence about 50 ms: long enough for a
// sequence split by a slow line (ConsoleInput.ItemsAndKeysAsTheyArrive's 30 ms case, in
// typed_test.cpp), short enough not to be felt.
TEST(ConsoleInput, EscapeWaitsAboutFiftyMilliseconds) {
  const Case lone_escape{"", {{"\x1b"}, {"x", 1000}}, true, "kk", {"esc", "x"}};
  EXPECT_EQ(run(lone_escape), lone_escape.got);
  EXPECT_GE(console::platform::longest_wait_ms(), 40);
  EXPECT_LE(console::platform::longest_wait_ms(), 100);
}

// The rest of a character is waited for until the next byte shows whether it belongs, however
// late it comes (as readline waits): a trail byte a second later finishes it; a byte that
// cannot continue it (ESC) ends it, and is the next key.
TEST(ConsoleInput, TheRestOfACharacterIsWaitedFor) {
  const Case late_trail{"", {{"\xB8"}, {"\xD6", 1000}}, true, "kk", {"other", "end"}};
  EXPECT_EQ(run(late_trail), late_trail.got);
  EXPECT_EQ(console::platform::longest_wait_ms(), -1);
  const Case no_trail{"", {{"\xB8"}, {"\x1b", 1000}}, true, "kk", {"other", "esc"}};
  EXPECT_EQ(run(no_trail), no_trail.got);
}

}  // namespace in_process

}  // namespace
