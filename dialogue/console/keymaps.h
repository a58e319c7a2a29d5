#pragma once
// Which keys run which commands, as readline binds them: a key sequence (the bytes of one or
// more key presses: "\C-a", "\eb", "\C-x\C-u", "\e[1;5D") bound to a command or to a macro, the
// text that pressing it types. readline's emacs bindings are there from the start, and the
// user's inputrc may change any (inputrc.h). Fixed tables: at most `bindings_kept` bindings of at
// most `binding_keys` bytes each, and `macro_text` bytes of macros.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/console/commands.h"

namespace console {

inline constexpr int bindings_kept = 512;
inline constexpr std::size_t binding_keys = 16;
inline constexpr std::size_t macro_text = 4096;

// readline's keymaps: emacs (its standard, meta and Ctrl-X maps in one, by the whole sequence),
// vi's insertion mode and vi's command mode.
enum class Keymap : std::uint8_t { emacs, vi_insert, vi_command, count };

struct Binding {
  unsigned char keys[binding_keys];
  std::uint8_t size;
  Keymap keymap;
  Command command;         // what it runs, where it is no macro
  std::uint16_t macro_at;  // the text a macro types, in Keymaps::macros
  std::uint16_t macro_size;
  bool macro;
  bool by_user;  // the user's inputrc bound it: it comes before the terminal's own keys
};

struct Keymaps {
  Binding bindings[bindings_kept];
  int count;
  char macros[macro_text];
  std::size_t macros_size;
  // The first bytes of the sequences bound in each keymap: a key that begins none of them is
  // typed (or does nothing) without a look at the bindings.
  std::uint8_t first_bytes[static_cast<int>(Keymap::count)][32];
};

// readline's bindings, as they stand before any inputrc.
void bind_defaults(Keymaps& keymaps);
// Binds the sequence, in place of what it was bound to; false where the tables are full.
bool bind(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
          Command command, bool by_user = false);
bool bind_macro(Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
                const char* text, std::size_t text_size, bool by_user = false);

// What the keys pressed so far come to: bound (the binding in `found`), the start of a longer
// bound sequence, or nothing bound.
enum class Match : std::uint8_t { none, begun, bound };
Match look_up(const Keymaps& keymaps, Keymap keymap, const unsigned char* keys, std::size_t size,
              const Binding*& found);

// A key sequence as readline's inputrc writes it, between its quotes: \C-x, \M-x, \e, \\, \",
// \', \a \b \d \f \n \r \t \v, \nnn in octal, \xHH; its bytes in `keys`, false where it is
// longer than a binding takes or empty. \M-x is ESC and x where readline converts Meta to ESC
// (convert-meta: on by default where the locale is not UTF-8), else x with its eighth bit, as
// readline binds it then (a key no UTF-8 terminal sends alone).
bool parse_keys(std::string_view text, unsigned char (&keys)[binding_keys], std::size_t& size,
                bool meta_as_escape = true);
// The same escapes in a macro's text, into `text` (never longer); its size.
std::size_t parse_macro(std::string_view quoted, char* text);

}  // namespace console
