#pragma once
// Text put together before it is printed: a line of a table, a whole screen. Pure formatting:
// how variable text shows its control bytes is the caller's to say (the console knows whether
// its output is a terminal).

#include <cstddef>
#include <cstdint>

namespace console {

// What does not fit is cut: room for a screen, and for the line editor's redraw of its longest
// line after its longest prompt (line_editor.h says so at compile time).
struct Text {
  char bytes[8192];
  std::size_t size = 0;
};

void append(Text& text, const char* literal);
// A number right-aligned in `width` bytes; a price with two decimals, likewise ("%*.2f").
void append_number(Text& text, std::int64_t value, int width = 0);
void append_price(Text& text, float price, int width);
// How variable text shows a control byte: as it is, or as ^X (^[ for ESC, ^? for DEL), as a
// terminal's line mode echoes it, so that a typed or stored one never acts on a terminal.
enum class Controls { as_bytes, as_carets };
// A byte that acts on a terminal: the controls below the blank, and DEL. No GBK or UTF-8
// character holds one but as itself.
constexpr bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }
// Variable text (a typed word, a text field of a record), at most `size` bytes and up to a NUL,
// left-aligned in `width` bytes; the width counts the bytes shown.
void append_variable(Text& text, const char* variable, std::size_t size, int width, Controls shown);

}  // namespace console
