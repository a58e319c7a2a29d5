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

// What stands before the line on its first row: a search's or an argument's prompt, or the
// part of the program's prompt there.
std::string_view row_prompt(const LineEditor& e) {
  if (e.messaging) return {e.message, e.message_length};
  return {e.prompt + e.prompt_from, e.prompt_length - e.prompt_from};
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

void append_bytes(Text& text, const void* bytes, std::size_t size) {
  if (size == 0) return;  // an empty view may have no bytes at all
  if (size > sizeof text.bytes - text.size) size = sizeof text.bytes - text.size;
  std::memcpy(text.bytes + text.size, bytes, size);
  text.size += size;
}

void repeat(Text& shown, const char* what, int times) {
  for (int i = 0; i < times; ++i) append(shown, what);
}

void move(Text& shown, const char* final, int times) {
  if (times <= 0) return;
  append(shown, "\x1b[");
  if (times > 1) append_number(shown, times);
  append(shown, final);
}

// The characters shown, the prompt's part first, each as the screen takes it: its bytes (a
// control byte as ^X), its columns, and where in the line it stands (npos: the prompt's).
// A tab is the blanks to the next tab stop, eight columns apart, as readline shows it.
constexpr std::size_t in_prompt = static_cast<std::size_t>(-1);
struct Shown {
  unsigned char bytes[8];
  std::size_t size;
  int columns;
};

template <typename Each>
void each_shown(const LineEditor& e, Each each) {
  const std::string_view before = row_prompt(e);
  const auto* prompt = reinterpret_cast<const unsigned char*>(before.data());
  for (std::size_t i = 0, n; i < before.size(); i += n) {
    n = encoding::characters::size_at(prompt + i, before.size() - i);
    Shown c{{}, n, encoding::characters::columns(prompt + i, n)};
    std::memcpy(c.bytes, prompt + i, n);
    each(c, in_prompt);
  }
  if (!e.echo) return;
  for (std::size_t i = 0, n; i < e.length; i += n) {
    n = size_at(e.line, i, e.length);
    Shown c{{}, n, 0};
    if (n == 1 && e.line[i] == '\t') {
      c.size = 0;  // the blanks are for the layout to make
      c.columns = -1;
    } else if (is_shown_as_caret(e.line + i, n)) {
      c.bytes[0] = '^';
      c.bytes[1] = static_cast<unsigned char>(e.line[i] ^ 0x40);
      c.size = 2;
      c.columns = 2;
    } else {
      std::memcpy(c.bytes, e.line + i, n);
      c.columns = encoding::characters::columns(e.line + i, n);
    }
    each(c, i);
  }
}

// ---- wrapped over rows

// Where each character goes at the terminal's width, and where the cursor stands: a character
// that does not fit moves to the next row; the cursor after a row filled exactly is at the next
// row's start. `write`, where given, is handed the text as the terminal is to get it.
struct Layout {
  int row = 0, column = 0;
  int cursor_row = 0, cursor_column = 0;
};

Layout lay_out(const LineEditor& e, Text* write) {
  Layout at;
  const int width = e.columns;
  bool cursor_placed = false;
  const auto place_cursor = [&] {
    at.cursor_row = at.column == width ? at.row + 1 : at.row;
    at.cursor_column = at.column == width ? 0 : at.column;
    cursor_placed = true;
  };
  each_shown(e, [&](Shown c, std::size_t index) {
    if (c.columns < 0) {  // a tab: blanks to the next stop, counted on from the first row
      if (at.column == width) {
        ++at.row;
        at.column = 0;
      }
      if (index == e.cursor) place_cursor();
      const int position = at.row * width + at.column;
      for (int blanks = (position / 8 + 1) * 8 - position; blanks > 0; --blanks) {
        if (at.column == width) {
          ++at.row;
          at.column = 0;
        }
        if (write != nullptr) append(*write, " ");
        ++at.column;
      }
      return;
    }
    if (at.column + c.columns > width && at.column < width) {
      // Too wide for what is left of the row: the rest of it cleared, and the terminal moves
      // the character to the next row as it writes it.
      if (write != nullptr) append(*write, "\x1b[K");
      ++at.row;
      at.column = 0;
    } else if (at.column == width && c.columns > 0) {
      ++at.row;  // the terminal wraps as the character comes
      at.column = 0;
    }
    if (index == e.cursor) place_cursor();  // on the character, where it went
    if (write != nullptr) append_bytes(*write, c.bytes, c.size);
    at.column += c.columns;
  });
  if (!cursor_placed) place_cursor();
  return at;
}

// Draws the prompt's part and the line from the line's first row, whatever the screen shows
// there and below it, and puts the cursor where it is in the line. `at_row_start`: the cursor
// is at a row's start already, where the whole prompt is drawn first.
void refresh_wrapped(LineEditor& e, Text& shown, bool at_row_start = false) {
  if (at_row_start) {
    append_bytes(shown, e.prompt, e.prompt_from);  // its rows before the line's, wrapped
  } else {
    move(shown, "A", e.cursor_row);
    append(shown, "\r");
  }
  Layout at = lay_out(e, &shown);
  if (at.column == e.columns) {  // a row filled exactly: on to the next, as readline goes
    append(shown, " \r");
    ++at.row;
    at.column = 0;
  }
  append(shown, "\x1b[J");
  e.end_row = at.row;
  e.end_column = at.column;
  move(shown, "A", at.row - at.cursor_row);
  if (at.column != at.cursor_column) {
    append(shown, "\r");
    move(shown, "C", at.cursor_column);
  }
  e.cursor_row = at.cursor_row;
  e.shown_as_is = true;
}

// Typing at the line's end, as a terminal echoes it, where the screen shows the line as it was.
bool echo_at_end(LineEditor& e, const unsigned char* bytes, std::size_t size, Text& shown) {
  if (e.one_row) return false;  // its margins move
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    if (n == 1 && bytes[i] == '\t') return false;  // its blanks depend on the row
  }
  const auto put = [&](const unsigned char* character, std::size_t n, int columns) {
    if (e.end_column + columns > e.columns) {
      append(shown, "\x1b[K");
      ++e.end_row;
      e.end_column = 0;
    }
    append_bytes(shown, character, n);
    e.end_column += columns;
    if (e.end_column == e.columns) {
      append(shown, " \r");
      ++e.end_row;
      e.end_column = 0;
    }
  };
  for (std::size_t i = 0, n; i < size; i += n) {
    n = encoding::characters::size_at(bytes + i, size - i);
    if (is_shown_as_caret(bytes + i, n)) {
      const unsigned char caret[2] = {'^', static_cast<unsigned char>(bytes[i] ^ 0x40)};
      put(caret, 1, 1);
      put(caret + 1, 1, 1);
    } else {
      put(bytes + i, n, encoding::characters::columns(bytes + i, n));
    }
  }
  e.cursor_row = e.end_row;
  return true;
}

