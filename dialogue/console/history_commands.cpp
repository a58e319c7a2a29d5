#include "dialogue/console/history_commands.h"

#include <cstring>

#include "dialogue/console/editing.h"
#include "encoding/characters.h"

namespace console {
namespace {

History& history_of(LineEditor& e) { return e.histories[static_cast<int>(e.kind)]; }

// The text of the line `earlier` lines back: the line being typed (0), or a line kept.
const unsigned char* text_back(LineEditor& e, int earlier, std::size_t& length) {
  if (earlier == 0) {
    length = e.typed_length;
    return e.typed;
  }
  return text_of(line_back(history_of(e), earlier), length);
}

// The line shown put back where it came from: the line being typed, or the edit of a line
// recalled (none where it is as it was taken).
void keep_shown_line(LineEditor& e) {
  if (e.earlier == 0) {
    std::memcpy(e.typed, e.line, e.length);
    e.typed_length = e.length;
    return;
  }
  HistoryLine& line = line_back(history_of(e), e.earlier);
  line.modified = e.length != line.taken_length || std::memcmp(e.line, line.taken, e.length) != 0;
  std::memcpy(line.edited, e.line, e.length);
  line.edited_length = static_cast<std::uint16_t>(e.length);
}

constexpr std::size_t at_end = static_cast<std::size_t>(-1);

// Shows the line `earlier` back, the cursor at `cursor` (or its end); its changes for undo its
// own.
void show_line_back(LineEditor& e, int earlier, std::size_t cursor) {
  std::size_t length;
  const unsigned char* text = text_back(e, earlier, length);
  e.earlier = earlier;
  replace_line(e, text, length, cursor == at_end ? length : cursor);
  e.owner = earlier == 0 ? e.typed_owner : line_back(history_of(e), earlier).owner;
}

// Moves to the line `earlier` back, where the cursor goes to its end (or, with
// history-preserve-point, stays in its column as far as the line goes).
void move_to_line(Doing& d, int earlier) {
  LineEditor& e = d.e;
  const std::size_t cursor = d.editing.settings.history_preserve_point ? e.cursor : at_end;
  keep_shown_line(e);
  show_line_back(e, earlier, cursor);
  e.cursor = character_start(e, e.cursor);
}

void go_back(Doing& d, int count) {
  const int kept = history_of(d.e).count;
  int to = d.e.earlier + count;
  if (to > kept) to = kept;
  if (to == d.e.earlier) return ring_bell(d.e, d.shown);
  move_to_line(d, to);
}

void go_on(Doing& d, int count) {
  int to = d.e.earlier - count;
  if (to < 0) to = 0;
  if (to != d.e.earlier) move_to_line(d, to);
}

// ---- searches

Search& search_of(Doing& d) { return d.editing.search; }

std::string_view bytes_of(const unsigned char* text, std::size_t size) {
  return {reinterpret_cast<const char*>(text), size};
}

// Where the search text next stands, from the line `earlier` back at byte `from` on, in the
// search's direction; `step`: not at `from` itself, but past it.
bool find(LineEditor& e, const Search& s, int earlier, std::size_t from, bool step,
          int& found_earlier, std::size_t& found_at) {
  const int kept = history_of(e).count;
  for (int line = earlier; line >= 0 && line <= kept; line += s.backwards ? 1 : -1) {
    std::size_t length;
    const unsigned char* text = text_back(e, line, length);
    std::size_t start = s.backwards ? length : 0;
    if (line == earlier) {
      start = from;
      if (step && s.backwards) {
        if (from == 0) continue;
        start = from - 1;
      } else if (step) {
        start = from + 1;
      }
    }
    if (find_in(text, length, s.text, s.size, start, s.backwards, found_at)) {
      found_earlier = line;
      return true;
    }
  }
  return false;
}

// The search's prompt in the prompt's place, and the line it found with the cursor at the match.
void show_found(Editing& editing) {
  const Search& s = editing.search;
  char prompt[sizeof s.text + 48];
  std::size_t size = 0;
  const auto add = [&](std::string_view part) {
    std::memcpy(prompt + size, part.data(), part.size());
    size += part.size();
  };
  add(s.failed ? "(failed " : "(");
  add(s.backwards ? "reverse-i-search)`" : "i-search)`");
  add(bytes_of(s.text, s.size));
  add("': ");
  LineEditor& e = editing.editor;
  show_message(e, {prompt, size});
  std::size_t length;
  const unsigned char* text = text_back(e, s.found_earlier, length);
  if (s.found_earlier != e.earlier || e.length != length ||
      std::memcmp(e.line, text, length) != 0) {
    replace_line(e, text, length, s.found_at);
    e.earlier = s.found_earlier;
  }
  e.cursor = s.found_at <= e.length ? s.found_at : e.length;
  e.shown_as_is = false;
}

// Searches again from the match, or from where the search began; the bell where there is none.
void search_again(Editing& editing, bool step, Text& shown) {
  Search& s = editing.search;
  int earlier;
  std::size_t at;
  if (s.size > 0 && find(editing.editor, s, s.found_earlier, s.found_at, step, earlier, at)) {
    s.found_earlier = earlier;
    s.found_at = at;
    s.failed = false;
  } else if (s.size > 0) {
    s.failed = true;
    ring_bell(editing.editor, shown);
  }
  show_found(editing);
}

void begin_search(Doing& d, bool backwards) {
  Search& s = search_of(d);
  LineEditor& e = d.e;
  keep_shown_line(e);
  s.backwards = backwards;
  s.size = 0;
  s.failed = false;
  s.from_earlier = s.found_earlier = e.earlier;
  s.from_cursor = s.found_at = e.cursor;
  d.editing.next = Next::searched;
  show_found(d.editing);
}

// The search ends at its match, which becomes the line; aborted, the line is as it was.
void end_search(Editing& editing, bool aborted) {
  Search& s = editing.search;
  LineEditor& e = editing.editor;
  if (s.size > 0) {
    std::memcpy(s.last, s.text, s.size);
    s.last_size = s.size;
  }
  end_message(e);
  editing.next = Next::keys;
  if (aborted) return show_line_back(e, s.from_earlier, s.from_cursor);
  show_line_back(e, s.found_earlier, s.found_at);
}

void add_to_search(Editing& editing, const unsigned char* bytes, std::size_t size, Text& shown) {
  Search& s = editing.search;
  if (s.size + size > sizeof s.text) return ring_bell(editing.editor, shown);
  std::memcpy(s.text + s.size, bytes, size);
  s.size += size;
  search_again(editing, false, shown);
}

// Ctrl-W and Ctrl-Y in a search: the rest of the word at the match, or of its line.
void add_from_match(Editing& editing, bool whole_rest, Text& shown) {
  Search& s = editing.search;
  std::size_t length;
  const unsigned char* text = text_back(editing.editor, s.found_earlier, length);
  std::size_t from = s.found_at + s.size, to = from;
  while (to < length) {
    const std::size_t size = encoding::characters::size_at(text + to, length - to);
    if (!whole_rest && !encoding::characters::is_letter_or_digit(text + to, size)) break;
    to += size;
  }
  if (to > from) add_to_search(editing, text + from, to - from, shown);
}

void drop_last_of_search(Editing& editing, Text& shown) {
  Search& s = editing.search;
  if (s.size == 0) return ring_bell(editing.editor, shown);
  std::size_t last = 0;
  for (std::size_t i = 0; i < s.size; i += encoding::characters::size_at(s.text + i, s.size - i)) {
    last = i;
  }
  s.size = last;
  if (s.size == 0) {
    s.failed = false;
    return show_found(editing);
  }
  search_again(editing, false, shown);
}

// Ctrl-R or Ctrl-S again: the next match that way; the first after a turn is the match itself,
// as readline finds it. An empty search searches for the last one's text.
void search_on(Editing& editing, bool backwards, Text& shown) {
  Search& s = editing.search;
  const bool turned = s.backwards != backwards;
  s.backwards = backwards;
  if (s.size == 0) {
    if (s.last_size == 0) return ring_bell(editing.editor, shown);
    std::memcpy(s.text, s.last, s.last_size);
    s.size = s.last_size;
    return search_again(editing, false, shown);
  }
  search_again(editing, !turned, shown);
}

void non_incremental(Doing& d, bool backwards) {
  Search& s = search_of(d);
  LineEditor& e = d.e;
  keep_shown_line(e);
  s.from_earlier = e.earlier;
  s.from_cursor = e.cursor;
  s.reading_text = true;
  s.reading_backwards = backwards;
  s.saved_owner = e.owner;
  replace_line(e, e.line, 0, 0);
  e.owner = ++e.owners;  // the text's changes, for undo while it is typed
  // The prompt's part on the row and a colon, as readline shows it.
  char prompt[prompt_capacity];
  std::size_t size = e.prompt_length - e.prompt_from;
  if (size > sizeof prompt - 1) size = sizeof prompt - 1;
  std::memcpy(prompt, e.prompt + e.prompt_from, size);
  prompt[size++] = ':';
  show_message(e, {prompt, size});
}

// history-search: the lines that begin as the line does up to the cursor; the cursor stays
// there. Searches in a row keep the start they began with.
void by_start(Doing& d, bool backwards) {
  Search& s = search_of(d);
  LineEditor& e = d.e;
  const Command last = d.editing.last;
  if (last != Command::history_search_backward && last != Command::history_search_forward) {
    s.prefix = e.cursor;
  }
  const std::size_t prefix = s.prefix <= e.length ? s.prefix : e.length;
  const int kept = history_of(e).count;
  int line = e.earlier;
  for (int count = d.count; count > 0; --count) {
    int found = -1;
    for (int at = line + (backwards ? 1 : -1); at >= 0 && at <= kept; at += backwards ? 1 : -1) {
      std::size_t length;
      const unsigned char* text = text_back(e, at, length);
      if (length >= prefix && std::memcmp(text, e.line, prefix) == 0) {
        found = at;
        break;
      }
    }
    if (found < 0) break;
    line = found;
  }
  if (line == e.earlier) return ring_bell(e, d.shown);
  keep_shown_line(e);
  show_line_back(e, line, prefix);
}

// yank-nth-arg's and yank-last-arg's word: word `word` (negative: from the end) of the line
// `skip` lines before the one before the line shown, put in at the cursor as one change.
bool put_word_of(Doing& d, int skip, int word) {
  LineEditor& e = d.e;
  const int earlier = e.earlier + 1 + skip;
  if (earlier > history_of(e).count) {
    ring_bell(e, d.shown);
    return false;
  }
  std::size_t length, from, to;
  const unsigned char* text = text_back(e, earlier, length);
  if (!word_of(text, length, word, from, to)) {
    ring_bell(e, d.shown);
    return false;
  }
  unsigned char copied[line_capacity];
  std::memcpy(copied, text + from, to - from);
  e.mark = e.cursor;
  begin_change(e.undo);
  const bool put = insert_text(e, copied, to - from, d.shown);
  end_change(e.undo);
  return put;
}

}  // namespace

void previous_history(Doing& d) {
  if (d.count < 0) return go_on(d, -d.count);
  go_back(d, d.count);
}

void next_history(Doing& d) {
  if (d.count < 0) return go_back(d, -d.count);
  go_on(d, d.count);
}

void beginning_of_history(Doing& d) { go_back(d, history_of(d.e).count); }

void end_of_history(Doing& d) { go_on(d, d.e.earlier); }

// readline's revert-line: every change of the line taken back, one after another.
void revert_line(Doing& d) {
  if (!has_changes(d.e.undo, d.e.owner)) return ring_bell(d.e, d.shown);
  while (undo_last(d.e)) {
  }
}

void reverse_search_history(Doing& d) { begin_search(d, true); }
void forward_search_history(Doing& d) { begin_search(d, false); }
void non_incremental_reverse_search_history(Doing& d) { non_incremental(d, true); }
void non_incremental_forward_search_history(Doing& d) { non_incremental(d, false); }
void history_search_backward(Doing& d) { by_start(d, true); }
void history_search_forward(Doing& d) { by_start(d, false); }

// The first word of the line before (the one after the program's first, as readline counts
// the words of a command), or word `count`.
void yank_nth_arg(Doing& d) { (void)put_word_of(d, 0, d.explicit_count ? d.count : 1); }

// The last word of the line before; again right after, the last of the line before that, the
// new one in the place of the last (with a negative argument, back the other way). With an
// argument, that word.
void yank_last_arg(Doing& d) {
  Editing& editing = d.editing;
  if (editing.last != Command::yank_last_arg) {
    editing.last_arg_skip = 0;
    editing.last_arg_direction = 1;
    editing.last_arg_word = d.explicit_count ? d.count : -1;
  } else {
    if (editing.last_arg_put) (void)undo_last(d.e);
    if (d.count < 0) editing.last_arg_direction = -editing.last_arg_direction;
    editing.last_arg_skip += editing.last_arg_direction;
    if (editing.last_arg_skip < 0) editing.last_arg_skip = 0;
  }
  editing.last_arg_put = put_word_of(d, editing.last_arg_skip, editing.last_arg_word);
}

bool search_key(Editing& editing, const Key& key, Text& shown) {
  const Binding* bound = nullptr;
  const Command command =
      key.size > 0 &&
              look_up(editing.keymaps, Keymap::emacs, key.bytes, key.size, bound) == Match::bound &&
              !bound->macro
          ? bound->command
          : Command::none;
  const int code = key.code;
  if (command == Command::reverse_search_history || command == Command::forward_search_history) {
    search_on(editing, command == Command::reverse_search_history, shown);
  } else if (command == Command::abort) {
    end_search(editing, true);
  } else if (command == Command::backward_delete_char || code == editing.terminal_keys.erase) {
    drop_last_of_search(editing, shown);
  } else if (code == 0x17 || code == 0x19) {  // Ctrl-W, Ctrl-Y
    add_from_match(editing, code == 0x19, shown);
  } else if (code == key_esc || code == '\n') {  // readline's isearch-terminators
    end_search(editing, false);
    // ESC with a key after it: Alt's key, which then does what it does.
    if (code == key_esc && editing.key_follows) {
      editing.keys[0] = key_esc;
      editing.keys_size = 1;
    }
  } else if (code == key_other && key.bytes[0] != key_esc) {
    unsigned char gbk[sizeof key.bytes];
    add_to_search(editing, gbk, platform::typed_to_gbk(key.bytes, key.size, gbk), shown);
  } else if (code >= ' ' && code < 0x7F) {
    const unsigned char byte = static_cast<unsigned char>(code);
    add_to_search(editing, &byte, 1, shown);
  } else {
    end_search(editing, false);
    return false;
  }
  return true;
}

void end_search_text(Editing& editing, bool search, Text& shown) {
  Search& s = editing.search;
  LineEditor& e = editing.editor;
  s.reading_text = false;
  end_message(e);
  forget(e.undo, e.owner);
  e.owner = s.saved_owner;
  if (search && e.length == 0 && s.last_size > 0) {
    std::memcpy(e.line, s.last, s.last_size);
    e.length = s.last_size;
  }
  if (!search) return show_line_back(e, s.from_earlier, s.from_cursor);
  if (e.length == 0) {
    ring_bell(e, shown);
    return show_line_back(e, s.from_earlier, 0);
  }
  s.size = e.length < sizeof s.text ? e.length : sizeof s.text;
  std::memcpy(s.text, e.line, s.size);
  std::memcpy(s.last, s.text, s.size);
  s.last_size = s.size;
  s.backwards = s.reading_backwards;
  const int kept = history_of(e).count;
  for (int line = s.from_earlier + (s.backwards ? 1 : -1); line >= 0 && line <= kept;
       line += s.backwards ? 1 : -1) {
    std::size_t length, at;
    const unsigned char* text = text_back(e, line, length);
    if (find_in(text, length, s.text, s.size, 0, false, at)) return show_line_back(e, line, 0);
  }
  ring_bell(e, shown);  // as readline leaves it then: the line as it was, the cursor at its start
  show_line_back(e, s.from_earlier, 0);
}

}  // namespace console
