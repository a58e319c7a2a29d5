#pragma once
// readline's commands, by readline's names: what a key bound to one does to the line (the key
// bindings are in keymaps.h). Each has one entry in one table (its name and the function that
// does it), and one call runs any of them, with the numeric argument and the key that asked.

#include <cstdint>
#include <string_view>

#include "dialogue/console/keys.h"
#include "dialogue/console/text.h"

namespace console {

struct Editing;
struct LineEditor;

// What a command runs with: the editor, readline's numeric argument (`explicit_count`: one was
// given), the key that asked, and the text that shows what it did.
struct Doing {
  Editing& editing;
  LineEditor& e;
  int count;
  bool explicit_count;
  const Key& key;
  Text& shown;
};

enum class Command : std::uint8_t {
  none,  // bound to nothing: the key does nothing
  // moving
  forward_char,
  backward_char,
  forward_word,
  backward_word,
  beginning_of_line,
  end_of_line,
  character_search,
  character_search_backward,
  set_mark,
  exchange_point_and_mark,
  // typing
  self_insert,
  quoted_insert,
  tab_insert,
  bracketed_paste_begin,
  overwrite_mode,
  insert_comment,
  // taking back, killing and yanking
  delete_char,
  backward_delete_char,
  forward_backward_delete_char,
  kill_line,
  backward_kill_line,
  unix_line_discard,
  kill_whole_line,
  kill_word,
  backward_kill_word,
  unix_word_rubout,
  unix_filename_rubout,
  delete_horizontal_space,
  kill_region,
  copy_region_as_kill,
  copy_backward_word,
  copy_forward_word,
  yank,
  yank_pop,
  yank_nth_arg,
  yank_last_arg,
  // changing
  upcase_word,
  downcase_word,
  capitalize_word,
  transpose_chars,
  transpose_words,
  undo,
  revert_line,
  // the history
  previous_history,
  next_history,
  beginning_of_history,
  end_of_history,
  reverse_search_history,
  forward_search_history,
  non_incremental_reverse_search_history,
  non_incremental_forward_search_history,
  history_search_backward,
  history_search_forward,
  // completing
  complete,
  possible_completions,
  insert_completions,
  // the screen, the line, the editor
  clear_screen,
  clear_display,
  redraw_current_line,
  accept_line,
  abort,
  digit_argument,
  universal_argument,
  do_lowercase_version,
  prefix_meta,
  start_kbd_macro,
  end_kbd_macro,
  call_last_kbd_macro,
  re_read_init_file,
  skip_csi_sequence,
  count
};

// The command of that name (readline's), or Command::none.
Command command_named(std::string_view name);
std::string_view name_of(Command command);

// Runs the command, `count` times where it takes a count (readline's numeric argument; with
// `explicit_count` one was given), for the key that asked.
void run_command(Editing& editing, Command command, int count, bool explicit_count, const Key& key,
                 Text& shown);

}  // namespace console
