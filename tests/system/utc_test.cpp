// The lock file's times: seconds after 1970 as UTC text and back, across the days a calendar
// gets wrong (a leap day, a century that is no leap year, one that is, the end of a year).

#include "system/utc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utc, SecondsAsTextAndBack) {
  struct Case {
    long long seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {86399, "1970-01-01T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // 2000 is a leap year
      {951868800, "2000-03-01T00:00:00Z"},
      {1709164800, "2024-02-29T00:00:00Z"},
      {1798675200, "2026-12-31T00:00:00Z"},
      {1798763400, "2027-01-01T00:30:00Z"},
      {1798835400, "2027-01-01T20:30:00Z"},
      {1798878600, "2027-01-02T08:30:00Z"},
      {4107542400, "2100-03-01T00:00:00Z"},  // 2100 is not
      {253402300799, "9999-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[goods::utc_size];
    goods::write_utc(c.seconds, text);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(goods::seconds_of_utc(c.text), c.seconds);
  }
}

// What is no such time is none: a line of another program, cut short, or with a field out of
// its range.
TEST(Utc, TextThatIsNoTime) {
  for (const char* text : {"", "2027-01-02T08:30:00", "2027-01-02T08:30:00Z ",
                           "2027-01-02 08:30:00Z", "2027-13-02T08:30:00Z", "2027-00-02T08:30:00Z",
                           "2027-01-32T08:30:00Z", "2027-01-00T08:30:00Z", "27-01-02T08:30:00Z",
                           "2027-1-02T08:30:00Z", "2027-01-02T08:3a:00Z"}) {
    EXPECT_EQ(goods::seconds_of_utc(text), -1) << text;
  }
}

}  // namespace
