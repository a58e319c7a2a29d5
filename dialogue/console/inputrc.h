#pragma once
// The user's readline init file, as readline reads it: INPUTRC where it is set, else
// ~/.inputrc, else /etc/inputrc. What applies to one line is taken: readline's variables that
// do (`set editing-mode emacs`, `set bell-style none`, `set enable-bracketed-paste off`, ...),
// key bindings to readline's command names or to macros (`"\C-b": backward-word`,
// `Control-u: universal-argument`, `"\ep": "text"`, `set keymap`), `$if mode=` / `term=` /
// `version` / the application's name (dinggou) with `$else` and `$endif`, and `$include`. Every
// other line is passed over, as readline passes it over; nothing is ever said about it.
//
// Bounded whatever the files are: only regular files are read (a FIFO, a folder, a device
// never), `init_text` bytes of them in all, the rest of a larger one passed over; `$include`
// `includes_deep` files deep at most (a loop ends there); `$if` `conditionals_deep` deep; the
// bindings as many as keymaps.h keeps.

#include <cstddef>
#include <string_view>

namespace console {

struct Editing;

inline constexpr std::size_t init_text = 65536;
inline constexpr int includes_deep = 8;
inline constexpr int conditionals_deep = 32;

// Reads the init file readline would read into the editor's bindings and settings.
void read_inputrc(Editing& editing);
// The same, from `text`, as a file `depth` includes deep.
void apply_inputrc(Editing& editing, std::string_view text, int depth = 0);
// readline's re-read-init-file: the bindings and settings as they were before any, then the
// file read again.
void read_inputrc_again(Editing& editing);

}  // namespace console
