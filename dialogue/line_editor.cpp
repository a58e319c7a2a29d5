/*
 * Holds one line being edited in memory and works out the bytes that bring its terminal row up to
 * date; nothing here prints, the bytes go into the caller's Text. edit_start() comes first, then
 * edit() per key. Typing or erasing at the line's end can add its few bytes at once; other changes
 * clear shown_as_is, and show_pending() then redraws the row. edit_finish() draws what is
 * outstanding, breaks the row and files the line in the history of its kind. edit_start() doesn't
 * set up the histories, so they must be zeroed before the first line.
 */
#include "dialogue/line_editor.h"

#include <cstring>

#include "dialogue/characters.h"

namespace console {
namespace {

// What a word erase passes over before the word, and stops at after it.
bool is_blank_between_words(int b) { return b == ' ' || b == '\t'; }

// The loops below step by this size, so a 0 for a position inside the line would keep them from
// ending.
std::size_t character_size(const unsigned char* bytes, std::size_t at, std::size_t length) {
  return characters::size_at(bytes + at, length - at);
}

int character_columns(const unsigned char* bytes, std::size_t at, std::size_t size) {
  return characters::columns(bytes + at, size);
}

// Both offsets must be at a character's first byte; 0 when `from` is not before `to`.
int columns_between(const LineEditor& e, std::size_t from, std::size_t to) {
  int columns = 0;
  for (std::size_t i = from; i < to;) {
    const std::size_t size = character_size(e.line, i, e.length);
    columns += character_columns(e.line, i, size);
    i += size;
  }
  return columns;
}

// Walks from the line's start because a GBK trail byte can look like a lead byte or a letter, so
// stepping back from `at` could land inside a character. With a one-byte and a two-byte character
// and `at` 3, it passes 0 and 1 and gives 1; for `at` 0 it gives 0.
std::size_t before(const LineEditor& e, std::size_t at) {
  std::size_t previous = 0;
  for (std::size_t i = 0; i < at; i += character_size(e.line, i, e.length)) previous = i;
  return previous;
}

// The columns there are for the line on the prompt's row, the last one kept free so that the
// terminal never wraps.
int room(const LineEditor& e) {
  // 80 columns and a 10-column prompt leave 69. The floor of 1 covers a prompt as wide as the
  // terminal.
  const int room = e.columns - e.prompt_columns - 1;
  return room > 0 ? room : 1;
}

void append_bytes(Text& text, const void* bytes, std::size_t size) {
  if (size > sizeof text.bytes - text.size) size = sizeof text.bytes - text.size;
  std::memcpy(text.bytes + text.size, bytes, size);
  text.size += size;
}

// A tab is a blank between words: it shows as one.
void append_character(Text& text, const unsigned char* at, std::size_t size) {
  if (size == 1 && *at == '\t') return append(text, " ");
  append_bytes(text, at, size);
}

// Redraws the row: the prompt, what fits of the line around the cursor, the rest of the row
// cleared, the cursor where it is in the line.
void refresh(LineEditor& e, Text& shown) {
  // Scrolls left to a cursor before the shown part, or right until the cursor fits. With room for
  // 10, twelve one-column characters and the cursor at the end, shown_from goes from 0 to 2. The
  // loop ends at the latest when shown_from reaches the cursor, where the width is 0.
  if (e.cursor < e.shown_from) e.shown_from = e.cursor;
  while (columns_between(e, e.shown_from, e.cursor) > room(e)) {
    e.shown_from += character_size(e.line, e.shown_from, e.length);
  }
  append(shown, "\r");
  append_bytes(shown, e.prompt, e.prompt_length);
  int used = 0;
  std::size_t i = e.shown_from;
  while (i < e.length) {
    const std::size_t size = character_size(e.line, i, e.length);
    const int columns = character_columns(e.line, i, size);
    if (used + columns > room(e)) break;
    append_character(shown, e.line + i, size);
    used += columns;
    i += size;
  }
  append(shown, "\x1b[K");
  // Drawing leaves the terminal's cursor after byte i; if the line's cursor is elsewhere, it goes
  // to column 0 and right again. An 8-column prompt and 3 columns of line before the cursor make
  // 11.
  if (e.cursor != i) {
    append(shown, "\r\x1b[");
    append_number(shown, e.prompt_columns + columns_between(e, e.shown_from, e.cursor));
    append(shown, "C");
  }
  e.shown_as_is = true;
}

// `size` must be within line_capacity, and `bytes` may point into e.line only when it is 0, as for
// a kill, because memcpy takes no overlap.
void load(LineEditor& e, const unsigned char* bytes, std::size_t size) {
  std::memcpy(e.line, bytes, size);
  e.length = e.cursor = size;
  e.shown_from = 0;
  e.shown_as_is = false;
}

// A character goes in whole or, when the line has no room for it, not at all, so the line never
// ends in half of one.
void insert(LineEditor& e, const unsigned char* character, std::size_t size, Text& shown) {
  if (size == 0 || e.length + size > line_capacity) return;
  const bool at_end = e.cursor == e.length;
  std::memmove(e.line + e.cursor + size, e.line + e.cursor, e.length - e.cursor);
  std::memcpy(e.line + e.cursor, character, size);
  e.length += size;
  e.cursor += size;
  // Echoing is enough while the row is up to date and still has room; past that the row has to
  // scroll, which takes a redraw.
  if (at_end && e.shown_as_is && columns_between(e, e.shown_from, e.length) <= room(e)) {
    append_character(shown, character, size);  // as a terminal echoes it
  } else {
    e.shown_as_is = false;
  }
}

void erase(LineEditor& e, Text& shown) {
  if (e.cursor == 0) return;
  const std::size_t from = before(e, e.cursor);
  // Measured before the memmove, which may overwrite the character's bytes.
  const int columns = character_columns(e.line, from, e.cursor - from);
  const bool at_end = e.cursor == e.length;
  std::memmove(e.line + from, e.line + e.cursor, e.length - e.cursor);
  e.length -= e.cursor - from;
  e.cursor = from;
  // A character before shown_from is not on the row, so it can't be wiped there. A two-column
  // character takes two backspaces, two blanks and two backspaces.
  if (at_end && e.shown_as_is && from >= e.shown_from) {
    for (int i = 0; i < columns; ++i) append(shown, "\b");
    for (int i = 0; i < columns; ++i) append(shown, " ");
    for (int i = 0; i < columns; ++i) append(shown, "\b");
  } else {
    e.shown_as_is = false;
  }
}

// 0 stands for the line being typed, saved on the first step away from it and loaded again on the
// way back. Changes made to an earlier line are lost on moving to another. Steps past either end
// do nothing.
void show_history(LineEditor& e, int earlier) {
  const History& h = e.histories[static_cast<int>(e.kind)];
  if (earlier < 0 || earlier > h.count || earlier == e.earlier) return;
  if (e.earlier == 0) {
    std::memcpy(e.typed, e.line, e.length);
    e.typed_length = e.length;
  }
  e.earlier = earlier;
  if (earlier == 0) return load(e, e.typed, e.typed_length);
  // With next 2 and earlier 3 the slot is (2 - 3 + 8) % 8 = 7. As earlier is at most history_size,
  // the sum is never negative.
  const int slot = (h.next - earlier + history_size) % history_size;
  load(e, h.lines[slot], h.lengths[slot]);
}

// A ring: once history_size lines are kept, the newest overwrites the oldest. Empty and overlong
// lines are left out.
void keep(LineEditor& e) {
  History& h = e.histories[static_cast<int>(e.kind)];
  if (e.length == 0 || e.length > history_line) return;
  std::memcpy(h.lines[h.next], e.line, e.length);
  h.lengths[h.next] = e.length;
  h.next = (h.next + 1) % history_size;
  if (h.count < history_size) ++h.count;
}

}  // namespace

void edit_start(LineEditor& e, const char* prompt, std::size_t prompt_length, int columns,
                Kind kind) {
  if (prompt_length > prompt_capacity) {
    prompt += prompt_length - prompt_capacity;
    prompt_length = prompt_capacity;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(prompt);
  int prompt_columns = 0;
  for (std::size_t i = 0; i < prompt_length;) {
    const std::size_t size = character_size(bytes, i, prompt_length);
    prompt_columns += character_columns(bytes, i, size);
    i += size;
  }
  // A prompt wider than the terminal has wrapped: only its last row is on the cursor's row.
  const int on_row = columns > 0 ? prompt_columns % columns : prompt_columns;
  std::size_t from = 0;
  // Drops whole characters from the front: 100 columns on an 80-column terminal leave the last 20.
  while (prompt_columns > on_row && from < prompt_length) {
    const std::size_t size = character_size(bytes, from, prompt_length);
    prompt_columns -= character_columns(bytes, from, size);
    from += size;
  }
  std::memcpy(e.prompt, prompt + from, prompt_length - from);
  e.prompt_length = prompt_length - from;
  e.prompt_columns = prompt_columns;
  e.columns = columns;
  e.length = e.cursor = e.shown_from = 0;
  // The prompt is already on the screen and the line is empty, so there is nothing to draw yet.
  e.shown_as_is = true;
  e.kind = kind;
  e.earlier = 0;
  e.typed_length = 0;
}

void edit(LineEditor& e, Edit what, Text& shown, const unsigned char* character, std::size_t size) {
  switch (what) {
    case Edit::insert: return insert(e, character, size, shown);
    case Edit::erase: return erase(e, shown);
    // From "foo bar  " this leaves "foo ": the trailing blanks go first, then the word.
    case Edit::erase_word:
      while (e.cursor > 0 && is_blank_between_words(e.line[before(e, e.cursor)])) erase(e, shown);
      while (e.cursor > 0 && !is_blank_between_words(e.line[before(e, e.cursor)])) erase(e, shown);
      return;
    case Edit::kill: return load(e, e.line, 0);
    case Edit::remove:
      if (e.cursor < e.length) {
        const std::size_t size_here = character_size(e.line, e.cursor, e.length);
        std::memmove(e.line + e.cursor, e.line + e.cursor + size_here,
                     e.length - e.cursor - size_here);
        e.length -= size_here;
        e.shown_as_is = false;
      }
      return;
    case Edit::left:
      if (e.cursor > 0) {
        e.cursor = before(e, e.cursor);
        e.shown_as_is = false;
      }
      return;
    case Edit::right:
      if (e.cursor < e.length) {
        e.cursor += character_size(e.line, e.cursor, e.length);
        e.shown_as_is = false;
      }
      return;
    case Edit::home:
      e.cursor = 0;
      e.shown_as_is = false;
      return;
    case Edit::end:
      e.cursor = e.length;
      e.shown_as_is = false;
      return;
    case Edit::earlier: return show_history(e, e.earlier + 1);
    case Edit::later: return show_history(e, e.earlier - 1);
  }
}

// Several edits fed before this call cost one redraw.
void show_pending(LineEditor& e, Text& shown) {
  if (!e.shown_as_is) refresh(e, shown);
}

void show_again(LineEditor& e, Text& shown) { refresh(e, shown); }

// The redraw must come before the line break, or it would land on the next row. The line itself
// stays readable until the next edit_start().
void edit_finish(LineEditor& e, Text& shown) {
  if (e.cursor != e.length) {
    e.cursor = e.length;
    e.shown_as_is = false;
  }
  show_pending(e, shown);
  append(shown, "\n");
  keep(e);
}

}  // namespace console
