#include "dialogue/console/editing.h"

#include <cstring>

#include "dialogue/console/history_commands.h"
#include "dialogue/console/inputrc.h"
#include "encoding/characters.h"

namespace console {
namespace {

using encoding::characters::in_range;

constexpr int longest_argument = 1000000;  // readline's
constexpr int macros_within_macros = 8;

void show_argument(Editing& editing) {
  Text message;
  append(message, "(arg: ");
  const Argument& a = editing.argument;
  append_number(message, a.digits ? a.sign * a.value : a.sign);
  append(message, ") ");
  show_message(editing.editor, {message.bytes, message.size});
}

// A digit of the argument, or its sign (Alt-- before any digit). Alt-- after digits types a
// minus `count` times, as readline's does.
void add_to_argument(Editing& editing, unsigned char c, const Key& key, Text& shown);

// Runs a command for the key, with the argument read before it.
void dispatch(Editing& editing, Command command, const Key& key, Text& shown) {
  LineEditor& e = editing.editor;
  if (command == Command::digit_argument) {
    return add_to_argument(editing, key.size > 0 ? key.bytes[key.size - 1] : '0', key, shown);
  }
  Argument& a = editing.argument;
  if (command == Command::universal_argument) {  // times four, each time
    a.value = a.reading && !a.digits ? a.value * 4 : 4;
    if (a.value > longest_argument) a.value = longest_argument;
    a.reading = true;
    a.sign = 1;
    a.digits = false;
    return show_argument(editing);
  }
  int count = 1;
  const bool explicit_count = a.reading;
  if (a.reading) {
    count = a.digits ? a.sign * a.value : a.sign * (a.value > 0 ? a.value : 1);
    a = Argument{};
    end_message(e);
  }
  if (editing.search.reading_text &&
      (command == Command::accept_line || command == Command::abort)) {
    return end_search_text(editing, command == Command::accept_line, shown);
  }
  editing.killing = false;
  // readline shows the line after each command, after a run of characters typed ahead only once
  // it ends: on one row, where the part shown goes depends on it.
  const bool typing_ahead = command == Command::self_insert && editing.key_follows;
  if (command != Command::self_insert) {
    end_typing(e.undo);
    if (editing.follow_later) follow_cursor(e);
  }
  editing.follow_later = typing_ahead;
  run_command(editing, command, count, explicit_count, key, shown);
  if (!typing_ahead) follow_cursor(e);
  if (command != Command::do_lowercase_version) {
    editing.killed = editing.killing;
    editing.last = command;
  }
}

void add_to_argument(Editing& editing, unsigned char c, const Key& key, Text& shown) {
  Argument& a = editing.argument;
  if (c == '-') {
    if (a.reading && a.digits) {  // Alt-- after digits: a minus, typed `count` times
      Key minus = key;
      minus.bytes[0] = '-';
      minus.size = 1;
      minus.code = '-';
      return dispatch(editing, Command::self_insert, minus, shown);
    }
    a.reading = true;
    a.sign = -1;
    a.value = 0;
    return show_argument(editing);
  }
  if (!a.reading || !a.digits) {
    if (!a.reading) a.sign = 1;
    a.reading = a.digits = true;
    a.value = 0;
  }
  if (a.value <= longest_argument / 10) {
    a.value = a.value * 10 + (c - '0');
  } else {
    ring_bell(editing.editor, shown);
  }
  show_argument(editing);
}

bool is_typed_character(const Key& key) {
  return (key.code >= ' ' && key.code < 0x7F) || (key.code == key_other && key.bytes[0] != key_esc);
}

// The terminal's own editing keys, which readline binds as it starts (bind-tty-special-chars),
// whatever they are (stty erase #).
Command terminal_key(const Editing& editing, int code) {
  if (!editing.settings.bind_tty_special_chars || code < 0 || code >= 0x80) return Command::none;
  const platform::EditingKeys& keys = editing.terminal_keys;
  if (code == keys.erase) return Command::backward_delete_char;
  if (code == keys.kill) return Command::unix_line_discard;
  if (code == keys.word_erase) return Command::unix_word_rubout;
  return Command::none;
}

// A key for a binding, or the rest of one begun. A sequence bound to nothing is readline's way:
// after ESC or Ctrl-X alone the key that follows is taken and does nothing; after a longer
// start (ESC ESC, which begins Alt-Left's rxvt form), what the start alone is bound to runs and
// the key does what it does.
Fed feed_bound(Editing& editing, const Key& key, Text& shown) {
  LineEditor& e = editing.editor;
  if (begins_paste(key)) {  // a paste is typing, whatever came before it
    editing.keys_size = 0;
    dispatch(editing, Command::bracketed_paste_begin, key, shown);
    return Fed::editing;
  }
  const int code = key.code;
  if (editing.keys_size == 0) {
    Argument& a = editing.argument;
    if (a.reading && in_range(code, '0', '9')) {
      add_to_argument(editing, static_cast<unsigned char>(code), key, shown);
      return Fed::editing;
    }
    if (a.reading && code == '-' && !a.digits) {
      add_to_argument(editing, '-', key, shown);
      return Fed::editing;
    }
    // Ctrl-D is readline's end of input as the terminal's end-of-file key, on an empty line;
    // the terminal's key, where it is another, takes the character at the cursor on a line
    // with text, as Ctrl-D does.
    const bool end_of_file = code == editing.terminal_keys.end_of_file || code == 0x04;
    if (end_of_file && e.length == 0 && !editing.search.reading_text) return Fed::end_of_input;
    if (end_of_file && code != 0x04) {
      dispatch(editing, Command::delete_char, key, shown);
      return editing.ended ? Fed::line : Fed::editing;
    }
    const Binding* own = nullptr;
    const bool users =
        look_up(editing.keymaps, keymap_now(editing), key.bytes, key.size, own) == Match::bound &&
        own->by_user;
    if (const Command tty = terminal_key(editing, code); tty != Command::none && !users) {
      dispatch(editing, tty, key, shown);
      return editing.ended ? Fed::line : Fed::editing;
    }
  }
  if (editing.keys_size + key.size > sizeof editing.keys) {  // longer than any binding
    editing.keys_size = 0;
    return Fed::editing;
  }
  std::memcpy(editing.keys + editing.keys_size, key.bytes, key.size);
  editing.keys_size += key.size;
  const Binding* bound = nullptr;
  const Match match =
      look_up(editing.keymaps, keymap_now(editing), editing.keys, editing.keys_size, bound);
  if (match == Match::begun) return Fed::editing;
  const std::size_t before = editing.keys_size - key.size;
  editing.keys_size = 0;
  if (match == Match::bound) {
    std::memcpy(editing.bound, editing.keys, before + key.size);
    editing.bound_size = before + key.size;
    run_binding(editing, *bound, key, shown);
  } else if (before == 0) {  // the key alone, bound to nothing: a character is typed
    if (is_typed_character(key)) dispatch(editing, Command::self_insert, key, shown);
  } else if (before == 1 && (editing.keys[0] == key_esc || editing.keys[0] == 0x18)) {
    ring_bell(e, shown);
  } else {
    const Binding* start = nullptr;
    if (look_up(editing.keymaps, keymap_now(editing), editing.keys, before, start) ==
        Match::bound) {
      run_binding(editing, *start, key, shown);
    }
    if (!editing.ended) return feed_again(editing, key, shown);
  }
  return editing.ended ? Fed::line : Fed::editing;
}

// readline's quoted-insert: the key's bytes into the line as they came, a control byte or an
// escape sequence too (shown as ^A, ^[[D), its first byte `count` times; a character as typed
// characters go.
Fed feed_quoted(Editing& editing, const Key& key, Text& shown) {
  editing.next = Next::keys;
  LineEditor& e = editing.editor;
  if (key.code == key_other && key.bytes[0] != key_esc) {
    unsigned char gbk[sizeof key.bytes];
    const std::size_t size = platform::typed_to_gbk(key.bytes, key.size, gbk);
    for (int i = 0; i < editing.quote_count; ++i) {
      if (!insert_text(e, gbk, size, shown)) break;
    }
    return Fed::editing;
  }
  for (int i = 0; i < editing.quote_count; ++i) {
    if (!insert_text(e, key.bytes, 1, shown)) break;
  }
  for (std::size_t i = 1; i < key.size; ++i) insert_text(e, key.bytes + i, 1, shown);
  return Fed::editing;
}

// Text as it comes, character by character; what the line has no room for rings the bell once.
void insert_pasted(Editing& editing, const unsigned char* bytes, std::size_t size, Text& shown) {
  LineEditor& e = editing.editor;
  if (e.length + size > line_capacity) {
    if (editing.paste_rang) return;
    editing.paste_rang = true;
  }
  insert_text(e, bytes, size, shown);
}

// A key of a paste: text, whatever it would do if typed. Each of its line breaks (LF, or CR,
// which the terminal may have made LF) is a blank: the prompts take words between blanks and
// line breaks alike, and the paste stays one line until the user presses Enter. Control bytes
// and escape sequences go in as their bytes, shown as ^X, as after Ctrl-V. The paste is one
// change, for undo.
Fed feed_pasted(Editing& editing, const Key& key, Text& shown) {
  if (ends_paste(key)) {
    editing.next = Next::keys;
    end_change(editing.editor.undo);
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

// readline's character-search: the cursor to the `count`th of the key's character after it (or
// before it), the bell where there is none.
Fed feed_found(Editing& editing, const Key& key, bool after, Text& shown) {
  editing.next = Next::keys;
  LineEditor& e = editing.editor;
  unsigned char wanted[sizeof key.bytes];
  std::size_t size = 1;
  if (key.code == key_other && key.bytes[0] != key_esc) {
    size = platform::typed_to_gbk(key.bytes, key.size, wanted);
  } else {
    wanted[0] = key.bytes[0];
  }
  int count = editing.find_count;
  if (count < 0) {
    after = !after;
    count = -count;
  }
  std::size_t found = e.cursor;
  bool any = false;
  if (after) {
    for (std::size_t at = e.cursor + character_size(e, e.cursor); at < e.length && count > 0;
         at += character_size(e, at)) {
      if (character_size(e, at) == size && std::memcmp(e.line + at, wanted, size) == 0) {
        found = at;
        any = --count == 0;
      }
    }
  } else {  // the matches before the cursor counted, then the `count`th back from it taken
    int matches = 0;
    for (int pass = 0; pass < 2 && !any; ++pass) {
      int seen = 0;
      for (std::size_t at = 0; at < e.cursor; at += character_size(e, at)) {
        if (character_size(e, at) != size || std::memcmp(e.line + at, wanted, size) != 0) continue;
        if (pass == 1 && ++seen == matches - count + 1) {
          found = at;
          any = true;
          break;
        }
        if (pass == 0) ++matches;
      }
      if (matches < count) break;
    }
  }
  if (!any) {
    ring_bell(e, shown);
    return Fed::editing;
  }
  move_cursor(e, found);
  return Fed::editing;
}

Fed feed_found_after(Editing& editing, const Key& key, Text& shown) {
  return feed_found(editing, key, true, shown);
}

Fed feed_found_before(Editing& editing, const Key& key, Text& shown) {
  return feed_found(editing, key, false, shown);
}

Fed feed_searched(Editing& editing, const Key& key, Text& shown) {
  if (search_key(editing, key, shown)) return Fed::editing;
  return feed_again(editing, key, shown);
}

using Step = Fed (*)(Editing&, const Key&, Text&);
// One function for each use the next key may have, in Next's order.
constexpr Step steps[] = {feed_bound,       feed_quoted,       feed_pasted,
                          feed_found_after, feed_found_before, feed_searched};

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

Keymap keymap_now(const Editing&) { return Keymap::emacs; }

void run_binding(Editing& editing, const Binding& bound, const Key& key, Text& shown) {
  if (bound.macro) {
    return play_keys(editing, editing.keymaps.macros + bound.macro_at, bound.macro_size, shown);
  }
  dispatch(editing, bound.command, key, shown);
}

void take_settings_again(Editing& editing) {
  const platform::LineSettings now = platform::line_settings();
  editing.terminal_keys = now.editing_keys;
  editing.editor.echo = now.echo;
  editing.editor.echo_line_break = now.echo_line_break;
}

void begin_line(Editing& editing, std::string_view prompt, int columns, Kind kind, Text& shown) {
  if (!editing.initialized) {
    bind_defaults(editing.keymaps);
    read_inputrc(editing);
    editing.initialized = true;
  }
  editing.next = Next::keys;
  editing.keys_size = 0;
  editing.argument = Argument{};
  editing.last = Command::none;
  editing.killed = editing.ended = false;
  editing.search.reading_text = false;
  editing.macro.playing = false;
  editing.editor.bell = editing.settings.bell;
  editing.editor.revert_all = editing.settings.revert_all_at_newline;
  // A terminal that takes no cursor movement keeps the line on one row, as readline keeps it.
  editing.editor.one_row = editing.editor.plain || editing.settings.horizontal_scroll;
  edit_start(editing.editor, prompt, columns, kind, shown);
}

Fed feed_key(Editing& editing, const Key& key, Text& shown) {
  KeyboardMacro& macro = editing.macro;
  if (macro.recording && !macro.playing && key.code != key_end_of_input) {
    if (editing.next == Next::keys && editing.keys_size == 0) macro.kept_before = macro.size;
    if (macro.size + key.size <= sizeof macro.bytes) {
      std::memcpy(macro.bytes + macro.size, key.bytes, key.size);
      macro.size += key.size;
    }
  }
  if (key.code == key_end_of_input) {
    if (editing.next == Next::pasted) end_change(editing.editor.undo);
    return Fed::end_of_input;
  }
  return feed_again(editing, key, shown);
}

Fed feed_again(Editing& editing, const Key& key, Text& shown) {
  return steps[static_cast<int>(editing.next)](editing, key, shown);
}

void play_keys(Editing& editing, const char* bytes, std::size_t size, Text& shown) {
  static int depth = 0;  // a macro's keys may run a macro: so deep at most
  if (depth == macros_within_macros) return ring_bell(editing.editor, shown);
  ++depth;
  const bool was_playing = editing.macro.playing;
  editing.macro.playing = true;
  const auto* keys = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t at = 0; at < size && !editing.ended;) {
    const Key key = key_in(keys, size, at, editing.utf8);
    if (feed_again(editing, key, shown) == Fed::line) editing.ended = true;
  }
  editing.macro.playing = was_playing;
  --depth;
}

// A line ended by Enter is taken with its line break; at the end of input, what is typed is
// taken without one, as from the terminal's line mode.
void finish_line(Editing& editing, Fed how, Text& shown) {
  LineEditor& editor = editing.editor;
  if (editing.next == Next::searched) editing.next = Next::keys;
  end_message(editor);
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
  editing.utf8 = key_source.utf8;
  begin_line(editing, last_row(out.rows), platform::columns(), kind, shown);
  print_shown(out, shown);
  // No escape sequence where the terminal takes none.
  if (!editing.editor.plain && editing.settings.bracketed_paste) platform::bracket_pastes(true);
  Fed fed = Fed::editing;
  while (fed == Fed::editing) {
    if (!key_waiting(key_source)) show_and_wait(editing, out, shown);
    const Key key = next_key(key_source, out);
    editing.key_follows = key_waiting(key_source);
    fed = feed_key(editing, key, shown);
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
