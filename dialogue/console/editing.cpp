#include "dialogue/console/editing.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

using encoding::characters::in_range;

// The numbers of a CSI sequence's parameters (ESC [ 1 ; 5 D: 1 and 5), at most four of them;
// how many there are.
int parameters(const Key& key, int (&numbers)[4]) {
  int count = 0, number = 0;
  bool any = false;
  for (std::size_t i = 2; i + 1 < key.size; ++i) {
    const unsigned char b = key.bytes[i];
    if (in_range(b, '0', '9')) {
      if (number < 1000) number = number * 10 + (b - '0');  // none that long means much
      any = true;
    } else if (b == ';' && count < 3) {
      numbers[count++] = number;
      number = 0;
    } else {
      return -1;  // intermediate bytes, private markers: none of the keys below
    }
  }
  if (any || count > 0) numbers[count++] = number;
  return count;
}

// The editing key that an escape sequence stands for; false for one that edits nothing.
bool escape_edit(const Key& key, Edit& what) {
  const unsigned char* b = key.bytes;
  if (key.size < 3 || b[2] == '[') return false;  // ESC [ [ A: the Linux console's F1
  const unsigned char final = b[key.size - 1];
  int p[4] = {};
  const int count = b[1] == '[' ? parameters(key, p) : 0;
  if (count < 0) return false;
  // Ctrl-Left and Ctrl-Right (ESC [ 1 ; 5 D, or ESC [ 5 D) move a word, as in readline, and so
  // do Alt-Left and Alt-Right (ESC [ 1 ; 3 D).
  const bool control =
      (count == 2 && p[0] == 1 && (p[1] == 5 || p[1] == 3)) || (count == 1 && p[0] == 5);
  if (control && (final == 'C' || final == 'D')) {
    what = final == 'C' ? Edit::word_right : Edit::word_left;
    return true;
  }
  // rxvt's Ctrl-Left and Ctrl-Right: ESC O d, ESC O c.
  if (b[1] == 'O' && (final == 'c' || final == 'd')) {
    what = final == 'c' ? Edit::word_right : Edit::word_left;
    return true;
  }
  if (b[1] == 'O' || (b[1] == '[' && in_range(final, 'A', 'Z'))) {
    switch (final) {
      case 'A': what = Edit::earlier; return true;
      case 'B': what = Edit::later; return true;
      case 'C': what = Edit::right; return true;
      case 'D': what = Edit::left; return true;
      case 'H': what = Edit::home; return true;
      case 'F': what = Edit::end; return true;
      default: return false;
    }
  }
  if (b[1] != '[' || final != '~' || count < 1) return false;
  switch (p[0]) {  // ESC [ number ~, or with modifiers ESC [ number ; modifiers ~
    case 1:
    case 7: what = Edit::home; return true;
    case 4:
    case 8: what = Edit::end; return true;
    case 3: what = Edit::delete_char; return true;
    default: return false;
  }
}

// The edit a key of one byte stands for, if any: the terminal's own keys first (stty erase #),
// then readline's emacs bindings, which stay whatever stty says (stty werase undef).
bool control_edit(const platform::EditingKeys& terminal_keys, int code, Edit& what) {
  if (code == terminal_keys.erase || code == 0x7F || code == 0x08) {
    what = Edit::erase;
  } else if (code == terminal_keys.kill || code == 0x15) {  // Ctrl-U
    what = Edit::kill;
  } else if (code == terminal_keys.word_erase || code == 0x17) {  // Ctrl-W
    what = Edit::erase_word;
  } else {
    switch (code) {
      case 0x01: what = Edit::home; break;        // Ctrl-A
      case 0x05: what = Edit::end; break;         // Ctrl-E
      case 0x02: what = Edit::left; break;        // Ctrl-B
      case 0x06: what = Edit::right; break;       // Ctrl-F
      case 0x0B: what = Edit::kill_after; break;  // Ctrl-K
      case 0x19: what = Edit::yank; break;        // Ctrl-Y
      case 0x14: what = Edit::transpose; break;   // Ctrl-T
      case 0x0C: what = Edit::redraw; break;      // Ctrl-L
      case 0x1F: what = Edit::undo; break;        // Ctrl-_
      default: return false;
    }
  }
  return true;
}

