#pragma once
// Bytes as the tests compare them: what a terminal shows, text in the other encoding, and a
// comparison whose failure tells where, never the whole of long outputs.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace harness {

// The output a terminal shows for `text`: each line break becomes CR LF.
std::string on_terminal(std::string_view text);

// Text converted between GBK and UTF-8 by the C library's converter; empty if it has none.
std::string utf8_of(std::string_view gbk);
std::string gbk_of(std::string_view utf8);

// On a difference: the two lengths and where they first differ, with a little of each there.
testing::AssertionResult same_bytes(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected);

}  // namespace harness

#define EXPECT_SAME_BYTES(actual, expected) \
  EXPECT_PRED_FORMAT2(harness::same_bytes, actual, expected)
#define ASSERT_SAME_BYTES(actual, expected) \
  ASSERT_PRED_FORMAT2(harness::same_bytes, actual, expected)
