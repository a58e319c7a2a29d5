#include "dialogue/console/line_editor.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

std::size_t size_at(const unsigned char* bytes, std::size_t at, std::size_t length) {
  return encoding::characters::size_at(bytes + at, length - at);
}

// A control byte in the line (put there after Ctrl-V, or pasted) is shown as readline shows it,
// ^A for 0x01, in two columns; a tab is a blank.
bool is_shown_as_caret(const unsigned char* at, std::size_t size) {
  return size == 1 && (*at < 0x20 || *at == 0x7F) && *at != '\t';
}

int shown_columns(const unsigned char* at, std::size_t size) {
  return is_shown_as_caret(at, size) ? 2 : encoding::characters::columns(at, size);
}

// The columns of the character at `at`, and its bytes in `size`.
int columns_at(const LineEditor& e, std::size_t at, std::size_t& size) {
  size = size_at(e.line, at, e.length);
  return shown_columns(e.line + at, size);
}

int columns_at(const LineEditor& e, std::size_t at) {
  std::size_t size;
  return columns_at(e, at, size);
}

int columns_between(const LineEditor& e, std::size_t from, std::size_t to) {
  int columns = 0;
  for (std::size_t i = from, size; i < to; i += size) columns += columns_at(e, i, size);
  return columns;
}

// Whether the characters from `from` to `to` take no more than `room` columns.
bool fits(const LineEditor& e, std::size_t from, std::size_t to, int room) {
  for (std::size_t i = from, size; i < to && room >= 0; i += size) room -= columns_at(e, i, size);
  return room >= 0;
}

int text_columns(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int columns = 0;
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    columns += encoding::characters::columns(bytes + i, n);
  }
  return columns;
}

// What stands before the line on its row: a search's or an argument's prompt, or the part of
// the program's prompt there.
std::string_view row_prompt(const LineEditor& e) {
  if (e.messaging) return {e.message, e.message_length};
  if (e.own_row) return {};
  return {e.prompt + e.prompt_from, e.prompt_length - e.prompt_from};
}

int row_prompt_columns(const LineEditor& e) {
  return e.messaging ? e.message_columns : e.own_row ? 0 : e.prompt_columns;
}

// A row of its own too narrow for a Chinese character and the free column after it (two
// columns): the line takes the whole row, and its rest is cleared before it is drawn, since a
// character in the last column leaves the cursor there, where a clear would take it.
bool whole_row(const LineEditor& e) { return e.own_row && !e.messaging && e.columns < 3; }

// The columns the line has on its row: what the prompt leaves of it, the last one kept free so
// that the terminal never wraps.
int room(const LineEditor& e) {
  if (whole_row(e)) return e.columns;
  const int left = e.columns - row_prompt_columns(e) - 1;
  return left > 0 ? left : 1;
}

// Lays the prompt out as the terminal did at its width: a character that does not fit on a row
// moves whole to the next one; one that fills a row's last column leaves the row full.
void lay_out_prompt(LineEditor& e) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(e.prompt);
  int column = 0;
  std::size_t row_from = 0;
  for (std::size_t i = 0; i < e.prompt_length;) {
    const std::size_t size = encoding::characters::size_at(bytes + i, e.prompt_length - i);
    const int width = encoding::characters::columns(bytes + i, size);
    if (column + width > e.columns) {
      column = 0;
      row_from = i;
    }
    column += width;
    i += size;
  }
  e.prompt_from = row_from;
  e.prompt_columns = column;
}

// Where the prompt leaves less than two columns (one for a Chinese character, one kept free),
// the line goes to a row of its own.
void take_own_row_if_needed(LineEditor& e, Text& shown) {
  if (e.own_row || !e.echo || e.columns - e.prompt_columns - 1 >= 2) return;
  e.own_row = true;
  append(shown, "\n");
}

void append_bytes(Text& text, const void* bytes, std::size_t size) {
  if (size == 0) return;  // an empty view may have no bytes at all
  if (size > sizeof text.bytes - text.size) size = sizeof text.bytes - text.size;
  std::memcpy(text.bytes + text.size, bytes, size);
  text.size += size;
}