// ---- on one row, scrolled sideways, as readline's horizontal-scroll-mode

// readline's margin: where the prompt and the line begin to be shown, the cursor kept in view
// in steps of a third of the row (`width`, the terminal's less the last column).
int one_row_margin(int margin, int cursor, int line_end, int width) {
  const int third = width / 3;
  if (cursor - margin > width - 2) {
    const int left = cursor - 2 * third;
    return left > 0 ? left : 0;
  }
  if (line_end < width - 2) return 0;
  if (cursor - margin < 1) return third > 0 ? (cursor - 1) / third * third : 0;
  return margin;
}

// Where the cursor is among the columns of the prompt and the line, and where they end.
void one_row_columns(const LineEditor& e, int& cursor, int& end) {
  cursor = -1;
  end = 0;
  each_shown(e, [&](Shown c, std::size_t index) {
    if (index == e.cursor) cursor = end;
    end += c.columns < 0 ? 8 - end % 8 : c.columns;
  });
  if (cursor < 0) cursor = end;
}

// Draws the part of the prompt and the line in view: '<' in its first column where something
// is hidden before it, '>' in its last where something follows; a character the edges cut shows
// as blanks.
void refresh_one_row(LineEditor& e, Text& shown) {
  const int width = e.columns > 1 ? e.columns - 1 : 1;
  int cursor, end;
  one_row_columns(e, cursor, end);
  e.margin = one_row_margin(e.margin, cursor, end, width);
  const int last = e.margin + width;
  const bool hidden_before = e.margin > 0, hidden_after = end > last;
  append(shown, "\r");
  int column = 0, used = 0;
  each_shown(e, [&](Shown c, std::size_t) {
    const int from = column;
    column += c.columns < 0 ? 8 - column % 8 : c.columns;
    const int shown_from = from > e.margin ? from : e.margin,
              shown_to = column < last ? column : last;
    if (shown_from >= shown_to) return;
    const bool whole = from >= e.margin && column <= last && !(hidden_before && from == e.margin) &&
                       !(hidden_after && column == last);
    if (whole && c.columns > 0) {
      append_bytes(shown, c.bytes, c.size);
    } else {
      for (int x = shown_from; x < shown_to; ++x) {
        append(shown, hidden_before && x == e.margin  ? "<"
                      : hidden_after && x == last - 1 ? ">"
                                                      : " ");
      }
    }
    used = shown_to - e.margin;
  });
  const int at = cursor - e.margin;
  if (e.plain) {
    repeat(shown, " ", e.drawn - used);  // over what the last drawing left beyond it
    repeat(shown, "\b", e.drawn - used);
    e.drawn = used;
    repeat(shown, "\b", used - at);
  } else {
    append(shown, "\x1b[K\r");
    move(shown, "C", at);
  }
  e.cursor_row = e.end_row = 0;
  e.shown_as_is = true;
}

