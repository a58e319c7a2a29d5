#include "dialogue/console.h"

#include <cstring>

#include "dialogue/line_editor.h"
#include "dialogue/platform.h"

namespace console {
namespace {

platform::Streams streams;
bool in_key_mode = false;

constexpr int escape_wait_ms = 50;  // the rest of an escape sequence comes sooner than this

bool in_range(int b, int low, int high) { return b >= low && b <= high; }
bool is_blank(int b) { return b == ' ' || in_range(b, '\t', '\r'); }

// ---- output

char out[platform::write_size];
std::size_t out_len = 0;

// What the output's last row holds so far: the prompt a line is edited after.
char row[prompt_capacity];
std::size_t row_len = 0;

void remember_row(const char* bytes, std::size_t size) {
  for (std::size_t at = size; at > 0; --at) {
    if (bytes[at - 1] != '\n') continue;
    bytes += at;
    size -= at;
    row_len = 0;
    break;
  }
  if (size > sizeof row) {
    bytes += size - sizeof row;
    size = sizeof row;
  }
  if (row_len + size > sizeof row) {  // the row keeps its end
    const std::size_t dropped = row_len + size - sizeof row;
    std::memmove(row, row + dropped, row_len - dropped);
    row_len -= dropped;
  }
  std::memcpy(row + row_len, bytes, size);
  row_len += size;
}

void flush() {
  if (out_len == 0) return;
  if (streams.line_editing) remember_row(out, out_len);
  platform::write(out, out_len);
  out_len = 0;
}

// Kept out of line so that put(), on the path of every byte shown, stays small enough to be
// inlined into each print.
[[gnu::noinline]] void put_in_parts(const char* bytes, std::size_t size) {
  while (size > 0) {
    if (out_len == sizeof out) flush();
    const std::size_t part = size < sizeof out - out_len ? size : sizeof out - out_len;
    std::memcpy(out + out_len, bytes, part);
    out_len += part;
    bytes += part;
    size -= part;
  }
}

// Every byte the program shows passes here; the output is written when the buffer is full and
// before the program waits.
inline void put(const char* bytes, std::size_t size) {
  if (size > sizeof out - out_len) return put_in_parts(bytes, size);
  std::memcpy(out + out_len, bytes, size);
  out_len += size;
}

// ---- input

unsigned char in[4096];  // bytes read from standard input and not yet taken
std::size_t in_pos = 0;
std::size_t in_len = 0;
bool in_end = false;

std::size_t edit_line();

// Reads more input into the empty input buffer; false at the end of input.
bool fill() {
  if (in_end) return false;
  if (streams.input_terminal || !platform::input_waiting(0)) flush();
  in_pos = in_len = 0;
  if (streams.line_editing && !in_key_mode) {
    in_len = edit_line();  // which read the keys through `in`
    in_pos = 0;
  } else {
    // A key read takes one byte at a time, so that keys typed ahead stay queued.
    in_len = platform::read(in, in_key_mode ? 1 : sizeof in);
  }
  in_end = in_len == 0;
  return !in_end;
}

// The bytes of the key press being read, for the line editor.
unsigned char pressed[16];
std::size_t pressed_len = 0;

int next_byte() {
  if (in_pos == in_len && !fill()) return -1;
  return in[in_pos++];
}

// Takes the byte a key read has peeked at, as part of the key press.
void take() {
  if (pressed_len < sizeof pressed) pressed[pressed_len++] = in[in_pos];
  ++in_pos;
}

// The next byte if it comes within `wait_ms`, without taking it; -1 if none.
int peek_byte(int wait_ms) {
  if (in_pos == in_len && (in_end || !platform::input_waiting(wait_ms) || !fill())) return -1;
  return in[in_pos];
}

// The pending line: what prompts have not yet taken of the line they began, as far as it is
// read. A longer line is read into it as it is taken.
unsigned char line[4096];
std::size_t line_pos = 0;
std::size_t line_len = 0;
bool line_ended = true;  // its line break, or the end of input, has been read
bool dropping = false;   // the rest of a word that was cut is still to be dropped

// Makes room: what is taken goes, what is left moves to the front.
void drop_taken() {
  std::memmove(line, line + line_pos, line_len - line_pos);
  line_len -= line_pos;
  line_pos = 0;
}

// Reads more of the line, until its end or until `line` is full.
void read_more_of_line() {
  while (!line_ended && line_len < sizeof line) {
    if (in_pos == in_len && !fill()) {
      line_ended = true;
      break;
    }
    while (dropping && in_pos < in_len) {
      if (is_blank(in[in_pos])) {
        dropping = false;
      } else {
        ++in_pos;
      }
    }
    if (dropping) continue;
    const unsigned char* from = in + in_pos;
    std::size_t size = in_len - in_pos;
    if (size > sizeof line - line_len) size = sizeof line - line_len;
    if (const void* end = std::memchr(from, '\n', size)) {
      size = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - from) + 1;
      line_ended = true;
    }
    std::memcpy(line + line_len, from, size);
    line_len += size;
    in_pos += size;
  }
}

// Begins the next line; false at the end of input.
bool next_line() {
  line_pos = line_len = 0;
  line_ended = false;
  read_more_of_line();
  return line_len > 0;
}

// The next word of the pending line, or of the lines after it. A word that fills all of `line`
// is given as far as it goes there (`whole` false), and the rest of it is dropped.
bool next_word(const unsigned char*& word, std::size_t& length, bool& whole) {
  for (;;) {
    while (line_pos < line_len && is_blank(line[line_pos])) ++line_pos;
    if (line_pos == line_len) {
      if (line_ended) {
        if (!next_line()) return false;
      } else {
        line_pos = line_len = 0;
        read_more_of_line();
      }
      continue;
    }
    std::size_t end = line_pos;
    while (end < line_len && !is_blank(line[end])) ++end;
    if (end == line_len && !line_ended) {
      if (line_pos > 0) {  // the word goes on beyond what is read: make room, read on
        drop_taken();
        read_more_of_line();
        continue;
      }
      dropping = true;
    }
    word = line + line_pos;
    length = end - line_pos;
    whole = !dropping;
    line_pos = end;
    return true;
  }
}

// A key read takes what follows the pending line, so the rest of that line is read first. It
// stays for the next prompt as far as `line` holds it once runs of blanks are made one; from a
// word that does not fit on, the line is dropped.
void hold_rest_of_line() {
  if (line_ended) return;
  drop_taken();
  for (int b; !line_ended;) {
    if ((b = next_byte()) < 0 || b == '\n') {
      line_ended = true;
    } else if (dropping && !is_blank(b)) {
      continue;
    } else if (line_len == sizeof line) {
      if (!is_blank(b)) {
        while (line_len > 0 && !is_blank(line[line_len - 1])) --line_len;
      }
      while ((b = next_byte()) >= 0 && b != '\n') {
      }
      line_ended = true;
    } else if (!(is_blank(b) && line_len > 0 && is_blank(line[line_len - 1]))) {
      line[line_len++] = static_cast<unsigned char>(b);
    }
    dropping = dropping && !is_blank(b);
  }
  dropping = false;
}

// After an ESC: true if an escape sequence follows (and is taken), false for a lone ESC.
bool take_escape_sequence() {
  int b = peek_byte(escape_wait_ms);
  if (b < 0) return false;
  take();
  if (b == '[') {  // CSI: parameter and intermediate bytes, then a final byte
    while (in_range(b = peek_byte(escape_wait_ms), 0x20, 0x3F)) take();
    if (in_range(b, 0x40, 0x7E)) take();
  } else if (b == 'O') {  // SS3: one final byte
    if (in_range(peek_byte(escape_wait_ms), 0x40, 0x7E)) take();
  }
  return true;
}

bool is_trail(int b, bool utf8) {
  return utf8 ? in_range(b, 0x80, 0xBF) : in_range(b, 0x40, 0xFE) && b != 0x7F;
}

// The rest of a character arrives with its first byte: take what is there, wait for nothing.
// On a GBK terminal a character may be one of GB18030's four bytes: lead, digit, lead, digit.
void take_rest_of_character(int first) {
  const bool utf8 = streams.utf8_keys;
  if (!utf8 && in_range(peek_byte(0), '0', '9')) {
    take();
    if (in_range(peek_byte(0), 0x81, 0xFE)) take();
    if (in_range(peek_byte(0), '0', '9')) take();
    return;
  }
  for (int n = trail_bytes(static_cast<unsigned char>(first), utf8); n > 0; --n) {
    if (!is_trail(peek_byte(0), utf8)) break;
    take();
  }
}

int read_terminal_key() {
  const int first = next_byte();
  if (first < 0) return key_end;
  pressed[0] = static_cast<unsigned char>(first);
  pressed_len = 1;
  if (first == key_esc) return take_escape_sequence() ? key_other : key_esc;
  if (first < 0x80) return first;
  if (trail_bytes(static_cast<unsigned char>(first), streams.utf8_keys) > 0) {
    take_rest_of_character(first);
  }
  return key_other;
}

// ---- the line editor, where the terminal stays in key mode

Kind kind = Kind::number;  // of the prompt that asks for the next line
LineEditor editor;

void show(Text& shown) {
  print(shown);
  shown.size = 0;
}

// Before the editor waits: what it shows is on the screen.
void show_now(Text& shown) {
  show(shown);
  flush();
}

// The editing key that an escape sequence stands for; false for one that edits nothing.
bool escape_edit(Edit& what) {
  if (pressed_len < 3) return false;
  const unsigned char final = pressed[pressed_len - 1];
  if (pressed[1] == 'O' || (pressed[1] == '[' && in_range(final, 'A', 'Z'))) {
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
  if (pressed[1] != '[' || final != '~') return false;
  int number = 0;  // ESC [ number ~, or with modifiers ESC [ number ; modifiers ~
  for (std::size_t i = 2; i < pressed_len && in_range(pressed[i], '0', '9'); ++i) {
    if (number < 1000) number = number * 10 + (pressed[i] - '0');  // none that long means much
  }
  switch (number) {
    case 1:
    case 7: what = Edit::home; return true;
    case 4:
    case 8: what = Edit::end; return true;
    case 3: what = Edit::remove; return true;
    default: return false;
  }
}

// What one key press does to the line being edited: false once the line is done (Enter, or
// the end-of-file key, which gives what is typed without a line break).
bool feed(int key, Text& shown, bool& line_break) {
  const platform::EditingKeys& keys = streams.editing_keys;
  if (key == '\n' || key == '\r') {
    line_break = true;
    return false;
  }
  if (key == keys.end) return false;
  if (key == keys.erase || key == 0x7F || key == 0x08) {
    edit(editor, Edit::erase, shown);
  } else if (key == keys.kill) {
    edit(editor, Edit::kill, shown);
  } else if (key == keys.word_erase) {
    edit(editor, Edit::erase_word, shown);
  } else if (key == 0x01) {
    edit(editor, Edit::home, shown);
  } else if (key == 0x05) {
    edit(editor, Edit::end, shown);
  } else if (key == '\t' || (key >= ' ' && key < 0x7F)) {
    const unsigned char byte = static_cast<unsigned char>(key);
    edit(editor, Edit::insert, shown, &byte, 1);
  } else if (key == key_other && pressed[0] == key_esc) {
    Edit what;
    if (escape_edit(what)) edit(editor, what, shown);
  } else if (key == key_other) {
    unsigned char gbk[sizeof pressed];
    const std::size_t size = platform::typed_to_gbk(pressed, pressed_len, gbk);
    edit(editor, Edit::insert, shown, gbk, size);
  }
  return true;  // every other key does nothing
}

// Reads one line through the editor: its GBK bytes and line break, as the terminal's line mode
// would have given them; 0 at the end of input.
std::size_t edit_line() {
  flush();
  edit_start(editor, row, row_len, platform::columns(), kind);
  in_key_mode = true;
  Text shown;
  bool line_break = false;
  for (bool going = true; going;) {
    if (in_pos == in_len && !platform::input_waiting(0)) {
      editor.columns = platform::columns();
      show_pending(editor, shown);
      show_now(shown);
      while (!platform::input_waiting(-1)) {
        if (!platform::take_continued()) continue;
        show_again(editor, shown);
        show_now(shown);
      }
    }
    const int key = read_terminal_key();
    going = key != key_end && feed(key, shown, line_break);
    show(shown);
  }
  in_key_mode = false;
  if (line_break) edit_finish(editor, shown);
  show(shown);
  // Every key read went through `in` and was taken: the line takes its place.
  std::memcpy(in, editor.line, editor.length);
  if (line_break) in[editor.length] = '\n';
  return editor.length + line_break;
}

}  // namespace

void start() {
  streams = platform::start();
  set_text_for_terminal(streams.output_terminal);
  in_key_mode = false;
  out_len = 0;
  in_pos = in_len = 0;
  in_end = false;
  line_pos = line_len = 0;
  line_ended = true;
  dropping = false;
  row_len = 0;
}

void finish() {
  flush();
  platform::finish();
}

void print(const char* literal) { put(literal, std::strlen(literal)); }

void print(std::string_view literal) { put(literal.data(), literal.size()); }

void print_line(const char* literal) {
  print(literal);
  put("\n", 1);
}

void print(const Text& text) { put(text.bytes, text.size); }

void print_number(std::int64_t value, int width) {
  Text text;
  append_number(text, value, width);
  print(text);
}

void write_stdout(std::string_view text) { platform::write(text.data(), text.size()); }

void write_stderr(std::string_view text) { platform::write_stderr(text.data(), text.size()); }

int read_key() {
  hold_rest_of_line();
  if (!streams.input_terminal) {
    const int b = next_byte();
    return b < 0 ? key_end : b;
  }
  flush();
  // If the terminal refuses key mode, the key is read as the terminal stands.
  in_key_mode = platform::enter_key_mode();
  const int key = read_terminal_key();
  if (in_key_mode) platform::leave_key_mode();
  in_key_mode = false;
  return key;
}

Item read_number(std::int32_t& value, Kind of) {
  kind = of;
  const unsigned char* word;
  std::size_t length;
  bool whole;
  if (!next_word(word, length, whole)) return Item::end;
  return whole && parse_number(word, length, value) ? Item::taken : Item::not_a_number;
}

bool read_word(char* word, std::size_t bound, Kind of) {
  kind = of;
  const unsigned char* found;
  std::size_t length;
  bool whole;
  if (!next_word(found, length, whole)) return false;
  const std::size_t kept = gbk_cut(found, length, bound);
  std::memcpy(word, found, kept);
  word[kept] = '\0';
  return true;
}

bool parse_number(const unsigned char* word, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  const bool negative = length > 0 && word[0] == '-';
  if (length > 0 && (word[0] == '+' || word[0] == '-')) i = 1;
  if (i == length) return false;
  std::int64_t magnitude = 0;
  for (; i < length; ++i) {
    if (!in_range(word[i], '0', '9')) return false;
    magnitude = magnitude * 10 + (word[i] - '0');
    if (magnitude > std::int64_t{1} << 31) return false;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value >= std::int64_t{1} << 31) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

std::size_t gbk_cut(const unsigned char* word, std::size_t length, std::size_t bound) {
  std::size_t cut = 0;
  while (cut < length) {
    const std::size_t size = in_range(word[cut], 0x81, 0xFE) && cut + 1 < length ? 2 : 1;
    if (cut + size > bound) break;
    cut += size;
  }
  return cut;
}

int trail_bytes(unsigned char lead, bool utf8) {
  if (!utf8) return in_range(lead, 0x81, 0xFE) ? 1 : 0;
  if (in_range(lead, 0xC2, 0xDF)) return 1;
  if (in_range(lead, 0xE0, 0xEF)) return 2;
  return in_range(lead, 0xF0, 0xF4) ? 3 : 0;
}

}  // namespace console