// A tab is a blank between words: it shows as one.
void append_character(Text& text, const unsigned char* at, std::size_t size) {
  if (size == 1 && *at == '\t') return append(text, " ");
  if (is_shown_as_caret(at, size)) {
    const char caret[3] = {'^', static_cast<char>(*at ^ 0x40), '\0'};
    return append(text, caret);
  }
  append_bytes(text, at, size);
}

// The part shown: it scrolls back while what follows it leaves room, so that a line that fits
// is shown whole; then far enough for the cursor, and the character under it, to be seen.
void place_shown_part(LineEditor& e) {
  const int line_room = room(e);
  while (e.shown_from > 0) {
    const std::size_t earlier = character_before(e, e.shown_from);
    if (!fits(e, earlier, e.length, line_room)) break;
    e.shown_from = earlier;
  }
  if (e.cursor < e.shown_from) e.shown_from = e.cursor;
  const int under = e.cursor < e.length ? columns_at(e, e.cursor) : 0;
  for (int columns = columns_between(e, e.shown_from, e.cursor);
       e.shown_from < e.cursor && columns > line_room - under;) {
    std::size_t size;
    columns -= columns_at(e, e.shown_from, size);
    e.shown_from += size;
  }
}

// What fits of the line from the part shown on, written; where it ends, and in `used` the
// columns it takes.
std::size_t draw_shown_part(const LineEditor& e, Text& shown, int& used) {
  const int line_room = room(e);
  std::size_t i = e.shown_from;
  while (i < e.length) {
    std::size_t size;
    const int columns = columns_at(e, i, size);
    if (used + columns > line_room) break;
    append_character(shown, e.line + i, size);
    used += columns;
    i += size;
  }
  return i;
}

void repeat(Text& shown, const char* what, int times) {
  for (int i = 0; i < times; ++i) append(shown, what);
}

// The same on a terminal that takes no escape sequence, as readline draws there: the row
// written again from its start, blanks over what the last drawing left beyond it, and
// backspaces back to the cursor.
void refresh_plain(LineEditor& e, Text& shown) {
  append(shown, "\r");
  const std::string_view before = row_prompt(e);
  append_bytes(shown, before.data(), before.size());
  const int prompt = row_prompt_columns(e);
  int used = 0;
  std::size_t i = e.shown_from;
  if (e.echo) {
    place_shown_part(e);
    i = draw_shown_part(e, shown, used);
  }
  const int left_over = e.drawn - prompt - used;
  repeat(shown, " ", left_over);
  repeat(shown, "\b", left_over);
  e.drawn = prompt + used;
  e.shown_columns = e.echo && e.cursor != i ? columns_between(e, e.shown_from, e.cursor) : used;
  repeat(shown, "\b", used - e.shown_columns);
  e.shown_as_is = true;
}

// Redraws the row: the prompt's part on it, what fits of the line, the rest of the row (or of
// the screen) cleared, the cursor where it is in the line.
void refresh(LineEditor& e, Text& shown, bool clear_below) {
  if (e.plain) return refresh_plain(e, shown);
  append(shown, "\r");
  const std::string_view before = row_prompt(e);
  append_bytes(shown, before.data(), before.size());
  const int prompt = row_prompt_columns(e);
  if (!e.echo) {  // as the terminal's line mode without echo: the prompt alone
    append(shown, clear_below ? "\x1b[J" : "\x1b[K");
    e.shown_as_is = true;
    e.shown_columns = 0;
    return;
  }
  place_shown_part(e);
  if (whole_row(e)) append(shown, clear_below ? "\x1b[J" : "\x1b[K");
  int used = 0;
  const std::size_t i = draw_shown_part(e, shown, used);
  if (!whole_row(e)) append(shown, clear_below ? "\x1b[J" : "\x1b[K");
  e.shown_columns = e.cursor == i ? used : columns_between(e, e.shown_from, e.cursor);
  if (e.cursor != i) {
    const int column = prompt + e.shown_columns;
    append(shown, "\r");
    if (column > 0) {  // a move of zero columns would move one
      append(shown, "\x1b[");
      append_number(shown, column);
      append(shown, "C");
    }
  }
  e.shown_as_is = true;
}