// The edit of a key after ESC alone, as Alt sends it (ESC b for Alt-B): readline's meta keys,
// a capital letter as its small one. One readline does not bind does nothing, and the key is
// not typed.
bool meta_edit(int code, Edit& what) {
  switch (code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code) {
    case 'b': what = Edit::word_left; return true;
    case 'f': what = Edit::word_right; return true;
    case 'd': what = Edit::erase_word_after; return true;
    case 'u': what = Edit::upcase_word; return true;
    case 'l': what = Edit::downcase_word; return true;
    case 'c': what = Edit::capitalize_word; return true;
    case 't': what = Edit::transpose_words; return true;
    case 0x7F:
    case 0x08: what = Edit::erase_word; return true;  // Alt-Backspace
    default: return false;
  }
}

// readline's quoted-insert (Ctrl-V): the key's bytes into the line as they came, a control
// byte or an escape sequence too (shown as ^A, ^[[D); a character as typed characters go.
void quoted_insert(LineEditor& editor, const Key& key, Text& shown) {
  if (key.code == key_other && key.bytes[0] != key_esc) {
    unsigned char gbk[sizeof key.bytes];
    const std::size_t size = platform::typed_to_gbk(key.bytes, key.size, gbk);
    return edit(editor, Edit::insert, shown, gbk, size);
  }
  for (std::size_t i = 0; i < key.size; ++i) edit(editor, Edit::insert, shown, key.bytes + i, 1);
}

// Text as it comes, character by character; what the line has no room for rings the bell once.
void insert_pasted(Editing& editing, const unsigned char* bytes, std::size_t size, Text& shown) {
  if (editing.editor.length + size > line_capacity) {
    if (editing.paste_rang) return;
    editing.paste_rang = true;
  }
  edit(editing.editor, Edit::insert, shown, bytes, size);
}

// A key of a paste: text, whatever it would do if typed. Each of its line breaks (LF, or CR,
// which the terminal may have made LF) is a blank: the prompts take words between blanks and
// line breaks alike, and the paste stays one line until the user presses Enter. Control bytes
// and escape sequences go in as their bytes, shown as ^X, as after Ctrl-V.
Fed feed_pasted(Editing& editing, const Key& key, Text& shown) {
  if (key.code == key_end_of_input) return Fed::end_of_input;
  if (ends_paste(key)) {
    editing.pasting = false;
    return Fed::editing;
  }
  if (key.code == '\n' || key.code == '\r') {
    const unsigned char blank = ' ';
    insert_pasted(editing, &blank, 1, shown);
  } else if (key.code == key_other && key.bytes[0] != key_esc) {
    unsigned char gbk[sizeof key.bytes];
    insert_pasted(editing, gbk, platform::typed_to_gbk(key.bytes, key.size, gbk), shown);
  } else {
    for (std::size_t i = 0; i < key.size; ++i) insert_pasted(editing, key.bytes + i, 1, shown);
  }
  return Fed::editing;
}

void print_shown(Output& out, Text& shown) {
  put(out, shown.bytes, shown.size);
  shown.size = 0;
}

// Before the editor waits: the screen shows the line as it is, at the terminal's width now. The
// screen may no longer show what the editor drew when the program was stopped and continued
// (the shell may have written on it), or the terminal's width has changed (it may have moved
// the rows).
void show_and_wait(Editing& editing, Output& out, Text& shown) {
  do {
    const int columns = platform::columns();
    const bool continued = platform::take_continued();
    const bool resized = platform::take_resized();
    if (continued) {
      take_settings_again(editing);
      show_again(editing.editor, columns, Again::continued, shown);
    } else if (resized || columns != editing.editor.columns) {
      show_again(editing.editor, columns, Again::resized, shown);
    } else {
      bring_up_to_date(editing.editor, shown);
    }
    print_shown(out, shown);
    flush(out);
  } while (!platform::input_waiting(-1));
}

}  // namespace

void take_settings_again(Editing& editing) {
  const platform::LineSettings now = platform::line_settings();
  editing.terminal_keys = now.editing_keys;
  editing.editor.echo = now.echo;
  editing.editor.echo_line_break = now.echo_line_break;
}

void begin_line(Editing& editing, std::string_view prompt, int columns, Kind kind, Text& shown) {
  editing.after_escape = editing.after_control_x = editing.quoting = false;
  editing.pasting = false;
  edit_start(editing.editor, prompt, columns, kind, shown);
}

