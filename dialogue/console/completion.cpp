#include "dialogue/console/completion.h"

#include <cstring>

#include "dialogue/console/editing.h"
#include "encoding/characters.h"

namespace console {
namespace {

constexpr int most_words = 64;

struct Matches {
  std::string_view words[most_words];
  int count = 0;
  std::size_t common = 0;  // the bytes all of them share from their start
};

// Where the word before the cursor begins: after the last blank before it (a GBK trail byte is
// never a blank).
std::size_t word_before(const LineEditor& e) {
  std::size_t start = e.cursor;
  while (start > 0 && e.line[start - 1] != ' ' && e.line[start - 1] != '\t') --start;
  return start;
}

bool has_words(const Editing& editing, Kind kind) {
  std::string_view first;
  return !editing.settings.disable_completion && editing.completions != nullptr &&
         editing.completions(kind, 0, first);
}

// Whether `word` begins with `text`: byte for byte, or with completion-ignore-case, ASCII's
// letters in either case.
bool begins_with(const Editing& editing, std::string_view word, std::string_view text) {
  if (word.size() < text.size()) return false;
  if (!editing.settings.completion_ignore_case) return word.starts_with(text);
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(word[i]) != lower(text[i])) return false;
  }
  return true;
}

// The words of the prompt's kind that begin with `text`, sorted as readline lists them, each
// once; what they share.
void gather(const Editing& editing, Kind kind, std::string_view text, Matches& m) {
  std::string_view word;
  for (int i = 0; m.count < most_words && editing.completions(kind, i, word); ++i) {
    if (word.empty() || !begins_with(editing, word, text)) continue;
    int at = m.count++;
    for (; at > 0 && platform::compare_shown(word, m.words[at - 1]) < 0; --at) {
      m.words[at] = m.words[at - 1];
    }
    m.words[at] = word;
  }
  int kept = 0;
  for (int i = 0; i < m.count; ++i) {
    if (kept == 0 || m.words[i] != m.words[kept - 1]) m.words[kept++] = m.words[i];
  }
  m.count = kept;
  if (m.count == 0) return;
  const std::string_view first = m.words[0];
  std::size_t common = first.size();
  for (int i = 1; i < m.count; ++i) {
    std::size_t same = 0;
    while (same < common && same < m.words[i].size() && m.words[i][same] == first[same]) ++same;
    common = same;
  }
  // Within whole characters.
  m.common = encoding::characters::cut(reinterpret_cast<const unsigned char*>(first.data()),
                                       first.size(), common);
}

int columns_of(std::string_view word) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  int columns = 0;
  for (std::size_t i = 0, n; i < word.size(); i += n) {
    n = encoding::characters::size_at(bytes + i, word.size() - i);
    columns += n == 1 && (bytes[i] < 0x20 || bytes[i] == 0x7F)
                   ? 2
                   : encoding::characters::columns(bytes + i, n);
  }
  return columns;
}

void append_word(Text& text, std::string_view word) {
  for (const char c : word) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {  // as the line shows a control byte
      const char caret[3] = {'^', static_cast<char>(b ^ 0x40), '\0'};
      append(text, caret);
    } else if (text.size < sizeof text.bytes) {
      text.bytes[text.size++] = c;
    }
  }
}

// readline's list: in columns as wide as the widest and two blanks, as many as the row holds,
// filled down first, then across.
void list(Doing& d, const Matches& m) {
  int widest = 0;
  for (int i = 0; i < m.count; ++i) {
    const int columns = columns_of(m.words[i]);
    if (columns > widest) widest = columns;
  }
  const int width = widest + 2;
  int across = d.e.columns / width;
  if (across != 1 && across * width == d.e.columns) --across;
  if (across < 1) across = 1;
  const int rows = (m.count + across - 1) / across;
  Text text;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0, i = row; column < across && i < m.count; ++column, i += rows) {
      append_word(text, m.words[i]);
      if (column + 1 < across) {
        const int printed = columns_of(m.words[i]);
        for (int blank = printed; blank < (width > printed ? width : printed + 1); ++blank) {
          append(text, " ");
        }
      }
    }
    append(text, "\n");
  }
  show_below(d.e, text, d.shown);
}

// The word before the cursor replaced by `word`, as one change.
void replace_word(Doing& d, std::size_t start, std::string_view word) {
  begin_change(d.e.undo);
  delete_text(d.e, start, d.e.cursor, d.shown);
  insert_text(d.e, reinterpret_cast<const unsigned char*>(word.data()), word.size(), d.shown);
  end_change(d.e.undo);
}

}  // namespace

void complete(Doing& d) {
  Editing& editing = d.editing;
  if (!has_words(editing, d.e.kind)) {  // a tab, as readline's tab-insert
    editing.completion_changed = false;
    const unsigned char tab = '\t';
    for (int i = 0; i < d.count; ++i) insert_text(d.e, &tab, 1, d.shown);
    return;
  }
  const std::size_t start = word_before(d.e);
  const std::string_view text(reinterpret_cast<const char*>(d.e.line + start), d.e.cursor - start);
  Matches m;
  gather(editing, d.e.kind, text, m);
  const bool listed = editing.last == Command::complete && !editing.completion_changed;
  const bool list_at_once = editing.settings.show_all_if_ambiguous;  // and nothing rung
  editing.completion_changed = false;
  if (m.count == 0) return ring_bell(d.e, d.shown);
  if (listed && m.count > 1) return list(d, m);
  if (m.count == 1) {
    replace_word(d, start, m.words[0]);
    // And a blank after it, or past the one there.
    if (d.e.cursor < d.e.length && d.e.line[d.e.cursor] == ' ') {
      move_cursor(d.e, d.e.cursor + 1);
    } else {
      const unsigned char blank = ' ';
      insert_text(d.e, &blank, 1, d.shown);
    }
    editing.completion_changed = true;
    return;
  }
  if (m.common > text.size()) {
    replace_word(d, start, m.words[0].substr(0, m.common));
    editing.completion_changed = true;
    if (list_at_once) list(d, m);
    return;
  }
  if (list_at_once) return list(d, m);
  ring_bell(d.e, d.shown);
}

namespace {

// The words that begin as the word before the cursor does, and where that word starts; false,
// and the bell, where there is none.
bool words_before_cursor(Doing& d, Matches& m, std::size_t& start) {
  if (!has_words(d.editing, d.e.kind)) {
    ring_bell(d.e, d.shown);
    return false;
  }
  start = word_before(d.e);
  gather(d.editing, d.e.kind, {reinterpret_cast<const char*>(d.e.line + start), d.e.cursor - start},
         m);
  if (m.count == 0) ring_bell(d.e, d.shown);
  return m.count > 0;
}

}  // namespace

void possible_completions(Doing& d) {
  Matches m;
  std::size_t start;
  if (words_before_cursor(d, m, start)) list(d, m);
}

// Every word that begins so, in the word's place, each with a blank after it.
void insert_completions(Doing& d) {
  Matches m;
  std::size_t start;
  if (!words_before_cursor(d, m, start)) return;
  char all[line_capacity];
  std::size_t size = 0;
  for (int i = 0; i < m.count && size + m.words[i].size() + 1 <= sizeof all; ++i) {
    std::memcpy(all + size, m.words[i].data(), m.words[i].size());
    size += m.words[i].size();
    all[size++] = ' ';
  }
  replace_word(d, start, {all, size});
}

}  // namespace console
