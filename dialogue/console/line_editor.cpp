#include "dialogue/console/line_editor.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

// What a word erase passes over before the word, and stops at after it.
bool is_blank_between_words(int b) { return b == ' ' || b == '\t'; }

std::size_t size_at(const unsigned char* bytes, std::size_t at, std::size_t length) {
  return encoding::characters::size_at(bytes + at, length - at);
}

// A control byte in the line (put there after Ctrl-V) is shown as readline shows it, ^A for
// 0x01, in two columns; a tab is a blank.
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

std::size_t before(const LineEditor& e, std::size_t at) {
  std::size_t previous = 0;
  for (std::size_t i = 0; i < at; i += size_at(e.line, i, e.length)) previous = i;
  return previous;
}

// A row of its own too narrow for a Chinese character and the free column after it (two
// columns): the line takes the whole row, and its rest is cleared before it is drawn, since a
// character in the last column leaves the cursor there, where a clear would take it.
bool whole_row(const LineEditor& e) { return e.own_row && e.columns < 3; }

// The columns the line has on its row: what the prompt leaves of it, the last one kept free so
// that the terminal never wraps.
int room(const LineEditor& e) {
  if (whole_row(e)) return e.columns;
  const int left = e.columns - (e.own_row ? 0 : e.prompt_columns) - 1;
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
    const std::size_t earlier = before(e, e.shown_from);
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
  if (!e.own_row) append_bytes(shown, e.prompt + e.prompt_from, e.prompt_length - e.prompt_from);
  const int prompt = e.own_row ? 0 : e.prompt_columns;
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
  if (!e.own_row) append_bytes(shown, e.prompt + e.prompt_from, e.prompt_length - e.prompt_from);
  const int prompt = e.own_row ? 0 : e.prompt_columns;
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

void load(LineEditor& e, const unsigned char* bytes, std::size_t size) {
  std::memmove(e.line, bytes, size);
  e.length = e.cursor = size;
  e.shown_from = 0;
  e.shown_as_is = false;
  e.all_whole = all_whole(e.line, e.length);
}

void insert(LineEditor& e, const unsigned char* character, std::size_t size, Text& shown) {
  if (size == 0) return;
  if (e.length + size > line_capacity) {
    append(shown, "\a");  // the line is full: the bell, as a terminal's line mode rings it
    return;
  }
  const bool at_end = e.cursor == e.length;
  std::memmove(e.line + e.cursor + size, e.line + e.cursor, e.length - e.cursor);
  std::memcpy(e.line + e.cursor, character, size);
  e.length += size;
  e.cursor += size;
  // Where every character before it is whole, they stay as they were, and the new one is
  // itself (a lone byte too): the columns shown so far stand.
  const bool whole = all_whole(character, size);
  const bool as_they_were = e.all_whole && (whole || size == 1);
  e.all_whole = e.all_whole && whole;
  if (!e.echo) return;
  const int columns = shown_columns(character, size);
  if (at_end && e.shown_as_is && as_they_were && e.shown_columns + columns <= room(e)) {
    append_character(shown, character, size);  // as a terminal echoes it
    e.shown_columns += columns;
    const int end = (e.own_row ? 0 : e.prompt_columns) + e.shown_columns;
    if (e.drawn < end) e.drawn = end;
  } else {
    e.shown_as_is = false;
  }
}

void erase(LineEditor& e, Text& shown) {
  if (e.cursor == 0) return;
  const std::size_t from = before(e, e.cursor);
  const int columns = shown_columns(e.line + from, e.cursor - from);
  const bool at_end = e.cursor == e.length;
  std::memmove(e.line + from, e.line + e.cursor, e.length - e.cursor);
  e.length -= e.cursor - from;
  e.cursor = from;
  if (!e.echo) return;
  if (at_end && e.shown_as_is && e.shown_from == 0 && columns > 0) {
    e.shown_columns -= columns;
    for (int i = 0; i < columns; ++i) append(shown, "\b");
    for (int i = 0; i < columns; ++i) append(shown, " ");
    for (int i = 0; i < columns; ++i) append(shown, "\b");
  } else {
    e.shown_as_is = false;
  }
}

// What stands from the cursor up to `end`, a character's start after it, taken out.
void delete_up_to(LineEditor& e, std::size_t end) {
  if (end <= e.cursor) return;
  std::memmove(e.line + e.cursor, e.line + end, e.length - end);
  e.length -= end - e.cursor;
  e.shown_as_is = false;
}

void move_to(LineEditor& e, std::size_t cursor) {
  if (cursor == e.cursor) return;
  e.cursor = cursor;
  e.shown_as_is = false;
}

// As readline's unix-line-discard: what follows the cursor stays, at the line's start.
void kill_before(LineEditor& e) {
  if (e.cursor == 0) return;
  std::memmove(e.line, e.line + e.cursor, e.length - e.cursor);
  e.length -= e.cursor;
  e.cursor = 0;
  e.shown_as_is = false;
}

// The start of the word before the cursor (the blanks before it passed over), and the end of
// the word after it: words as the word erase knows them, between blanks. The start in one walk
// from the line's start, as a GBK line is read forwards only: the start of the last run of
// characters that are not blanks before the cursor, 0 where there is none.
std::size_t word_start(const LineEditor& e) {
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < e.cursor; at += size_at(e.line, at, e.length)) {
    const bool blank = is_blank_between_words(e.line[at]);
    if (!blank && !in_word) start = at;
    in_word = !blank;
  }
  return start;
}

