#pragma once
// The console's own line editor, for terminals that can be kept in key mode: the line being
// edited and its redraw. One state for the line: its GBK bytes, the cursor and the mark, the
// prompt before it and where the terminal put that prompt, the part shown when the line is wider
// than its room. The changes go through a few primitives (insert, delete, move, replace), which
// note them for undo and keep the screen up to date; the commands (commands.h) are made of them.
// What it writes goes into a Text for the console to print, converted as all output is.
//
// The line is shown as readline shows it: after the prompt, wrapped over as many rows as it
// takes, a character that does not fit at a row's end moved whole to the next row; the cursor
// on the character Delete takes, at the next row's start where the line fills its row. Where
// the terminal takes no cursor movement (TERM=dumb), or the user's inputrc asks for
// horizontal-scroll-mode, the prompt and the line stay on one row instead, scrolled sideways
// by readline's steps, a hidden start shown as '<' and a hidden end as '>'. While a search or
// a numeric argument is read, its own prompt stands in the place of the program's, as readline
// shows it.
//
// What lasts from line to line belongs to the editor's state too: the kill ring, the changes
// for undo and the lines kept for the history. A new run begins with none.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/console/history.h"
#include "dialogue/console/kill_ring.h"
#include "dialogue/console/limits.h"
#include "dialogue/console/text.h"
#include "dialogue/console/undo.h"
#include "dialogue/console/words.h"

namespace console {

// The most one redraw writes, at any width: the prompt's row twice (after a continue), the
// line, and the moves and clears around them.
static_assert(sizeof(Text{}.bytes) >= 2 * prompt_capacity + line_capacity + 64,
              "a redraw is never cut");

struct LineEditor {
  unsigned char line[line_capacity];
  std::size_t length;
  std::size_t cursor;  // a byte offset, always at a character's first byte
  std::size_t mark;    // readline's mark: set-mark, a yank's start; kept within the line
  bool overwrite;      // readline's overwrite mode: typing replaces the character at the cursor
  // The prompt's row as printed, from its start (on a narrow terminal, rows above the line's
  // first), and where the terminal put it: the part on the line's first row and its columns.
  char prompt[prompt_capacity];
  std::size_t prompt_length;
  std::size_t prompt_from;
  int prompt_columns;
  // What stands in the place of the prompt's part on the line's first row while a search or an
  // argument is read; `messaging` while it does.
  char message[prompt_capacity];
  std::size_t message_length;
  bool messaging;
  int columns;       // the terminal's width
  bool shown_as_is;  // the screen shows the line and the cursor as they are
  // Where the screen has them: the terminal's cursor, counted in rows from the line's first,
  // and the end of the line shown (where typing at the end goes on).
  int cursor_row;
  int end_row, end_column;
  bool one_row;          // the line is kept on one row, scrolled sideways
  int margin;            // then, the first column of the prompt and line shown
  bool all_whole;        // no byte of the line stands alone that a byte put after it joins
  bool echo;             // the terminal's echo was on: the line is shown as it is typed
  bool echo_line_break;  // the line break that ends it is shown, echo or not
  bool plain;            // drawn without escape sequences (a dumb terminal)
  bool bell;             // the bell is rung (readline's bell-style audible)
  bool revert_all;       // every line of the history edited is as it was taken once one is entered
  int drawn;  // plain: the columns of the row written so far, which a shorter line must blank
  Kind kind;
  // The line's changes are noted for undo as this owner's: the line being typed has one, each
  // line recalled from the history its own.
  std::uint32_t owner;
  std::uint32_t owners;  // the last owner given out
  Undo undo;
  KillRing kills;
  // The history: the line shown, counted back from the line being typed (0: that one), and that
  // line while an earlier one is shown.
  History histories[static_cast<int>(Kind::count)];
  int earlier;
  unsigned char typed[line_capacity];
  std::size_t typed_length;
  std::uint32_t typed_owner;
};

// Begins a line after `prompt`, what the prompt's row holds so far (since its line break). What
// the screen needs before the line is appended to `shown`.
void edit_start(LineEditor& editor, std::string_view prompt, int columns, Kind kind, Text& shown);
void bring_up_to_date(LineEditor& editor, Text& shown);
// Shows the prompt's row and the line again at the terminal's width now, whatever the screen
// held there and below it: after a continue, on the row the cursor stands on (the shell has
// written above it), the prompt's last row and the line afresh; after a new width, where they
// were.
enum class Again { continued, resized };
void show_again(LineEditor& editor, int columns, Again why, Text& shown);
// Ends the line: the screen shows it whole, the cursor after it, then a line break. The line is
// kept as the newest of its kind, and a recalled line it was edited from is as it was taken again.
void edit_finish(LineEditor& editor, Text& shown);

// ---- the primitives the commands are made of; each notes its change for undo

// Inserts at the cursor, which goes after it; the bell where the line has no room. `typed`: one
// byte typed, which joins the typing before it for undo. False where nothing went in.
bool insert_text(LineEditor& editor, const unsigned char* bytes, std::size_t size, Text& shown,
                 bool typed = false);
// Takes out the bytes from `from` to `to` (characters' starts); the cursor stays before what
// followed them.
void delete_text(LineEditor& editor, std::size_t from, std::size_t to, Text& shown);
void move_cursor(LineEditor& editor, std::size_t to);
// The whole line replaced (a line recalled), the cursor at `cursor`; no change for undo.
void replace_line(LineEditor& editor, const unsigned char* bytes, std::size_t size,
                  std::size_t cursor);
// Takes back the line's last change; false where it has none.
bool undo_last(LineEditor& editor);
// On one row, the part shown follows the cursor after each key, drawn or not, as readline's
// does: where it is drawn next depends on the way the cursor took.
void follow_cursor(LineEditor& editor);
// The bell, where it is rung.
void ring_bell(LineEditor& editor, Text& shown);

// The start of the character before `at`, of the one `at` is in, and the size of the one at it.
std::size_t character_before(const LineEditor& editor, std::size_t at);
std::size_t character_start(const LineEditor& editor, std::size_t at);
std::size_t character_size(const LineEditor& editor, std::size_t at);

// The text shown in the prompt's place on the line's row, until end_message().
void show_message(LineEditor& editor, std::string_view message);
void end_message(LineEditor& editor);
// Shows `text` below the line (a list of completions, its rows each ending in a line break),
// and the prompt and the line drawn again after it.
void show_below(LineEditor& editor, const Text& text, Text& shown);
// Clears the screen and draws the prompt's row and the line at its top.
void clear_screen(LineEditor& editor, bool scrollback, Text& shown);

}  // namespace console
