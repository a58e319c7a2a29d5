#include "dialogue/console/commands.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "dialogue/console/completion.h"
#include "dialogue/console/editing.h"
#include "dialogue/console/history_commands.h"
#include "dialogue/console/inputrc.h"
#include "encoding/characters.h"

namespace console {
namespace {

// ---- characters and words

// The characters' starts of the line up to `to`, and `to` last: a GBK line is read forwards
// only, and a walk backwards looks here.
std::uint16_t starts[line_capacity + 1];
std::size_t starts_up_to(const LineEditor& e, std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < to; i += character_size(e, i))
    starts[n++] = static_cast<std::uint16_t>(i);
  starts[n] = static_cast<std::uint16_t>(to);
  return n;
}

bool is_blank(unsigned char b) { return b == ' ' || b == '\t'; }

// A letter or a digit, which words are made of, as readline's words are.
bool in_word(const LineEditor& e, std::size_t at) {
  return encoding::characters::is_letter_or_digit(e.line + at, character_size(e, at));
}

std::size_t after(const LineEditor& e, std::size_t at) { return at + character_size(e, at); }

// readline's forward-word: past the characters that part words, then past the word.
std::size_t word_end(const LineEditor& e, std::size_t at, int count) {
  for (; count > 0 && at < e.length; --count) {
    while (at < e.length && !in_word(e, at)) at = after(e, at);
    while (at < e.length && in_word(e, at)) at = after(e, at);
  }
  return at;
}

// readline's backward-word: back over the characters that part words, then over the word.
std::size_t word_start(const LineEditor& e, std::size_t at, int count) {
  std::size_t i = starts_up_to(e, at);
  for (; count > 0 && i > 0; --count) {
    while (i > 0 && !in_word(e, starts[i - 1])) --i;
    while (i > 0 && in_word(e, starts[i - 1])) --i;
  }
  return starts[i];
}

// A move by words, `count` of them, backwards where it is negative.
std::size_t by_words(const LineEditor& e, std::size_t at, int count) {
  return count >= 0 ? word_end(e, at, count) : word_start(e, at, -count);
}

// `count` characters on (back, where negative), within the line; false where it would pass
// either end.
bool by_characters(const LineEditor& e, std::size_t& at, int count) {
  if (count >= 0) {
    for (; count > 0; --count) {
      if (at >= e.length) return false;
      at = after(e, at);
    }
    return true;
  }
  std::size_t i = starts_up_to(e, at);
  for (; count < 0; ++count) {
    if (i == 0) {
      at = 0;
      return false;
    }
    --i;
  }
  at = starts[i];
  return true;
}

// ---- kills

// readline's kill: the text between the two taken out and kept for a yank, after the kill just
// before it when it goes forwards (`from` before `to`), before it when it goes backwards.
void kill_text(Doing& d, std::size_t from, std::size_t to) {
  const bool forwards = from <= to;
  if (!forwards) std::swap(from, to);
  keep_kill(d.e.kills, d.e.line + from, to - from, forwards, d.editing.killed);
  delete_text(d.e, from, to, d.shown);
  d.editing.killing = true;
}

// ---- the commands

void forward_char(Doing& d) {
  std::size_t at = d.e.cursor;
  if (!by_characters(d.e, at, d.count)) ring_bell(d.e, d.shown);
  move_cursor(d.e, at);
}

void backward_char(Doing& d) {
  d.count = -d.count;
  forward_char(d);
}

void forward_word(Doing& d) { move_cursor(d.e, by_words(d.e, d.e.cursor, d.count)); }
void backward_word(Doing& d) { move_cursor(d.e, by_words(d.e, d.e.cursor, -d.count)); }
void beginning_of_line(Doing& d) { move_cursor(d.e, 0); }
void end_of_line(Doing& d) { move_cursor(d.e, d.e.length); }

void set_mark(Doing& d) {
  const std::size_t at =
      d.explicit_count && d.count >= 0 ? static_cast<std::size_t>(d.count) : d.e.cursor;
  d.e.mark = at <= d.e.length ? at : d.e.length;
}

void exchange_point_and_mark(Doing& d) {
  if (d.e.mark > d.e.length) {
    d.e.mark = 0;
    return ring_bell(d.e, d.shown);
  }
  const std::size_t mark = d.e.mark;
  d.e.mark = d.e.cursor;
  move_cursor(d.e, mark);
}

void character_search(Doing& d) {
  d.editing.find_count = d.count;
  d.editing.next = Next::found_after;
}

void character_search_backward(Doing& d) {
  d.editing.find_count = d.count;
  d.editing.next = Next::found_before;
}

// One character typed `count` times: in overwrite mode each in the place of the one at the
// cursor, as readline's overwrite mode does.
void type(Doing& d, const unsigned char* bytes, std::size_t size, int count) {
  for (int i = 0; i < count; ++i) {
    if (d.e.overwrite && d.e.cursor < d.e.length) {
      begin_change(d.e.undo);
      delete_text(d.e, d.e.cursor, after(d.e, d.e.cursor), d.shown);
      const bool in = insert_text(d.e, bytes, size, d.shown);
      end_change(d.e.undo);
      if (!in) return;
    } else if (!insert_text(d.e, bytes, size, d.shown, size == 1 && count == 1)) {
      return;  // the line is full
    }
  }
}

// The key typed: a character in the terminal's encoding, as GBK; ASCII as it is.
void self_insert(Doing& d) {
  if (d.count <= 0) return;
  if (d.key.code == key_other && d.key.bytes[0] != key_esc) {
    unsigned char gbk[sizeof d.key.bytes];
    const std::size_t size = platform::typed_to_gbk(d.key.bytes, d.key.size, gbk);
    return type(d, gbk, size, d.count);
  }
  // Alt's key, where it is bound to self-insert, is its last byte.
  const unsigned char byte = d.key.size > 0 ? d.key.bytes[d.key.size - 1] : ' ';
  type(d, &byte, 1, d.count);
}

void quoted_insert(Doing& d) {
  d.editing.quote_count = d.count;
  d.editing.next = Next::quoted;
}

void tab_insert(Doing& d) {
  const unsigned char tab = '\t';
  if (d.count > 0) type(d, &tab, 1, d.count);
}

void bracketed_paste_begin(Doing& d) {
  d.editing.next = Next::pasted;
  d.editing.paste_rang = false;
  begin_change(d.e.undo);  // one change, ended with the paste
}

void overwrite_mode(Doing& d) { d.e.overwrite = d.explicit_count ? d.count > 0 : !d.e.overwrite; }

// readline's insert-comment: the comment's start at the line's start (with an argument, taken
// away where the line begins with it), and the line entered.
void insert_comment(Doing& d) {
  move_cursor(d.e, 0);
  const auto* comment = reinterpret_cast<const unsigned char*>(d.editing.settings.comment_begin);
  const std::size_t size = std::strlen(d.editing.settings.comment_begin);
  if (d.explicit_count && d.e.length >= size && std::memcmp(d.e.line, comment, size) == 0) {
    delete_text(d.e, 0, size, d.shown);
  } else {
    insert_text(d.e, comment, size, d.shown);
  }
  d.editing.ended = true;
}

void delete_char(Doing& d);

// Back over a character: in overwrite mode the characters before the cursor become blanks.
void overwrite_rubout(Doing& d) {
  std::size_t at = d.e.cursor;
  (void)by_characters(d.e, at, -d.count);
  int columns = 0;
  for (std::size_t i = at; i < d.e.cursor; i = after(d.e, i)) {
    columns += encoding::characters::columns(d.e.line + i, character_size(d.e, i));
  }
  begin_change(d.e.undo);
  const std::size_t end = d.e.cursor;
  if (d.count > 1 || d.explicit_count) {
    kill_text(d, end, at);
  } else {
    delete_text(d.e, at, end, d.shown);
  }
  if (d.e.cursor < d.e.length) {
    const unsigned char blank = ' ';
    for (int i = 0; i < columns; ++i) insert_text(d.e, &blank, 1, d.shown);
    move_cursor(d.e, at);
  }
  end_change(d.e.undo);
}

void backward_delete_char(Doing& d) {
  if (d.count < 0) {
    d.count = -d.count;
    return delete_char(d);
  }
  if (d.e.cursor == 0) return ring_bell(d.e, d.shown);
  if (d.e.overwrite) return overwrite_rubout(d);
  std::size_t at = d.e.cursor;
  (void)by_characters(d.e, at, -d.count);
  if (d.count > 1) return kill_text(d, d.e.cursor, at);  // with an argument: a kill
  delete_text(d.e, at, d.e.cursor, d.shown);
}

void delete_char(Doing& d) {
  if (d.count < 0) {
    d.count = -d.count;
    return backward_delete_char(d);
  }
  if (d.e.cursor == d.e.length) return ring_bell(d.e, d.shown);
  std::size_t at = d.e.cursor;
  (void)by_characters(d.e, at, d.count);
  if (d.count > 1) return kill_text(d, d.e.cursor, at);
  delete_text(d.e, d.e.cursor, at, d.shown);
}

void forward_backward_delete_char(Doing& d) {
  d.e.cursor == d.e.length ? backward_delete_char(d) : delete_char(d);
}

void backward_kill_line(Doing& d);

void kill_line(Doing& d) {
  if (d.count < 0) {
    d.count = 1;
    return backward_kill_line(d);
  }
  kill_text(d, d.e.cursor, d.e.length);
}

void backward_kill_line(Doing& d) {
  if (d.count < 0) {
    d.count = 1;
    return kill_line(d);
  }
  if (d.e.cursor == 0) return ring_bell(d.e, d.shown);
  kill_text(d, d.e.cursor, 0);
}

void unix_line_discard(Doing& d) {
  if (d.e.cursor == 0) return ring_bell(d.e, d.shown);
  kill_text(d, d.e.cursor, 0);
}

void kill_whole_line(Doing& d) {
  move_cursor(d.e, 0);
  kill_text(d, 0, d.e.length);
}

void kill_word(Doing& d) { kill_text(d, d.e.cursor, by_words(d.e, d.e.cursor, d.count)); }

void backward_kill_word(Doing& d) { kill_text(d, d.e.cursor, by_words(d.e, d.e.cursor, -d.count)); }

// Back over blanks, then over what is not a blank (or not a blank nor a slash), `count` times.
std::size_t rubout_start(const LineEditor& e, int count, bool at_slash) {
  std::size_t i = starts_up_to(e, e.cursor);
  const auto parts = [&](std::size_t k) {
    const unsigned char b = e.line[starts[k]];
    return is_blank(b) || (at_slash && b == '/');
  };
  for (; count > 0 && i > 0; --count) {
    while (i > 0 && parts(i - 1)) --i;
    while (i > 0 && !parts(i - 1)) --i;
  }
  return starts[i];
}

void unix_word_rubout(Doing& d) {
  if (d.e.cursor == 0) return ring_bell(d.e, d.shown);
  kill_text(d, d.e.cursor, rubout_start(d.e, d.count, false));
}

void unix_filename_rubout(Doing& d) {
  if (d.e.cursor == 0) return ring_bell(d.e, d.shown);
  kill_text(d, d.e.cursor, rubout_start(d.e, d.count, true));
}

void delete_horizontal_space(Doing& d) {
  std::size_t from = d.e.cursor, to = d.e.cursor;
  while (from > 0 && is_blank(d.e.line[from - 1])) --from;  // a GBK trail byte is no blank
  while (to < d.e.length && is_blank(d.e.line[to])) ++to;
  delete_text(d.e, from, to, d.shown);
  move_cursor(d.e, from);
}

void kill_region(Doing& d) {
  if (d.e.mark > d.e.length) d.e.mark = d.e.length;
  const std::size_t mark = d.e.mark;
  kill_text(d, d.e.cursor, mark);
  d.e.mark = d.e.cursor;
}

// Kept for a yank as a kill keeps it, the line left as it is.
void copy_as_kill(Doing& d, std::size_t from, std::size_t to) {
  const bool forwards = from <= to;
  if (!forwards) std::swap(from, to);
  keep_kill(d.e.kills, d.e.line + from, to - from, forwards, d.editing.killed);
  d.editing.killing = true;
}

void copy_region_as_kill(Doing& d) {
  copy_as_kill(d, d.e.cursor, d.e.mark <= d.e.length ? d.e.mark : d.e.length);
}

void copy_backward_word(Doing& d) {
  copy_as_kill(d, d.e.cursor, by_words(d.e, d.e.cursor, -d.count));
}

void copy_forward_word(Doing& d) {
  copy_as_kill(d, d.e.cursor, by_words(d.e, d.e.cursor, d.count));
}

void yank(Doing& d) {
  std::size_t size = 0;
  const unsigned char* text = yank_text(d.e.kills, size);
  if (text == nullptr) return ring_bell(d.e, d.shown);
  d.e.mark = d.e.cursor;
  insert_text(d.e, text, size, d.shown);
}

// readline's yank-pop: right after a yank, what it put back (just before the cursor) is taken
// out and the kill before it yanked in its place, as two changes.
void yank_pop(Doing& d) {
  const Command last = d.editing.last;
  std::size_t size = 0;
  const unsigned char* text = yank_text(d.e.kills, size);
  if ((last != Command::yank && last != Command::yank_pop) || text == nullptr ||
      d.e.cursor < size || std::memcmp(d.e.line + d.e.cursor - size, text, size) != 0) {
    return ring_bell(d.e, d.shown);
  }
  delete_text(d.e, d.e.cursor - size, d.e.cursor, d.shown);
  text = yank_pop_text(d.e.kills, 1, size);
  d.e.mark = d.e.cursor;
  insert_text(d.e, text, size, d.shown);
}

// readline's case change: `count` words from the cursor (back, where negative), each letter as
// `change` makes it, one change; the cursor after them (or where it was, going back).
template <typename Change>
void change_case(Doing& d, Change change) {
  std::size_t from = d.e.cursor, to = by_words(d.e, d.e.cursor, d.count);
  if (to < from) std::swap(from, to);
  unsigned char changed[line_capacity];
  std::memcpy(changed, d.e.line + from, to - from);
  bool word = false;
  for (std::size_t at = from, size; at < to; at += size) {
    size = character_size(d.e, at);
    unsigned char* c = changed + (at - from);
    if (!encoding::characters::is_letter_or_digit(c, size)) {
      word = false;
      continue;
    }
    change(c, size, word);
    word = true;
  }
  const std::size_t cursor = d.count < 0 ? d.e.cursor : to;
  begin_change(d.e.undo);
  move_cursor(d.e, from);
  delete_text(d.e, from, to, d.shown);
  insert_text(d.e, changed, to - from, d.shown);
  end_change(d.e.undo);
  move_cursor(d.e, cursor);
}

void upcase_word(Doing& d) {
  change_case(
      d, [](unsigned char* c, std::size_t size, bool) { encoding::characters::to_upper(c, size); });
}

void downcase_word(Doing& d) {
  change_case(
      d, [](unsigned char* c, std::size_t size, bool) { encoding::characters::to_lower(c, size); });
}

void capitalize_word(Doing& d) {
  change_case(d, [](unsigned char* c, std::size_t size, bool within) {
    within ? encoding::characters::to_lower(c, size) : encoding::characters::to_upper(c, size);
  });
}

// readline's transpose-chars: the character before the cursor is moved `count` characters on,
// past the one at the cursor; at the line's end, the last two change places.
void transpose_chars(Doing& d) {
  if (d.count == 0) return;
  if (d.e.cursor == 0 || d.e.length < 2) return ring_bell(d.e, d.shown);
  int count = d.count;
  if (d.e.cursor == d.e.length) {
    move_cursor(d.e, character_before(d.e, d.e.cursor));
    count = 1;
  }
  const std::size_t from = character_before(d.e, d.e.cursor);
  unsigned char moved[8];
  const std::size_t size = d.e.cursor - from;
  std::memcpy(moved, d.e.line + from, size);
  begin_change(d.e.undo);
  delete_text(d.e, from, d.e.cursor, d.shown);
  std::size_t at = d.e.cursor;
  (void)by_characters(d.e, at, count);
  move_cursor(d.e, at);
  insert_text(d.e, moved, size, d.shown);
  end_change(d.e.undo);
}

// readline's transpose-words, step by step as readline takes them: the end of the word after
// the cursor (or the one it is in), that word's start, the start of the word `count` before it
// and its end; where they are no two words, the bell. The text between them stays; the cursor
// goes after both.
void transpose_words(Doing& d) {
  if (d.count == 0) return;
  LineEditor& e = d.e;
  const std::size_t second_end = by_words(e, e.cursor, d.count);
  const std::size_t second_start = word_start(e, second_end, 1);
  const std::size_t first_start = by_words(e, second_start, -d.count);
  const std::size_t first_end = word_end(e, first_start, 1);
  if (first_start == second_start || second_start < first_end) return ring_bell(e, d.shown);
  unsigned char first[line_capacity], second[line_capacity];
  const std::size_t first_size = first_end - first_start, second_size = second_end - second_start;
  std::memcpy(first, e.line + first_start, first_size);
  std::memcpy(second, e.line + second_start, second_size);
  begin_change(e.undo);
  move_cursor(e, second_start);
  delete_text(e, second_start, second_end, d.shown);
  insert_text(e, first, first_size, d.shown);
  move_cursor(e, first_start);
  delete_text(e, first_start, first_end, d.shown);
  insert_text(e, second, second_size, d.shown);
  end_change(e.undo);
  move_cursor(e, second_end);
}

void undo(Doing& d) {
  for (int i = 0; i < d.count; ++i) {
    if (!undo_last(d.e)) return ring_bell(d.e, d.shown);
  }
}

void clear_screen(Doing& d) {
  if (d.explicit_count) return show_again(d.e, d.e.columns, Again::resized, d.shown);
  clear_screen(d.e, false, d.shown);
}

void clear_display(Doing& d) { clear_screen(d.e, true, d.shown); }

void redraw_current_line(Doing& d) { show_again(d.e, d.e.columns, Again::resized, d.shown); }

void accept_line(Doing& d) { d.editing.ended = true; }

void abort(Doing& d) { ring_bell(d.e, d.shown); }

void do_nothing(Doing&) {}

// Alt with a capital, or Ctrl-X with one: the same sequence with its small letter.
void do_lowercase_version(Doing& d) {
  Editing& editing = d.editing;
  unsigned char keys[binding_keys];
  const std::size_t size = editing.bound_size;
  std::memcpy(keys, editing.bound, size);
  unsigned char& last = keys[size - 1];
  if (last >= 'A' && last <= 'Z') last = static_cast<unsigned char>(last - 'A' + 'a');
  const Binding* bound = nullptr;
  if (look_up(editing.keymaps, keymap_now(editing), keys, size, bound) != Match::bound ||
      (!bound->macro && bound->command == Command::do_lowercase_version)) {
    return;
  }
  Key lowered = d.key;
  lowered.bytes[lowered.size - 1] = last;
  lowered.code = last;
  run_binding(editing, *bound, lowered, d.shown);
}

void start_kbd_macro(Doing& d) {
  KeyboardMacro& m = d.editing.macro;
  if (m.recording || m.playing) return ring_bell(d.e, d.shown);
  m.recording = true;
  m.size = 0;
}

void end_kbd_macro(Doing& d) {
  KeyboardMacro& m = d.editing.macro;
  if (!m.recording) return ring_bell(d.e, d.shown);
  m.recording = false;
  m.size = m.kept_before;  // without the keys that ended it
}

void call_last_kbd_macro(Doing& d) {
  KeyboardMacro& m = d.editing.macro;
  if (m.recording || m.playing) return ring_bell(d.e, d.shown);
  for (int i = 0; i < d.count; ++i) {
    play_keys(d.editing, reinterpret_cast<const char*>(m.bytes), m.size, d.shown);
  }
}

void re_read_init_file(Doing& d) { read_inputrc_again(d.editing); }

struct CommandInfo {
  Command command;
  const char* name;
  void (*run)(Doing&);
};

// Every command: its readline name, and what does it. In the enum's order.
constexpr CommandInfo commands[] = {
    {Command::none, "", do_nothing},
    {Command::forward_char, "forward-char", forward_char},
    {Command::backward_char, "backward-char", backward_char},
    {Command::forward_word, "forward-word", forward_word},
    {Command::backward_word, "backward-word", backward_word},
    {Command::beginning_of_line, "beginning-of-line", beginning_of_line},
    {Command::end_of_line, "end-of-line", end_of_line},
    {Command::character_search, "character-search", character_search},
    {Command::character_search_backward, "character-search-backward", character_search_backward},
    {Command::set_mark, "set-mark", set_mark},
    {Command::exchange_point_and_mark, "exchange-point-and-mark", exchange_point_and_mark},
    {Command::self_insert, "self-insert", self_insert},
    {Command::quoted_insert, "quoted-insert", quoted_insert},
    {Command::tab_insert, "tab-insert", tab_insert},
    {Command::bracketed_paste_begin, "bracketed-paste-begin", bracketed_paste_begin},
    {Command::overwrite_mode, "overwrite-mode", overwrite_mode},
    {Command::insert_comment, "insert-comment", insert_comment},
    {Command::delete_char, "delete-char", delete_char},
    {Command::backward_delete_char, "backward-delete-char", backward_delete_char},
    {Command::forward_backward_delete_char, "forward-backward-delete-char",
     forward_backward_delete_char},
    {Command::kill_line, "kill-line", kill_line},
    {Command::backward_kill_line, "backward-kill-line", backward_kill_line},
    {Command::unix_line_discard, "unix-line-discard", unix_line_discard},
    {Command::kill_whole_line, "kill-whole-line", kill_whole_line},
    {Command::kill_word, "kill-word", kill_word},
    {Command::backward_kill_word, "backward-kill-word", backward_kill_word},
    {Command::unix_word_rubout, "unix-word-rubout", unix_word_rubout},
    {Command::unix_filename_rubout, "unix-filename-rubout", unix_filename_rubout},
    {Command::delete_horizontal_space, "delete-horizontal-space", delete_horizontal_space},
    {Command::kill_region, "kill-region", kill_region},
    {Command::copy_region_as_kill, "copy-region-as-kill", copy_region_as_kill},
    {Command::copy_backward_word, "copy-backward-word", copy_backward_word},
    {Command::copy_forward_word, "copy-forward-word", copy_forward_word},
    {Command::yank, "yank", yank},
    {Command::yank_pop, "yank-pop", yank_pop},
    {Command::yank_nth_arg, "yank-nth-arg", yank_nth_arg},
    {Command::yank_last_arg, "yank-last-arg", yank_last_arg},
    {Command::upcase_word, "upcase-word", upcase_word},
    {Command::downcase_word, "downcase-word", downcase_word},
    {Command::capitalize_word, "capitalize-word", capitalize_word},
    {Command::transpose_chars, "transpose-chars", transpose_chars},
    {Command::transpose_words, "transpose-words", transpose_words},
    {Command::undo, "undo", undo},
    {Command::revert_line, "revert-line", revert_line},
    {Command::previous_history, "previous-history", previous_history},
    {Command::next_history, "next-history", next_history},
    {Command::beginning_of_history, "beginning-of-history", beginning_of_history},
    {Command::end_of_history, "end-of-history", end_of_history},
    {Command::reverse_search_history, "reverse-search-history", reverse_search_history},
    {Command::forward_search_history, "forward-search-history", forward_search_history},
    {Command::non_incremental_reverse_search_history, "non-incremental-reverse-search-history",
     non_incremental_reverse_search_history},
    {Command::non_incremental_forward_search_history, "non-incremental-forward-search-history",
     non_incremental_forward_search_history},
    {Command::history_search_backward, "history-search-backward", history_search_backward},
    {Command::history_search_forward, "history-search-forward", history_search_forward},
    {Command::complete, "complete", complete},
    {Command::possible_completions, "possible-completions", possible_completions},
    {Command::insert_completions, "insert-completions", insert_completions},
    {Command::clear_screen, "clear-screen", clear_screen},
    {Command::clear_display, "clear-display", clear_display},
    {Command::redraw_current_line, "redraw-current-line", redraw_current_line},
    {Command::accept_line, "accept-line", accept_line},
    {Command::abort, "abort", abort},
    {Command::digit_argument, "digit-argument", do_nothing},          // read by the driver
    {Command::universal_argument, "universal-argument", do_nothing},  // likewise
    {Command::do_lowercase_version, "do-lowercase-version", do_lowercase_version},
    {Command::prefix_meta, "prefix-meta", do_nothing},  // likewise
    {Command::start_kbd_macro, "start-kbd-macro", start_kbd_macro},
    {Command::end_kbd_macro, "end-kbd-macro", end_kbd_macro},
    {Command::call_last_kbd_macro, "call-last-kbd-macro", call_last_kbd_macro},
    {Command::re_read_init_file, "re-read-init-file", re_read_init_file},
    {Command::skip_csi_sequence, "skip-csi-sequence", do_nothing},  // every sequence is one key
};
static_assert(std::size(commands) == static_cast<std::size_t>(Command::count));
constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    if (static_cast<std::size_t>(commands[i].command) != i) return false;
  }
  return true;
}
static_assert(in_order(), "the table is in the enum's order");

}  // namespace

Command command_named(std::string_view name) {
  if (name.empty()) return Command::none;
  for (const CommandInfo& c : commands) {
    if (name.size() != std::strlen(c.name)) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char a = name[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');  // as readline, any case
      same = a == c.name[i];
    }
    if (same) return c.command;
  }
  return Command::none;
}

std::string_view name_of(Command command) { return commands[static_cast<int>(command)].name; }

void run_command(Editing& editing, Command command, int count, bool explicit_count, const Key& key,
                 Text& shown) {
  Doing d{editing, editing.editor, count, explicit_count, key, shown};
  commands[static_cast<int>(command)].run(d);
}

}  // namespace console
