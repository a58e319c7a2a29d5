#pragma once
// The line editor at work, where the terminal stays in key mode for the run: a line begins
// after the prompt the output's last row holds, keys from the key source are fed to the
// LineEditor one at a time and what it shows is printed, until Enter (or the end of input)
// finishes the line. Typed input then takes the finished line as it would take a line from the
// terminal's own line mode: its GBK bytes and its line break.

#include <cstddef>
#include <span>

#include "dialogue/console/keys.h"
#include "dialogue/console/line_editor.h"
#include "dialogue/console/output.h"
#include "dialogue/console/platform.h"
#include "dialogue/console/text.h"

namespace console {

struct Editing {
  LineEditor editor;
  platform::EditingKeys terminal_keys;    // what the terminal's editing keys send
  unsigned char line[line_capacity + 1];  // the finished line, and its line break if it had one
  std::size_t at = 0, size = 0;           // line[at..size) is not yet taken
  bool after_escape = false;     // ESC came alone: the next key is Alt's (readline's meta prefix)
  bool after_control_x = false;  // Ctrl-X came: the next key ends its two-key binding
  bool quoting = false;          // Ctrl-V came: the next key goes into the line as it is
  // A paste is coming (the terminal marked its start): its keys are text, up to its end mark.
  bool pasting = false;
  bool paste_rang = false;  // it has rung the bell for a full line already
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

}  // namespace console
