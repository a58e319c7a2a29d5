#pragma once
// The console: the one place that touches the terminal, standard input and standard output.
// Screens print GBK text and read keys, numbers and words through it, and nothing else.
//
// Output is buffered and written out whenever the program is about to wait for input (on a
// terminal: before every key read or line read) and by flush().
//
// Input is one stream, standard input. Number and word prompts take their item from the
// pending line: what is left of the last line a prompt read. When it holds no further item,
// the next whole line is read, and further lines while they hold only blanks. A key read takes
// the next byte of the stream after the pending line, which stays for the next prompt.
// On a terminal, lines are read in the terminal's own canonical, echoing mode; a key read
// switches to non-canonical mode without echo for one key press and back, and the terminal is
// restored on every way out, signals included.

#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr int key_esc = 27;
inline constexpr int key_other = 256;  // a key that sent several bytes: escape sequence, character
inline constexpr int key_end = -1;     // no more input

// Decides once what standard input is (a terminal or not, which encoding) and, on a terminal,
// installs the handlers that give the terminal back on a signal.
void start();

void print(const char* text);
void print_line(const char* text);  // the text and a line break
[[gnu::format(printf, 1, 2)]] void print_format(const char* format, ...);
void flush();

// One key press: 0-255, key_other or key_end.
[[nodiscard]] int read_key();

enum class Item { taken, not_a_number, end };
// The next word, if it is an optional + or - and decimal digits within the int32 range; any
// other word is dropped (Item::not_a_number), the rest of the pending line stays.
[[nodiscard]] Item read_number(std::int32_t& value);
// The next word, cut to at most `bound` bytes at a GBK character boundary (the rest of that
// word is dropped), NUL-terminated. False at the end of input.
[[nodiscard]] bool read_word(char* word, std::size_t bound);
template <std::size_t N>
[[nodiscard]] bool read_word(char (&word)[N]) {
  return read_word(word, N - 1);
}

// The rules above, without the streams, for tests.
bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value);
std::size_t gbk_cut(const unsigned char* word, std::size_t length, std::size_t bound);
// How many bytes follow `lead` in one character of the terminal's encoding.
int trail_bytes(unsigned char lead, bool utf8);

}  // namespace console