Fed feed_key(Editing& editing, const Key& key, Text& shown) {
  LineEditor& editor = editing.editor;
  const int code = key.code;
  if (editing.quoting && code != key_end_of_input) {
    editing.quoting = false;
    quoted_insert(editor, key, shown);
    return Fed::editing;
  }
  if (editing.pasting) return feed_pasted(editing, key, shown);
  if (begins_paste(key)) {
    editing.after_escape = editing.after_control_x = false;
    editing.pasting = true;
    editing.paste_rang = false;
    return Fed::editing;
  }
  if (code == 0x16) {  // Ctrl-V
    editing.quoting = true;
    return Fed::editing;
  }
  if (code == '\n' || code == '\r') return Fed::line;
  // Ctrl-D is readline's own as the other keys the help names: whatever stty says, beside the
  // terminal's end-of-file key.
  const bool end_of_file = code == editing.terminal_keys.end_of_file || code == 0x04;
  if (code == key_end_of_input || (end_of_file && editor.length == 0)) return Fed::end_of_input;
  Edit what;
  if (editing.after_control_x) {  // Ctrl-X Ctrl-U: undo, as Ctrl-_
    editing.after_control_x = false;
    if (code == 0x15) edit(editor, Edit::undo, shown);
    return Fed::editing;
  }
  if (code == 0x18) {
    editing.after_control_x = true;
    return Fed::editing;
  }
  if (editing.after_escape) {
    editing.after_escape = code == key_esc;
    if (code < 0x80 && code != key_esc && meta_edit(code, what)) edit(editor, what, shown);
    return Fed::editing;
  }
  if (code == key_esc) {
    editing.after_escape = true;
    return Fed::editing;
  }
  if (end_of_file) {
    edit(editor, Edit::delete_char, shown);
  } else if (code < 0x80 && control_edit(editing.terminal_keys, code, what)) {
    edit(editor, what, shown);  // the user's keys first, as the terminal takes them (stty erase #)
  } else if (code == '\t' || (code >= ' ' && code < 0x7F)) {
    const unsigned char byte = static_cast<unsigned char>(code);
    edit(editor, Edit::insert, shown, &byte, 1);
  } else if (code == key_other && key.bytes[0] == key_esc) {
    if (escape_edit(key, what)) edit(editor, what, shown);
  } else if (code == key_other) {
    unsigned char gbk[sizeof key.bytes];
    const std::size_t size = platform::typed_to_gbk(key.bytes, key.size, gbk);
    edit(editor, Edit::insert, shown, gbk, size);
  }
  return Fed::editing;  // every other key does nothing
}

// A line ended by Enter is taken with its line break; at the end of input, what is typed is
// taken without one, as from the terminal's line mode.
void finish_line(Editing& editing, Fed how, Text& shown) {
  LineEditor& editor = editing.editor;
  if (how == Fed::line) edit_finish(editor, shown);
  std::memcpy(editing.line, editor.line, editor.length);
  editing.size = editor.length;
  if (how == Fed::line) editing.line[editing.size++] = '\n';
  editing.at = 0;
}

std::span<const unsigned char> edited_line(Editing& editing, KeySource& key_source, Output& out,
                                           Kind kind) {
  if (editing.at < editing.size) return {editing.line + editing.at, editing.size - editing.at};
  if (key_source.ended && key_source.at == key_source.size) return {};
  rows_stand_still(out);  // what the editor writes is no prompt of the program's
  Text shown;
  begin_line(editing, last_row(out.rows), platform::columns(), kind, shown);
  print_shown(out, shown);
  if (!editing.editor.plain) platform::bracket_pastes(true);  // no escape sequence there
  Fed fed = Fed::editing;
  while (fed == Fed::editing) {
    if (!key_waiting(key_source)) show_and_wait(editing, out, shown);
    fed = feed_key(editing, next_key(key_source, out), shown);
    print_shown(out, shown);
  }
  finish_line(editing, fed, shown);
  print_shown(out, shown);
  rows_follow_text(out,
                   fed == Fed::line && (editing.editor.echo || editing.editor.echo_line_break));
  platform::bracket_pastes(false);
  return {editing.line, editing.size};
}

void take_edited(Editing& editing, std::size_t count) { editing.at += count; }

}  // namespace console
