#pragma once
// The console's own line editor, for terminals that can be kept in key mode. One state for the
// line being edited: its GBK bytes, the cursor, the prompt before it, the part shown when the
// line is wider than the terminal, the earlier line being shown. Keys are fed to it one at a
// time, so that the same code edits a line typed slowly, typed ahead or pasted; what it writes
// goes into a Text for the console to print, converted as all output is.
//
// A line wider than the terminal scrolls sideways within its row: the part around the cursor
// is shown, never wrapped, so that what is taken is always the line as edited. The lines kept
// for Up and Down belong to the editor's state too: a new run begins with none.

#include <cstddef>

#include "dialogue/text.h"

namespace console {

// Prompts of one kind share their earlier lines (Up and Down).
enum class Kind { goods_name, model, number, address, count };

enum class Edit {
  insert,      // the character given
  erase,       // the character before the cursor
  erase_word,  // the blanks, then the word, before the cursor
  kill,        // the whole line
  remove,      // the character at the cursor (Delete)
  left,
  right,
  home,
  end,
  earlier,  // Up: the line typed before the one shown
  later,    // Down: the line typed after it
};

inline constexpr std::size_t line_capacity = 4095;  // as a terminal's line mode takes
inline constexpr std::size_t prompt_capacity = 256;

// The lines typed earlier in this run at prompts of one kind: a few, and only short ones.
inline constexpr int history_size = 8;
inline constexpr std::size_t history_line = 512;
struct History {
  unsigned char lines[history_size][history_line];
  std::size_t lengths[history_size];
  int count;  // how many are kept, at most history_size
  int next;   // where the next one goes
};

struct LineEditor {
  unsigned char line[line_capacity];
  std::size_t length;
  std::size_t cursor;  // a byte offset, always at a character's first byte
  char prompt[prompt_capacity];
  std::size_t prompt_length;
  int prompt_columns;
  int columns;             // the terminal's width
  std::size_t shown_from;  // the first byte shown
  bool shown_as_is;        // the screen shows the line and the cursor as they are
  Kind kind;
  int earlier;  // the earlier line shown, counted back from the newest; 0: none
  unsigned char typed[line_capacity];  // the line being typed, while an earlier one is shown
  std::size_t typed_length;
  History histories[static_cast<int>(Kind::count)];  // kept from line to line
};

// Begins a line after `prompt`, the text shown on the prompt's row so far. The earlier lines
// stay as they are.
void edit_start(LineEditor& editor, const char* prompt, std::size_t prompt_length, int columns,
                Kind kind);
// Changes the line; what the screen needs appended to `shown`, which it may leave short of the
// whole change: show_pending() then brings the screen up to date.
void edit(LineEditor& editor, Edit what, Text& shown, const unsigned char* character = nullptr,
          std::size_t size = 0);
void show_pending(LineEditor& editor, Text& shown);
// Shows the prompt and the line again, whatever the screen held (after a stop).
void show_again(LineEditor& editor, Text& shown);
// Ends the line: the screen shows it whole up to the cursor's row end, then a line break. The
// line is kept as the newest of its kind.
void edit_finish(LineEditor& editor, Text& shown);

}  // namespace console
