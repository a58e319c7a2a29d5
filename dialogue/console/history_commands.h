#pragma once
// The history's commands, as readline's (the lines themselves are kept in history.h): moving
// through the lines, searching them (incremental, non-incremental, by the line's start), and
// taking words from them. A line moved away from keeps what was typed or changed in it.

#include "dialogue/console/commands.h"
#include "dialogue/console/keys.h"
#include "dialogue/console/text.h"

namespace console {

struct Editing;

void previous_history(Doing& d);
void next_history(Doing& d);
void beginning_of_history(Doing& d);
void end_of_history(Doing& d);
void revert_line(Doing& d);
void reverse_search_history(Doing& d);
void forward_search_history(Doing& d);
void non_incremental_reverse_search_history(Doing& d);
void non_incremental_forward_search_history(Doing& d);
void history_search_backward(Doing& d);
void history_search_forward(Doing& d);
void yank_nth_arg(Doing& d);
void yank_last_arg(Doing& d);

// A key while an incremental search goes on: true where the search took it; false where it
// ended the search, and the key is to do what it does.
[[nodiscard]] bool search_key(Editing& editing, const Key& key, Text& shown);
// The end of a non-incremental search's text: with Enter the search, or, aborted, the line as
// it was.
void end_search_text(Editing& editing, bool search, Text& shown);

}  // namespace console
