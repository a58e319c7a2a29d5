// UTC from the days since 1970 and back, by Howard Hinnant's days_from_civil and its inverse:
// gmtime and mktime would read the time zone's file for nothing.

#include "system/utc.h"

namespace goods {
namespace {

// The days from 1970-01-01 to a civil date.
long long days_from_civil(long long year, long long month, long long day) {
  // The year is counted from March, so a leap day falls at its end and January and February belong
  // to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so a negative year is lowered by 399 first to land in the era
  // (400 years, 146097 days) that begins at or before it.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
  // April, 306 for January.
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

void write_utc(long long seconds, char (&text)[utc_size]) {
  const long long days = seconds / 86400, in_day = seconds % 86400;
  const long long era_days = days + 719468;
  const long long era = era_days / 146097;
  const long long day_of_era = era_days - era * 146097;
  // Leap days are taken out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399, where 146096 / 365 would give 400.
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_from_march = (5 * day_of_year + 2) / 153;
  const long long day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const long long month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  const long long fields[] = {year, month, day, in_day / 3600, in_day / 60 % 60, in_day % 60};
  constexpr char after[] = "--T::Z";
  char* out = text;
  // Each digit is taken modulo 10, so the text is 20 characters and its end whatever the year.
  for (int f = 0; f < 6; ++f) {
    for (long long unit = f == 0 ? 1000 : 10; unit > 0; unit /= 10) {
      *out++ = static_cast<char>('0' + fields[f] / unit % 10);
    }
    *out++ = after[f];
  }
  *out = '\0';
}

long long seconds_of_utc(const char* text) {
  // 2027-01-02T08:30:00Z: each field's digits, and what follows it.
  constexpr struct {
    int digits;
    char after;
  } fields[] = {{4, '-'}, {2, '-'}, {2, 'T'}, {2, ':'}, {2, ':'}, {2, 'Z'}};
  long long value[6] = {};
  const char* at = text;
  for (int f = 0; f < 6; ++f) {
    for (int d = 0; d < fields[f].digits; ++d, ++at) {
      // A text that ends early stops here or at the separator, since its '\0' matches neither;
      // nothing past it is read.
      if (*at < '0' || *at > '9') return -1;
      value[f] = value[f] * 10 + (*at - '0');
    }
    if (*at++ != fields[f].after) return -1;
  }
  if (*at != '\0' || value[1] < 1 || value[1] > 12 || value[2] < 1 || value[2] > 31) return -1;
  return days_from_civil(value[0], value[1], value[2]) * 86400 + value[3] * 3600 + value[4] * 60 +
         value[5];
}

}  // namespace goods
