#pragma once
// Text put together before it is printed: a line of a table, a whole screen. Pure formatting:
// the one thing it needs to know of the console is whether the output is a terminal, since
// control bytes of variable text are made visible there.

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
// Variable text (a typed word, a text field of a record), at most `size` bytes and up to a NUL,
// left-aligned in `width` bytes. For a terminal its control bytes are shown as ^X, and the
// width counts the bytes shown.
void append_text(Text& text, const char* variable, std::size_t size, int width = 0);

// Whether variable text is appended as a terminal shows it. Set by the console's start-up, for
// the whole run: the output stream does not change while the program runs.
void set_text_for_terminal(bool terminal);
bool text_for_terminal();

}  // namespace console
