#pragma once
// The console's own line editor, for terminals that can be kept in key mode. One state for the
// line being edited: its GBK bytes, the cursor, the prompt before it and where the terminal
// put that prompt, the part shown when the line is wider than its room, the earlier line being
// shown. Keys are fed to it one at a time, so that the same code edits a line typed slowly,
// typed ahead or pasted; what it writes goes into a Text for the console to print, converted as
// all output is.
//
// The line stays on one row: the rest of the prompt's last row, the terminal's last column kept
// free so that it never wraps; a line wider than that scrolls sideways, the part around the
// cursor shown, and scrolls back as soon as it fits. Where the prompt leaves less than two
// columns (a prompt that fills its row exactly, on a narrow terminal), the line has a row of its
// own below it. The cursor always stands where the next character goes, on the character
// Delete takes. The lines kept for Up and Down belong to the editor's state too: a new run
// begins with none.

#include <cstddef>
#include <string_view>

#include "dialogue/console/limits.h"
#include "dialogue/console/text.h"
#include "dialogue/console/words.h"

namespace console {

enum class Edit {
  insert,            // the character given
  erase,             // the character before the cursor
  erase_word,        // the blanks, then the word, before the cursor
  erase_word_after,  // the blanks, then the word, after the cursor (readline's kill-word)
  kill,              // the line before the cursor (what follows it stays)
  kill_after,        // the line from the cursor on (readline's kill-line)
  yank,              // what the kills in a row last took back, at the cursor
  transpose,         // the character before the cursor and the one at it (at the end, the last two)
  redraw,            // the screen cleared, the prompt's row and the line drawn at its top
  upcase_word,       // the word after the cursor in capitals, the cursor after it (Alt-U)
  downcase_word,     // in small letters (Alt-L)
  capitalize_word,   // its first letter a capital, the rest small (Alt-C)
  transpose_words,   // the word before the cursor and the one after it change places (Alt-T)
  undo,              // the line as it was before the last change (Ctrl-_), a change back each
  delete_char,       // the character at the cursor (Delete)
  left,
  right,
  home,
  end,
  word_left,   // to the start of the word before the cursor
  word_right,  // to the end of the word after it
  earlier,     // Up: the line typed before the one shown
  later,       // Down: the line typed after it
};

// The most one redraw writes, at any width: the prompt's row twice (after a continue), the
// line, and the moves and clears around them.
static_assert(sizeof(Text{}.bytes) >= 2 * prompt_capacity + line_capacity + 64,
              "a redraw is never cut");

// The last lines typed in this run at prompts of one kind, whole.
inline constexpr int history_size = 8;
struct History {
  unsigned char lines[history_size][line_capacity];
  std::size_t lengths[history_size];
  int count;  // how many are kept, at most history_size
  int next;   // where the next one goes
};

struct LineEditor {
  unsigned char line[line_capacity];
  std::size_t length;
  std::size_t cursor;  // a byte offset, always at a character's first byte
  // The prompt's row as printed, from its start (on a narrow terminal, rows above the cursor's),
  // and where the terminal put it: the part on the cursor's row and the columns it takes.
  char prompt[prompt_capacity];
  std::size_t prompt_length;
  bool own_row;  // the line has a row of its own below the prompt's
  std::size_t prompt_from;
  int prompt_columns;
  int columns;             // the terminal's width
  std::size_t shown_from;  // the first byte shown
  bool shown_as_is;        // the screen shows the line and the cursor as they are
  int shown_columns;       // then, the columns the line takes on the row before the cursor
  bool all_whole;          // no byte of the line stands alone that a byte put after it joins
  bool echo;               // the terminal's echo was on: the line is shown as it is typed
  bool echo_line_break;    // the line break that ends it is shown, echo or not
  bool plain;              // drawn without escape sequences (a dumb terminal)
  int drawn;  // plain: the columns of the row written so far, which a shorter line must blank
  Kind kind;
  int earlier;  // the earlier line shown, counted back from the newest; 0: none
  unsigned char typed[line_capacity];  // the line being typed, while an earlier one is shown
  std::size_t typed_length;
  // What the kills took, for a yank: kills in a row add to it, as readline's do (a kill
  // backwards before what is there, one forwards after it). Kept from line to line.
  unsigned char killed[line_capacity];
  std::size_t killed_length;
  bool killing;  // the last edit was a kill
  // The line as it was before each of the last changes, for undo: typing in a row is one
  // change, as in readline. For this line only.
  struct Before {
    unsigned char line[line_capacity];
    std::size_t length, cursor;
  };
  static constexpr int undo_depth = 16;
  Before befores[undo_depth];
  int undoable;                                      // how many are kept
  int undo_next;                                     // where the next goes
  bool inserting;                                    // the last edit was typing
  History histories[static_cast<int>(Kind::count)];  // kept from line to line
};

// Begins a line after `prompt`, what the prompt's row holds so far (since its line break). The
// earlier lines stay as they are. What the screen needs before the line is appended to `shown`.
void edit_start(LineEditor& editor, std::string_view prompt, int columns, Kind kind, Text& shown);
// Changes the line; what the screen needs appended to `shown`, which it may leave short of the
// whole change: bring_up_to_date() then shows the rest.
void edit(LineEditor& editor, Edit what, Text& shown, const unsigned char* character = nullptr,
          std::size_t size = 0);
void bring_up_to_date(LineEditor& editor, Text& shown);
// Shows the prompt's row and the line again at the terminal's width now, whatever the screen
// held there and below it: after a continue, on the row the cursor stands on (the shell has
// written above it), the prompt's last row and the line afresh; after a new width, where they
// were.
enum class Again { continued, resized };
void show_again(LineEditor& editor, int columns, Again why, Text& shown);
// Ends the line: the screen shows it up to the cursor's row end, whole if it fits, then a line
// break. The line is kept as the newest of its kind.
void edit_finish(LineEditor& editor, Text& shown);

}  // namespace console
