/*
 * Converts test text between GBK and UTF-8 through iconv, predicts how a terminal shows line
 * breaks, and reports where two byte strings part. Both conversions share one helper, which tells
 * a missing converter (empty result) from text that does not convert (exception).
 */
#include "tests/harness/bytes.h"

#include <iconv.h>

#include <algorithm>
#include <stdexcept>

namespace harness {
namespace {

std::string converted(std::string_view text, const char* to, const char* from) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  // Twice the input is enough: a two-byte GBK character takes at most three bytes in UTF-8, and
  // ASCII stays at one.
  std::string out(text.size() * 2 + 1, '\0');
  char* in_at = const_cast<char*>(text.data());
  char* out_at = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  // The outcome is kept so that the descriptor is closed before any throw.
  const bool whole =
      ::iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!whole) throw std::runtime_error("a text of the tests that does not convert");
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string utf8_of(std::string_view gbk) { return converted(gbk, "UTF-8", "GBK"); }
std::string gbk_of(std::string_view utf8) { return converted(utf8, "GBK", "UTF-8"); }

std::string on_terminal(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

testing::AssertionResult same_bytes(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // If one string is a prefix of the other, this stops at the shorter one's length.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Up to 40 bytes of context come before the difference: at 100, the excerpt covers bytes 60 to
  // 139.
  const std::size_t from = at < 40 ? 0 : at - 40;
  const auto around = [&](std::string_view bytes) {
    return testing::PrintToString(std::string(bytes.substr(std::min(from, bytes.size()), 80)));
  };
  return testing::AssertionFailure()
         << actual_expression << " is " << actual.size() << " bytes, " << expected_expression << " "
         << expected.size() << "; they first differ at byte " << at << ".\n  from byte " << from
         << ", actual:   " << around(actual) << "\n  from byte " << from
         << ", expected: " << around(expected);
}

}  // namespace harness