// Whether every character of the bytes is whole: then no byte put after one of them joins it
// (a lone lead byte does, with a trail byte or a digit typed after it).
bool all_whole(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    if (!encoding::characters::is_whole(bytes + i, n, false)) return false;
  }
  return true;
}

// The text put in at the end of the line as a terminal echoes it, where the screen shows the
// line as it was and the text fits.
bool echo_at_end(LineEditor& e, const unsigned char* bytes, std::size_t size, bool as_they_were,
                 Text& shown) {
  int columns = 0;
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    columns += shown_columns(bytes + i, n);
  }
  if (!e.shown_as_is || !as_they_were || e.shown_columns + columns > room(e)) return false;
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    append_character(shown, bytes + i, n);
  }
  e.shown_columns += columns;
  const int end = row_prompt_columns(e) + e.shown_columns;
  if (e.drawn < end) e.drawn = end;
  return true;
}

// The mark stays within the line, on a character's start.
void keep_mark_within(LineEditor& e) {
  if (e.mark > e.length) e.mark = e.length;
}

}  // namespace

std::size_t character_before(const LineEditor& e, std::size_t at) {
  std::size_t previous = 0;
  for (std::size_t i = 0; i < at; i += size_at(e.line, i, e.length)) previous = i;
  return previous;
}

std::size_t character_start(const LineEditor& e, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= at && i < e.length; i += size_at(e.line, i, e.length)) start = i;
  return at >= e.length ? e.length : start;
}

std::size_t character_size(const LineEditor& e, std::size_t at) {
  return at < e.length ? size_at(e.line, at, e.length) : 0;
}

void edit_start(LineEditor& e, std::string_view prompt, int columns, Kind kind, Text& shown) {
  if (prompt.size() > prompt_capacity) prompt.remove_prefix(prompt.size() - prompt_capacity);
  std::memcpy(e.prompt, prompt.data(), prompt.size());
  e.prompt_length = prompt.size();
  e.columns = columns > 0 ? columns : default_columns;
  e.own_row = false;
  e.messaging = false;
  lay_out_prompt(e);
  take_own_row_if_needed(e, shown);
  e.length = e.cursor = e.mark = e.shown_from = 0;
  e.overwrite = false;
  e.shown_as_is = true;
  e.shown_columns = 0;
  e.all_whole = true;
  e.kind = kind;
  e.earlier = 0;
  e.typed_length = 0;
  e.owner = e.typed_owner = ++e.owners;
  end_typing(e.undo);
  // The prompt is on the row already.
  e.drawn = e.own_row ? 0 : e.prompt_columns;
}

void bring_up_to_date(LineEditor& e, Text& shown) {
  if (!e.echo) e.shown_as_is = true;  // nothing of the line is on the screen to bring up to date
  if (!e.shown_as_is) refresh(e, shown, false);
}

void show_again(LineEditor& e, int columns, Again why, Text& shown) {
  e.columns = columns > 0 ? columns : default_columns;
  if (why == Again::continued) e.own_row = false;
  if (!e.own_row) {
    lay_out_prompt(e);
    if (e.echo && e.columns - e.prompt_columns - 1 < 2) {
      // Cleared first: a prompt that fills its row leaves the cursor on its last character.
      append(shown, "\r");
      if (!e.plain) append(shown, "\x1b[K");
      append_bytes(shown, e.prompt + e.prompt_from, e.prompt_length - e.prompt_from);
      take_own_row_if_needed(e, shown);
    }
  }
  refresh(e, shown, true);
}

void edit_finish(LineEditor& e, Text& shown) {
  e.messaging = false;
  move_cursor(e, e.length);
  if (e.echo) bring_up_to_date(e, shown);
  if (e.echo || e.echo_line_break) append(shown, "\n");
  History& history = e.histories[static_cast<int>(e.kind)];
  if (e.earlier > 0) {  // the line it was recalled from is as it was taken
    HistoryLine& recalled = line_back(history, e.earlier);
    recalled.modified = false;
    forget(e.undo, recalled.owner);
  }
  forget(e.undo, e.typed_owner);
  add_line(history, e.line, e.length, ++e.owners);
}

