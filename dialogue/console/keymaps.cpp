/*
 * Keeps the key bindings in one flat table shared by the keymaps, and turns the escapes of an init
 * file into the bytes they stand for. bind and bind_macro both go through place_for, which reuses
 * a sequence's entry or appends one, so a sequence has one entry per keymap. look_up then tells
 * whether the keys so far are bound, begin a longer binding, or are neither. bind_defaults resets
 * the table, so it must run before any user bindings are added. Macro texts share one store, to
 * which entries point by offset and size.
 */
#include "dialogue/console/keymaps.h"

#include <cstring>

#include "encoding/characters.h"

namespace console {
namespace {

using encoding::characters::in_range;

// Written as text and parsed by parse_keys like a user's binding, so the table can be compared
// with an inputrc line by line.
struct Default {
  const char* keys;  // as an inputrc writes them
  Command command;
};

// readline's emacs bindings (bash's bind -p less the shell's own and the history's expansion),
// and the keys terminals send for the arrows, Home, End, Insert, Delete, Page Up and Page Down
// (xterm's, the Linux console's, rxvt's), which readline binds from the terminal's description;
// Alt-Left and Alt-Right, as Debian's /etc/inputrc binds rxvt's form of them, bound here too.
constexpr Default emacs_defaults[] = {
    {"\\C-@", Command::set_mark},
    {"\\C-a", Command::beginning_of_line},
    {"\\C-b", Command::backward_char},
    {"\\C-d", Command::delete_char},
    {"\\C-e", Command::end_of_line},
    {"\\C-f", Command::forward_char},
    {"\\C-g", Command::abort},
    {"\\C-h", Command::backward_delete_char},
    {"\\C-i", Command::complete},
    {"\\C-j", Command::accept_line},
    {"\\C-k", Command::kill_line},
    {"\\C-l", Command::clear_screen},
    {"\\C-m", Command::accept_line},
    {"\\C-n", Command::next_history},
    {"\\C-p", Command::previous_history},
    {"\\C-q", Command::quoted_insert},
    {"\\C-r", Command::reverse_search_history},
    {"\\C-s", Command::forward_search_history},
    {"\\C-t", Command::transpose_chars},
    {"\\C-u", Command::unix_line_discard},
    {"\\C-v", Command::quoted_insert},
    {"\\C-w", Command::unix_word_rubout},
    {"\\C-y", Command::yank},
    {"\\C-]", Command::character_search},
    {"\\C-_", Command::undo},
    {"\\C-?", Command::backward_delete_char},
    {"\\C-x\\C-g", Command::abort},
    {"\\C-x\\C-u", Command::undo},
    {"\\C-x\\C-x", Command::exchange_point_and_mark},
    {"\\C-x\\C-r", Command::re_read_init_file},
    {"\\C-x\\C-?", Command::backward_kill_line},
    {"\\C-x(", Command::start_kbd_macro},
    {"\\C-x)", Command::end_kbd_macro},
    {"\\C-xe", Command::call_last_kbd_macro},
    {"\\e\\C-g", Command::abort},
    {"\\e\\C-h", Command::backward_kill_word},
    {"\\e\\C-i", Command::tab_insert},
    {"\\e\\C-l", Command::clear_display},
    {"\\e\\C-r", Command::revert_line},
    {"\\e\\C-y", Command::yank_nth_arg},
    {"\\e\\C-]", Command::character_search_backward},
    {"\\e\\C-?", Command::backward_kill_word},
    {"\\e ", Command::set_mark},
    {"\\e#", Command::insert_comment},
    {"\\e*", Command::insert_completions},
    {"\\e-", Command::digit_argument},
    {"\\e.", Command::yank_last_arg},
    {"\\e0", Command::digit_argument},
    {"\\e1", Command::digit_argument},
    {"\\e2", Command::digit_argument},
    {"\\e3", Command::digit_argument},
    {"\\e4", Command::digit_argument},
    {"\\e5", Command::digit_argument},
    {"\\e6", Command::digit_argument},
    {"\\e7", Command::digit_argument},
    {"\\e8", Command::digit_argument},
    {"\\e9", Command::digit_argument},
    {"\\e<", Command::beginning_of_history},
    {"\\e=", Command::possible_completions},
    {"\\e>", Command::end_of_history},
    {"\\e?", Command::possible_completions},
    {"\\e\\\\", Command::delete_horizontal_space},
    {"\\e_", Command::yank_last_arg},
    {"\\eb", Command::backward_word},
    {"\\ec", Command::capitalize_word},
    {"\\ed", Command::kill_word},
    {"\\ef", Command::forward_word},
    {"\\el", Command::downcase_word},
    {"\\en", Command::non_incremental_forward_search_history},
    {"\\ep", Command::non_incremental_reverse_search_history},
    {"\\er", Command::revert_line},
    {"\\et", Command::transpose_words},
    {"\\eu", Command::upcase_word},
    {"\\ey", Command::yank_pop},
    // The keys terminals send.
    {"\\e[A", Command::previous_history},
    {"\\e[B", Command::next_history},
    {"\\e[C", Command::forward_char},
    {"\\e[D", Command::backward_char},
    {"\\eOA", Command::previous_history},
    {"\\eOB", Command::next_history},
    {"\\eOC", Command::forward_char},
    {"\\eOD", Command::backward_char},
    {"\\e[H", Command::beginning_of_line},
    {"\\e[F", Command::end_of_line},
    {"\\eOH", Command::beginning_of_line},
    {"\\eOF", Command::end_of_line},
    {"\\e[1~", Command::beginning_of_line},
    {"\\e[4~", Command::end_of_line},
    {"\\e[7~", Command::beginning_of_line},
    {"\\e[8~", Command::end_of_line},
    {"\\e[2~", Command::overwrite_mode},
    {"\\e[3~", Command::delete_char},
    {"\\e[5~", Command::history_search_backward},
    {"\\e[6~", Command::history_search_forward},
    {"\\e[3;5~", Command::kill_word},
    {"\\e[1;5C", Command::forward_word},
    {"\\e[1;5D", Command::backward_word},
    {"\\e[5C", Command::forward_word},
    {"\\e[5D", Command::backward_word},
    {"\\e[1;3C", Command::forward_word},
    {"\\e[1;3D", Command::backward_word},
    {"\\eOc", Command::forward_word},
    {"\\eOd", Command::backward_word},
    {"\\e\\e[C", Command::forward_word},
    {"\\e\\e[D", Command::backward_word},
    {"\\e[200~", Command::bracketed_paste_begin},
};

int index_of(Keymap keymap) { return static_cast<int>(keymap); }

// One bit for each byte value: 0x1B is 27, so byte 3, bit 3. A bit is set when a binding is made
// and stays until bind_defaults clears them all; look_up must test the same bit.
void note_first_byte(Keymaps& keymaps, Keymap keymap, unsigned char b) {
  keymaps.first_bytes[index_of(keymap)][b / 8] |= static_cast<std::uint8_t>(1 << b % 8);
}

// Compares by length and bytes, not as a C string, because Ctrl-@ is a zero byte.
Binding* binding_of(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size) {
  for (int i = 0; i < keymaps.count; ++i) {
    Binding& b = keymaps.bindings[i];
    if (b.keymap == keymap && b.size == size && std::memcmp(b.keys, keys, size) == 0) return &b;
  }
  return nullptr;
}

// The binding of the sequence, made where there is none; nullptr where the table is full.
Binding* place_for(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size) {
  if (size == 0 || size > binding_keys) return nullptr;
  // Reusing the entry is what lets a user's binding replace a default, and it works even when the
  // table is full.
  if (Binding* b = binding_of(keymaps, keymap, keys, size)) return b;
  if (keymaps.count == bindings_kept) return nullptr;
  Binding& b = keymaps.bindings[keymaps.count++];
  // The entry may still hold an old binding, since bind_defaults only sets the count to 0.
  b = Binding{};
  std::memcpy(b.keys, keys, size);
  b.size = static_cast<std::uint8_t>(size);
  b.keymap = keymap;
  // Without the first byte's bit, look_up would turn the sequence away before it searched the
  // table.
  note_first_byte(keymaps, keymap, keys[0]);
  return &b;
}

// Returns -1 for any other character, which ends the digits of a \x escape.
int hex_digit(char c) {
  if (in_range(c, '0', '9')) return c - '0';
  if (in_range(c, 'a', 'f')) return c - 'a' + 10;
  if (in_range(c, 'A', 'F')) return c - 'A' + 10;
  return -1;
}

// One escape of readline's after its backslash, at `text[at]`; its byte, and `at` after it.
unsigned char escaped(std::string_view text, std::size_t& at) {
  // The caller must have checked that a character follows the backslash; nothing here tests it.
  const char c = text[at++];
  switch (c) {
    case 'a': return 0x07;
    case 'b': return 0x08;
    case 'd': return 0x7F;
    case 'e': return 0x1B;
    case 'f': return 0x0C;
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return 0x0B;
    case 'x': {
      int value = 0, digits = 0;
      // Takes at most two digits: `\x1b` gives 1 * 16 + 11 = 27. The bounds test comes before the
      // read, and with no digit at all the escape is the letter x.
      for (int d; digits < 2 && at < text.size() && (d = hex_digit(text[at])) >= 0;
           ++digits, ++at) {
        value = value * 16 + d;
      }
      return digits > 0 ? static_cast<unsigned char>(value) : 'x';
    }
    default: break;
  }
  // Octal, at most three digits with the first already read: `\033` goes 0, 3, 27. A value over
  // 255 keeps its low eight bits, so `\777`, 511, becomes 255.
  if (in_range(c, '0', '7')) {
    int value = c - '0';
    for (int digits = 1; digits < 3 && at < text.size() && in_range(text[at], '0', '7'); ++digits) {
      value = value * 8 + (text[at++] - '0');
    }
    return static_cast<unsigned char>(value);
  }
  return static_cast<unsigned char>(c);  // \\, \", \' and any other: the character itself
}

// Ctrl-A is 0x41 & 0x1F = 1 and Ctrl-@ is 0. The question mark stands for DEL by custom, which the
// mask would not give: 0x3F & 0x1F is 0x1F.
unsigned char control(unsigned char c) {
  if (c == '?') return 0x7F;
  if (in_range(c, 'a', 'z')) c = static_cast<unsigned char>(c - 'a' + 'A');
  return static_cast<unsigned char>(c & 0x1F);
}

}  // namespace

// Drops all bindings and macro texts, the user's included, in every keymap, then fills the emacs
// one. Pointers got from look_up before this no longer mean the same binding.
void bind_defaults(Keymaps& keymaps) {
  keymaps.count = 0;
  keymaps.macros_size = 0;
  std::memset(keymaps.first_bytes, 0, sizeof keymaps.first_bytes);
  for (const Default& d : emacs_defaults) {
    unsigned char keys[binding_keys];
    std::size_t size;
    if (parse_keys(d.keys, keys, size)) bind(keymaps, Keymap::emacs, keys, size, d.command);
  }
  // Alt with a capital is Alt with its small letter, and so after Ctrl-X.
  for (unsigned char letter = 'A'; letter <= 'Z'; ++letter) {
    // These are whole two-byte sequences: Alt-B is 0x1B 0x42 and Ctrl-X B is 0x18 0x42. They are
    // bound to a command of their own, not to a copy of the small letter's, so a later change to
    // the small letter needs no second binding.
    const unsigned char meta[2] = {0x1B, letter}, control_x[2] = {0x18, letter};
    bind(keymaps, Keymap::emacs, meta, 2, Command::do_lowercase_version);
    bind(keymaps, Keymap::emacs, control_x, 2, Command::do_lowercase_version);
  }
}

bool bind(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
          Command command, bool by_user) {
  Binding* b = place_for(keymaps, keymap, keys, size);
  if (b == nullptr) return false;
  b->command = command;
  // Must be cleared, as a reused entry may have held a macro.
  b->macro = false;
  b->by_user = by_user;
  return true;
}

bool bind_macro(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
                const char* text, std::size_t text_size, bool by_user) {
  // Tested before place_for, so that a full store doesn't leave a new entry with no macro in it.
  // The subtraction can't wrap, because macros_size grows only by sizes that passed this test.
  if (text_size > sizeof keymaps.macros - keymaps.macros_size) return false;
  Binding* b = place_for(keymaps, keymap, keys, size);
  if (b == nullptr) return false;
  std::memcpy(keymaps.macros + keymaps.macros_size, text, text_size);
  b->macro = true;
  b->by_user = by_user;
  // An offset into the shared store. Text is only appended: when a macro is bound again, its old
  // bytes stay until bind_defaults empties the store.
  b->macro_at = static_cast<std::uint16_t>(keymaps.macros_size);
  b->macro_size = static_cast<std::uint16_t>(text_size);
  keymaps.macros_size += text_size;
  return true;
}

Match look_up(const Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
              const Binding*& found) {
  const std::uint8_t* first = keymaps.first_bytes[index_of(keymap)];
  // Turns away a key that begins no binding, as most typed letters are, without going through the
  // table. The size is tested first because keys[0] is read next.
  if (size == 0 || (first[keys[0] / 8] >> keys[0] % 8 & 1) == 0) return Match::none;
  bool begun = false;
  for (int i = 0; i < keymaps.count; ++i) {
    const Binding& b = keymaps.bindings[i];
    // The size test also keeps memcmp within the entry's bytes when more keys are given than it
    // holds.
    if (b.keymap != keymap || b.size < size || std::memcmp(b.keys, keys, size) != 0) continue;
    if (b.size == size) {
      // Set only on a full match; in the other cases the caller's pointer is left as it was. It
      // points into the table itself.
      found = &b;
      return Match::bound;
    }
    // Only noted, since an exact match may stand further on in the table. With the defaults,
    // Ctrl-X alone ends as begun, because Ctrl-X Ctrl-U and others start with it.
    begun = true;
  }
  return begun ? Match::begun : Match::none;
}

bool parse_keys(std::string_view text, unsigned char (&keys)[binding_keys], std::size_t& size,
                bool meta_as_escape) {
  // Each turn of the loop reads one key, which may become two bytes. On failure the keys and size
  // may be partly filled, so the caller must go by the result.
  size = 0;
  for (std::size_t at = 0; at < text.size();) {
    bool meta = false, ctrl = false;
    // \C- and \M- in either order, before one character or escape.
    for (bool more = true; more && at + 2 < text.size() && text[at] == '\\';) {
      more = false;
      if (text[at + 1] == 'C' && text[at + 2] == '-') {
        ctrl = more = true;
        at += 3;
      } else if (text[at + 1] == 'M' && text[at + 2] == '-') {
        meta = more = true;
        at += 3;
      }
    }
    // A prefix with no character after it, as in `\C-`, is refused.
    if (at == text.size()) return false;
    unsigned char c = static_cast<unsigned char>(text[at++]);
    // A lone backslash at the very end is taken as itself.
    if (c == '\\' && at < text.size()) c = escaped(text, at);
    // Control comes before the 0x80 bit, which its mask would clear. So `\M-\C-x` is 0x1B 0x18
    // with Meta as escape and 0x98 without.
    if (ctrl) c = control(c);
    if (meta && !meta_as_escape) c = static_cast<unsigned char>(c | 0x80);
    // From here on, meta means that an ESC byte goes in front.
    meta = meta && meta_as_escape;
    // Counts the ESC and its key together, so a sequence never ends between them or runs past the
    // array.
    if (size + (meta ? 2 : 1) > binding_keys) return false;
    if (meta) keys[size++] = 0x1B;
    keys[size++] = c;
  }
  // An empty text is no key sequence, and place_for would refuse it too.
  return size > 0;
}

// Returns the size and writes no terminator, since an escape such as `\0` can put a zero byte
// inside the macro.
std::size_t parse_macro(std::string_view quoted, char* text) {
  std::size_t size = 0;
  for (std::size_t at = 0; at < quoted.size();) {
    unsigned char c = static_cast<unsigned char>(quoted[at++]);
    if (c == '\\' && at < quoted.size()) c = escaped(quoted, at);
    text[size++] = static_cast<char>(c);
  }
  return size;
}

}  // namespace console
