#pragma once
// The line editor at work, where the terminal stays in key mode for the run: a line begins
// after the prompt the output's last row holds, keys from the key source are fed to it one at a
// time and run the commands they are bound to (keymaps.h, commands.h), and what it shows is
// printed, until Enter (or the end of input) finishes the line. Typed input then takes the
// finished line as it would take a line from the terminal's own line mode: its GBK bytes and
// its line break.
//
// A key may be for something begun before it: the rest of a bound sequence (after ESC, Ctrl-X),
// the key Ctrl-V quotes, the character a character search looks for, the rest of a paste, the
// text of a history search. That is one state, `Next`, with one function for each.

#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogue/console/keymaps.h"
#include "dialogue/console/keys.h"
#include "dialogue/console/line_editor.h"
#include "dialogue/console/output.h"
#include "dialogue/console/text.h"
#include "system/platform.h"

namespace console {

// What the next key is for.
enum class Next : std::uint8_t {
  keys,          // a binding, or the rest of one begun (`Editing::keys`)
  quoted,        // the line, as it comes (quoted-insert)
  pasted,        // the line: the keys of a paste, up to its end mark
  found_after,   // the character a character search looks for after the cursor
  found_before,  // or before it
  searched,      // an incremental search of the history (`Editing::search`)
};

// readline's variables that apply to one line, as the user's inputrc sets them.
struct Settings {
  bool bell = true;                // bell-style: audible (none, visible: no bell)
  bool bracketed_paste = true;     // enable-bracketed-paste
  bool horizontal_scroll = false;  // horizontal-scroll-mode: the line kept on one row
  bool bind_tty_special_chars = true;
  bool revert_all_at_newline = false;
  bool vi = false;  // editing-mode vi
  bool completion_ignore_case = false;
  bool show_all_if_ambiguous = false;
  bool disable_completion = false;
  bool convert_meta = true;  // Meta as ESC and the key; off where the terminal speaks UTF-8
  bool history_preserve_point = false;
  char comment_begin[16] = "#";
};

// A search of the history as it goes: incremental (Ctrl-R, Ctrl-S), or its text read for a
// search that comes after Enter (Alt-P, Alt-N), or a search by the line's start (history-search).
struct Search {
  unsigned char text[256];
  std::size_t size;
  bool backwards;
  bool failed;
  int found_earlier;  // where the match is: the line (counted back) and the byte in it
  std::size_t found_at;
  // The line as it was before the search, given back when it is aborted.
  int from_earlier;
  std::size_t from_cursor;
  // The text of the last search, which an empty one searches for again.
  unsigned char last[256];
  std::size_t last_size;
  bool reading_text;  // a non-incremental search's text is being typed, in the line's place
  bool reading_backwards;
  unsigned char saved_line[line_capacity];  // the line before it, put back after
  std::size_t saved_length, saved_cursor;
  std::uint32_t saved_owner;
  // history-search: the start of the line it matches, kept while the searches follow in a row.
  std::size_t prefix;
  int prefix_earlier;
};

// readline's numeric argument as it is read (Alt-3, Alt--, digits after it).
struct Argument {
  bool reading;
  bool digits;  // a digit came
  int sign;
  int value;
};

// A keyboard macro: the keys between Ctrl-X ( and Ctrl-X ), each its size and its bytes.
inline constexpr std::size_t macro_keys = 1024;
struct KeyboardMacro {
  unsigned char bytes[macro_keys];
  std::size_t size;
  std::size_t kept_before;  // its size before the keys of the binding that runs now
  bool recording;
  bool playing;
};

struct Editing {
  LineEditor editor;
  Keymaps keymaps;
  Settings settings;
  platform::EditingKeys terminal_keys;    // what the terminal's editing keys send
  unsigned char line[line_capacity + 1];  // the finished line, and its line break if it had one
  std::size_t at = 0, size = 0;           // line[at..size) is not yet taken
  Next next = Next::keys;
  unsigned char keys[binding_keys];  // the keys of a binding begun
  std::size_t keys_size = 0;
  unsigned char bound[binding_keys];  // the keys of the binding that runs now
  std::size_t bound_size = 0;
  Argument argument{};
  Command last = Command::none;  // the command before: kills in a row, yank-pop, yank-last-arg
  bool killed = false;           // the command run last killed: the next kill adds to it
  bool killing = false;          // the command running now has killed
  int quote_count = 0;           // how often the quoted key goes in
  int find_count = 0;            // which of the characters searched for
  bool paste_rang = false;       // the paste has rung the bell for a full line already
  bool utf8 = false;             // keys come in UTF-8 (a macro's text too)
  Search search{};
  // yank-last-arg in a row: how many lines further back than the one before it the last took
  // its word from, which way the next goes, which word, and whether it put one in.
  int last_arg_skip = 0;
  int last_arg_direction = 1;
  int last_arg_word = -1;
  bool last_arg_put = false;
  bool key_follows = false;   // another key has come already, after the one fed now
  bool follow_later = false;  // typed ahead: the part of the row shown follows the cursor later
  KeyboardMacro macro{};
  Completions completions = nullptr;  // where Tab finds its words
  bool completion_changed = false;    // the last completion put text in
  bool ended = false;                 // the line is ended (Enter, or a command that enters it)
  bool initialized = false;
};

// The terminal's editing keys and echo as the user has them now, after a stop: the shell, or
// stty, may have changed them.
void take_settings_again(Editing& editing);

// The three steps of one line, for a driver that feeds keys as they come.
void begin_line(Editing& editing, std::string_view prompt, int columns, Kind kind, Text& shown);
// The line goes on; Enter ended it; the input ended.
enum class Fed { editing, line, end_of_input };
// What one key press does. The end-of-file key is the end of input on an empty line; on a line
// with text it takes the character at the cursor, as Delete does.
[[nodiscard]] Fed feed_key(Editing& editing, const Key& key, Text& shown);
void finish_line(Editing& editing, Fed how, Text& shown);

// The finished line's bytes not yet taken; when all are taken, the next line is edited, keys
// read from `key_source` and what it shows written to `out`. Empty at the end of input.
std::span<const unsigned char> edited_line(Editing& editing, KeySource& key_source, Output& out,
                                           Kind kind);
void take_edited(Editing& editing, std::size_t count);

// For the commands: a key done as if pressed now (Alt with a capital as with its small letter),
// and keys typed from their bytes (a keyboard macro, a macro's text).
Fed feed_again(Editing& editing, const Key& key, Text& shown);
void run_binding(Editing& editing, const Binding& bound, const Key& key, Text& shown);
Keymap keymap_now(const Editing& editing);
void play_keys(Editing& editing, const char* bytes, std::size_t size, Text& shown);

}  // namespace console
