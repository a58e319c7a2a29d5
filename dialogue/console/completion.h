#pragma once
// Tab completes, as readline completes: the word before the cursor (from the blank before it)
// among the words the screens give for the prompt's kind (words.h: the goods' names, their
// models). One Tab puts in what all that begin so share, and, where one alone does, a blank
// after it; a second Tab, where the first put nothing in, lists them below the line, sorted, in
// readline's columns, and the prompt and the line are drawn again below the list. At a prompt
// whose kind has no words, Tab is a tab. Only a Tab typed at the editor completes: in a paste or
// from a pipe it is a blank as any other.

#include "dialogue/console/commands.h"

namespace console {

void complete(Doing& d);
void possible_completions(Doing& d);
void insert_completions(Doing& d);

}  // namespace console