void refresh(LineEditor& e, Text& shown) {
  e.one_row ? refresh_one_row(e, shown) : refresh_wrapped(e, shown);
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
  e.messaging = false;
  lay_out_prompt(e);
  e.length = e.cursor = e.mark = 0;
  e.overwrite = false;
  e.all_whole = true;
  e.kind = kind;
  e.earlier = 0;
  e.typed_length = 0;
  e.owner = e.typed_owner = ++e.owners;
  end_typing(e.undo);
  // The prompt is on the screen already, the cursor after it: as the line's drawing leaves it,
  // but after a prompt that fills its row, where the cursor goes on to the next row's start, as
  // readline takes it there.
  e.cursor_row = e.end_row = 0;
  e.end_column = e.prompt_columns;
  e.margin = 0;
  e.drawn = e.prompt_columns;
  const int width = e.columns > 1 ? e.columns - 1 : 1;
  e.shown_as_is = !e.one_row || e.prompt_columns < width - 2;
  if (!e.one_row && e.echo && e.prompt_columns == e.columns) {
    append(shown, " \r");
    e.cursor_row = e.end_row = 1;
    e.end_column = 0;
  }
}

void bring_up_to_date(LineEditor& e, Text& shown) {
  if (!e.shown_as_is) refresh(e, shown);
}

// After a continue the cursor stands at a row's start below what the shell wrote: the line is
// drawn there afresh. After a new width the terminal may have moved the rows, as tmux and most
// terminals do, joining what wrapped and wrapping it again at the new width, the cursor with
// it: the line's first row is then where the layout at the new width puts it.
void show_again(LineEditor& e, int columns, Again why, Text& shown) {
  e.columns = columns > 0 ? columns : default_columns;
  lay_out_prompt(e);
  if (why == Again::continued || e.one_row) {
    e.cursor_row = 0;
  } else {
    e.cursor_row = lay_out(e, nullptr).cursor_row;
  }
  e.drawn = e.plain ? e.columns : 0;  // whatever the row holds
  refresh(e, shown);
}

void edit_finish(LineEditor& e, Text& shown) {
  e.messaging = false;
  move_cursor(e, e.length);
  if (e.echo) bring_up_to_date(e, shown);
  if (e.echo || e.echo_line_break) append(shown, "\n");
  History& history = e.histories[static_cast<int>(e.kind)];
  // The line it was recalled from is as it was taken; with revert-all-at-newline, every line.
  for (int earlier = 1; earlier <= history.count; ++earlier) {
    if (earlier != e.earlier && !e.revert_all) continue;
    HistoryLine& recalled = line_back(history, earlier);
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
  if (!e.echo) return true;  // nothing of the line is on the screen
  if (!(at_end && e.shown_as_is && as_they_were && echo_at_end(e, bytes, size, shown))) {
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
  // Taken back on the cursor's row as a terminal's erase does.
  if (erase && e.shown_as_is && !e.one_row && columns > 0 && e.end_column >= columns) {
    repeat(shown, "\b", columns);
    repeat(shown, " ", columns);
    repeat(shown, "\b", columns);
    e.end_column -= columns;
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
  e.shown_as_is = false;
  return true;
}

void follow_cursor(LineEditor& e) {
  if (!e.one_row) return;
  int cursor, end;
  one_row_columns(e, cursor, end);
  e.margin = one_row_margin(e.margin, cursor, end, e.columns > 1 ? e.columns - 1 : 1);
}

void ring_bell(LineEditor& e, Text& shown) {
  if (e.bell) append(shown, "\a");
}

void show_message(LineEditor& e, std::string_view message) {
  if (message.size() > sizeof e.message) message = message.substr(0, sizeof e.message);
  std::memcpy(e.message, message.data(), message.size());
  e.message_length = message.size();
  e.messaging = true;
  e.shown_as_is = false;
}

void end_message(LineEditor& e) {
  if (!e.messaging) return;
  e.messaging = false;
  e.shown_as_is = false;
}

void show_below(LineEditor& e, const Text& text, Text& shown) {
  if (!e.one_row) move(shown, "B", e.end_row - e.cursor_row);
  append(shown, "\n");
  append_bytes(shown, text.bytes, text.size);
  e.cursor_row = 0;
  if (e.one_row) {
    e.drawn = 0;
    return refresh_one_row(e, shown);
  }
  refresh_wrapped(e, shown, true);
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
