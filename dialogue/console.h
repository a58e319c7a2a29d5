#pragma once
// The console: the one place that touches the terminal, standard input and standard output.
// Screens print GBK text and read keys, numbers and words through it, and nothing else; what
// differs between systems sits behind dialogue/platform.h.
//
// Output is buffered and written out whenever the program is about to wait for input (on a
// terminal: before every key read or line read) and by finish().
//
// Input is one stream, standard input. Number and word prompts take their items from the
// pending line: what is left of the last line a prompt began. When it holds no further item,
// the next line is begun, and further lines while they hold only blanks. A line of any length
// is taken item by item; only a single word longer than the 4096 bytes the console holds of a
// line is cut. A key read takes the next key press after the pending line, which stays for the
// next prompt. On a terminal that keeps key mode for the run, a line is typed through the
// console's own line editor (line_editor.h), elsewhere in the terminal's own line mode; a key
// read takes one key press, unechoed and without Enter, and the terminal is given back as it
// was found on every way out, signals included.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/line_editor.h"
#include "dialogue/text.h"

namespace console {

inline constexpr int key_esc = 27;
// A key press that sent several bytes (an escape sequence, a character of several bytes) or a
// byte no key sends alone: never mistaken for its first byte. No screen asks for it by name;
// it is "any other key".
inline constexpr int key_other = 256;
inline constexpr int key_end = -1;  // no more input

// Decides once what the streams are (terminals or not, which encoding) and begins with nothing
// buffered and nothing pending.
void start();
// Writes out what is buffered and gives the terminal back as it was found.
void finish();

// The program's own texts, as they stand.
void print(const char* literal);
void print_line(const char* literal);  // the text and a line break
void print(std::string_view literal);
void print(const Text& text);
void print_number(std::int64_t value, int width = 0);
template <std::size_t N>
void print_text(const char (&variable)[N]) {
  Text text;
  append_text(text, variable, N);
  print(text);
}

// For the command line, without the dialogue: written at once and as they stand, to standard
// output and to standard error.
void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

// One key press: 0-255, key_other or key_end.
[[nodiscard]] int read_key();

enum class Item { taken, not_a_number, end };
// The next word, if it is an optional + or - and decimal digits within the int32 range; any
// other word is dropped (Item::not_a_number), the rest of the pending line stays.
// `of`: the kind of prompt, whose earlier lines Up and Down bring back on a terminal.
[[nodiscard]] Item read_number(std::int32_t& value, Kind of = Kind::number);
// The next word, cut to at most `bound` bytes at a GBK character boundary (the rest of that
// word is dropped), NUL-terminated. False at the end of input.
[[nodiscard]] bool read_word(char* word, std::size_t bound, Kind of);
template <std::size_t N>
[[nodiscard]] bool read_word(char (&word)[N], Kind of) {
  return read_word(word, N - 1, of);
}

// The rules above, without the streams, for tests.
bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value);
std::size_t gbk_cut(const unsigned char* word, std::size_t length, std::size_t bound);
// How many bytes follow `lead` in one character of the terminal's encoding.
int trail_bytes(unsigned char lead, bool utf8);

}  // namespace console
