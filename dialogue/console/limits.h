#pragma once
// The limits the console's rooms share, each in this one place.

#include <cstddef>

namespace console {

// The longest line a terminal's own line mode takes: 4095 bytes and the line break. The line
// editor takes as much, and so does a line from a pipe before a word is cut.
inline constexpr std::size_t line_bytes = 4096;
inline constexpr std::size_t line_capacity = line_bytes - 1;  // and its line break
// The longest prompt the line editor redraws, and the most of a row the output keeps (the end
// of a longer one).
inline constexpr std::size_t prompt_capacity = 1024;
inline constexpr std::size_t row_capacity = 1024;
// The console hands write() at most this many bytes at a time (its output buffer); a system
// part that converts the output does so in parts of this size, whatever size it is given.
inline constexpr std::size_t write_size = 8192;
// The width of a terminal that does not say.
inline constexpr int default_columns = 80;

}  // namespace console