std::size_t word_end(const LineEditor& e) {
  std::size_t at = e.cursor;
  while (at < e.length && is_blank_between_words(e.line[at])) at += size_at(e.line, at, e.length);
  while (at < e.length && !is_blank_between_words(e.line[at])) at += size_at(e.line, at, e.length);
  return at;
}

// A kill's bytes, from `from` to `to`, for a yank: after those of a kill just before it where it
// takes what follows the cursor, before them where it takes what precedes.
void keep_killed(LineEditor& e, std::size_t from, std::size_t to, bool forwards) {
  const std::size_t size = to - from;
  if (size == 0) return;
  if (!e.killing) e.killed_length = 0;
  if (e.killed_length + size > line_capacity) e.killed_length = 0;
  if (forwards) {
    std::memcpy(e.killed + e.killed_length, e.line + from, size);
  } else {
    std::memmove(e.killed + size, e.killed, e.killed_length);
    std::memcpy(e.killed, e.line + from, size);
  }
  e.killed_length += size;
}

// readline's transpose-chars: the two characters around the cursor change places and the cursor
// goes past both; at the end of the line, the last two.
void transpose(LineEditor& e) {
  if (e.cursor == 0 || e.length < 2) return;
  if (e.cursor == e.length) e.cursor = before(e, e.cursor);
  const std::size_t first = before(e, e.cursor);
  const std::size_t second_size = size_at(e.line, e.cursor, e.length);
  const std::size_t first_size = e.cursor - first;
  unsigned char swapped[8];
  std::memcpy(swapped, e.line + e.cursor, second_size);
  std::memcpy(swapped + second_size, e.line + first, first_size);
  std::memcpy(e.line + first, swapped, first_size + second_size);
  e.cursor = first + first_size + second_size;
  e.shown_as_is = false;
}

// Letters of the word after the cursor (from the end of the blanks before it), ASCII ones only
// (a Chinese character has no case), as `change` makes them; the cursor after the word.
template <typename Change>
void change_word(LineEditor& e, Change change) {
  const std::size_t end = word_end(e);
  bool first = true;
  for (std::size_t at = e.cursor; at < end; at += size_at(e.line, at, e.length)) {
    unsigned char& c = e.line[at];
    if (is_blank_between_words(c)) continue;
    if (c < 0x80) c = change(c, first);
    first = false;
  }
  move_to(e, end);
  e.shown_as_is = false;
}

