#pragma once
// A time as the lock file's line gives it: UTC, to the second, as 2027-01-02T08:30:00Z.

#include <cstddef>

namespace goods {

inline constexpr std::size_t utc_size = 24;  // the text and its end, with room to spare

// `seconds` after 1970 (UTC), as that text.
void write_utc(long long seconds, char (&text)[utc_size]);
// The text as seconds after 1970; -1 where it is no such time.
[[nodiscard]] long long seconds_of_utc(const char* text);

}  // namespace goods