bool insert_text(LineEditor& e, const unsigned char* bytes, std::size_t size, Text& shown,
                 bool typed) {
  if (size == 0) return false;
  if (e.length + size > line_capacity) {
    ring_bell(e, shown);  // the line is full, as a terminal's line mode rings it
    return false;
  }
  const bool at_end = e.cursor == e.length;
  std::memmove(e.line + e.cursor + size, e.line + e.cursor, e.length - e.cursor);
  std::memcpy(e.line + e.cursor, bytes, size);
  note_insert(e.undo, e.owner, e.cursor, size, typed);
  e.length += size;
  e.cursor += size;
  // Where every character before it is whole, they stay as they were, and the new one is
  // itself (a lone byte too): the columns shown so far stand.
  const bool whole = all_whole(bytes, size);
  const bool as_they_were = e.all_whole && (whole || size == 1);
  e.all_whole = e.all_whole && whole;
  if (e.echo && !(at_end && echo_at_end(e, bytes, size, as_they_were, shown))) {
    e.shown_as_is = false;
  }
  return true;
}

void delete_text(LineEditor& e, std::size_t from, std::size_t to, Text& shown) {
  if (to > e.length) to = e.length;
  if (from >= to) return;
  // The character before the cursor at the line's end, taken back as a terminal's erase does.
  const bool erase = to == e.cursor && to == e.length && from == character_before(e, to);
  const int columns = shown_columns(e.line + from, to - from);
  note_delete(e.undo, e.owner, from, e.line + from, to - from);
  std::memmove(e.line + from, e.line + to, e.length - to);
  e.length -= to - from;
  if (e.cursor >= to) {
    e.cursor -= to - from;
  } else if (e.cursor > from) {
    e.cursor = from;
  }
  keep_mark_within(e);
  if (!e.echo) return;
  if (erase && e.shown_as_is && e.shown_from == 0 && columns > 0) {
    e.shown_columns -= columns;
    repeat(shown, "\b", columns);
    repeat(shown, " ", columns);
    repeat(shown, "\b", columns);
  } else {
    e.shown_as_is = false;
  }
}

void move_cursor(LineEditor& e, std::size_t to) {
  if (to > e.length) to = e.length;
  if (to == e.cursor) return;
  e.cursor = to;
  e.shown_as_is = false;
  end_typing(e.undo);
}

void replace_line(LineEditor& e, const unsigned char* bytes, std::size_t size, std::size_t cursor) {
  std::memmove(e.line, bytes, size);
  e.length = size;
  e.cursor = cursor < size ? cursor : size;
  e.mark = 0;
  e.shown_from = 0;
  e.shown_as_is = false;
  e.all_whole = all_whole(e.line, e.length);
  end_typing(e.undo);
}

bool undo_last(LineEditor& e) {
  std::size_t cursor = e.cursor;
  if (!undo_change(e.undo, e.owner, e.line, e.length, cursor)) return false;
  e.cursor = character_start(e, cursor);
  keep_mark_within(e);
  e.all_whole = all_whole(e.line, e.length);
  e.shown_from = 0;
  e.shown_as_is = false;
  return true;
}

void ring_bell(LineEditor& e, Text& shown) {
  if (e.bell) append(shown, "\a");
}

void show_message(LineEditor& e, std::string_view message) {
  if (message.size() > sizeof e.message) message = message.substr(0, sizeof e.message);
  std::memcpy(e.message, message.data(), message.size());
  e.message_length = message.size();
  e.message_columns = text_columns(e.message, e.message_length);
  e.messaging = true;
  e.shown_as_is = false;
}

void end_message(LineEditor& e) {
  if (!e.messaging) return;
  e.messaging = false;
  e.shown_as_is = false;
}

void clear_screen(LineEditor& e, bool scrollback, Text& shown) {
  if (e.plain) {
    append(shown, "\n");  // no screen to clear there: a new row
  } else {
    append(shown, scrollback ? "\x1b[H\x1b[2J\x1b[3J" : "\x1b[H\x1b[2J");
  }
  show_again(e, e.columns, Again::continued, shown);
}

}  // namespace console