unsigned char upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// readline's transpose-words, step by step as readline takes them: the end of the word after
// the cursor (or the one it is in), that word's start, the start of the word before it and its
// end; where the two are one word (the cursor in the first word of the line), nothing changes.
// The blanks between them stay; the cursor goes after both. At the end of the line, the last two.
void transpose_words(LineEditor& e) {
  const std::size_t keep_cursor = e.cursor;
  const auto at = [&](std::size_t position, std::size_t (*step)(const LineEditor&)) {
    e.cursor = position;
    return step(e);
  };
  const std::size_t second_end = at(keep_cursor, word_end);
  const std::size_t second_start = at(second_end, word_start);
  const std::size_t first_start = at(second_start, word_start);
  const std::size_t first_end = at(first_start, word_end);
  e.cursor = keep_cursor;
  if (first_start == second_start || second_start < first_end) return;
  unsigned char swapped[line_capacity];
  std::size_t n = 0;
  const auto put = [&](std::size_t from, std::size_t to) {
    std::memcpy(swapped + n, e.line + from, to - from);
    n += to - from;
  };
  put(second_start, second_end);
  put(first_end, second_start);
  put(first_start, first_end);
  std::memcpy(e.line + first_start, swapped, n);
  e.cursor = second_end;
  e.shown_as_is = false;
}

// Notes the line before a change, for undo; typing in a row is noted once, at its start.
void note_before(LineEditor& e, bool typing) {
  if (typing && e.inserting) return;
  LineEditor::Before& b = e.befores[e.undo_next];
  std::memcpy(b.line, e.line, e.length);
  b.length = e.length;
  b.cursor = e.cursor;
  e.undo_next = (e.undo_next + 1) % LineEditor::undo_depth;
  if (e.undoable < LineEditor::undo_depth) ++e.undoable;
}

void undo(LineEditor& e) {
  if (e.undoable == 0) return;
  e.undo_next = (e.undo_next + LineEditor::undo_depth - 1) % LineEditor::undo_depth;
  --e.undoable;
  const LineEditor::Before& b = e.befores[e.undo_next];
  load(e, b.line, b.length);
  e.cursor = b.cursor;
}

void show_history(LineEditor& e, int earlier) {
  const History& h = e.histories[static_cast<int>(e.kind)];
  if (earlier < 0 || earlier > h.count || earlier == e.earlier) return;
  if (e.earlier == 0) {
    std::memcpy(e.typed, e.line, e.length);
    e.typed_length = e.length;
  }
  e.earlier = earlier;
  if (earlier == 0) return load(e, e.typed, e.typed_length);
  const int slot = (h.next - earlier + history_size) % history_size;
  load(e, h.lines[slot], h.lengths[slot]);
}

void keep(LineEditor& e) {
  History& h = e.histories[static_cast<int>(e.kind)];
  if (e.length == 0) return;
  std::memcpy(h.lines[h.next], e.line, e.length);
  h.lengths[h.next] = e.length;
  h.next = (h.next + 1) % history_size;
  if (h.count < history_size) ++h.count;
}

}  // namespace

void edit_start(LineEditor& e, std::string_view prompt, int columns, Kind kind, Text& shown) {
  if (prompt.size() > prompt_capacity) prompt.remove_prefix(prompt.size() - prompt_capacity);
  std::memcpy(e.prompt, prompt.data(), prompt.size());
  e.prompt_length = prompt.size();
  e.columns = columns > 0 ? columns : default_columns;
  e.own_row = false;
  lay_out_prompt(e);
  take_own_row_if_needed(e, shown);
  e.length = e.cursor = e.shown_from = 0;
  e.shown_as_is = true;
  e.shown_columns = 0;
  e.all_whole = true;
  e.kind = kind;
  e.earlier = 0;
  e.typed_length = 0;
  // The prompt is on the row already; a kill or typing on the line before is none just before.
  e.drawn = e.own_row ? 0 : e.prompt_columns;
  e.killing = false;
  e.undoable = 0;
  e.inserting = false;
}

void edit(LineEditor& e, Edit what, Text& shown, const unsigned char* character, std::size_t size) {
  const bool kill = what == Edit::kill || what == Edit::kill_after || what == Edit::erase_word ||
                    what == Edit::erase_word_after;
  switch (what) {
    case Edit::kill: keep_killed(e, 0, e.cursor, false); break;
    case Edit::kill_after: keep_killed(e, e.cursor, e.length, true); break;
    case Edit::erase_word: keep_killed(e, word_start(e), e.cursor, false); break;
    case Edit::erase_word_after: keep_killed(e, e.cursor, word_end(e), true); break;
    default: break;
  }
  e.killing = kill;
  const bool changes = what != Edit::left && what != Edit::right && what != Edit::home &&
                       what != Edit::end && what != Edit::word_left && what != Edit::word_right &&
                       what != Edit::redraw && what != Edit::undo;
  if (changes) note_before(e, what == Edit::insert);
  e.inserting = what == Edit::insert;
  switch (what) {
    case Edit::upcase_word: change_word(e, [](unsigned char c, bool) { return upper(c); }); break;
    case Edit::downcase_word: change_word(e, [](unsigned char c, bool) { return lower(c); }); break;
    case Edit::capitalize_word:
      change_word(e, [](unsigned char c, bool first) { return first ? upper(c) : lower(c); });
      break;
    case Edit::transpose_words: transpose_words(e); break;
    case Edit::undo: undo(e); break;
    case Edit::yank: insert(e, e.killed, e.killed_length, shown); break;
    case Edit::transpose: transpose(e); break;
    case Edit::redraw:
      append(shown, e.plain ? "\n" : "\x1b[H\x1b[2J");  // no screen to clear there: a new row
      show_again(e, e.columns, Again::continued, shown);
      break;
    case Edit::insert: insert(e, character, size, shown); break;
    case Edit::erase: erase(e, shown); break;
    case Edit::erase_word:
      while (e.cursor > 0 && is_blank_between_words(e.line[before(e, e.cursor)])) erase(e, shown);
      while (e.cursor > 0 && !is_blank_between_words(e.line[before(e, e.cursor)])) {
        erase(e, shown);
      }
      break;
    case Edit::erase_word_after: delete_up_to(e, word_end(e)); break;
    case Edit::kill: kill_before(e); break;
    case Edit::kill_after: delete_up_to(e, e.length); break;
    case Edit::delete_char:
      if (e.cursor < e.length) delete_up_to(e, e.cursor + size_at(e.line, e.cursor, e.length));
      break;
    case Edit::left:
      if (e.cursor > 0) move_to(e, before(e, e.cursor));
      break;
    case Edit::right:
      if (e.cursor < e.length) move_to(e, e.cursor + size_at(e.line, e.cursor, e.length));
      break;
    case Edit::home: move_to(e, 0); break;
    case Edit::end: move_to(e, e.length); break;
    case Edit::word_left: move_to(e, word_start(e)); break;
    case Edit::word_right: move_to(e, word_end(e)); break;
    case Edit::earlier: show_history(e, e.earlier + 1); break;
    case Edit::later: show_history(e, e.earlier - 1); break;
  }
  if (!e.echo) e.shown_as_is = true;  // nothing of the line is on the screen to bring up to date
}

void bring_up_to_date(LineEditor& e, Text& shown) {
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
  move_to(e, e.length);
  if (e.echo) bring_up_to_date(e, shown);
  if (e.echo || e.echo_line_break) append(shown, "\n");
  keep(e);
}

}  // namespace console
