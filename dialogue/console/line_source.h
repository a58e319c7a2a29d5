#pragma once
// Where typed lines come from: the console's line editor where the terminal stays in key mode
// for the run; elsewhere the bytes as they come, a line at a time from a terminal in its own
// line mode, or as they are from a pipe or a file. The console chooses; typed input only takes.

#include <cstddef>
#include <span>

#include "dialogue/console/editing.h"
#include "dialogue/console/keys.h"
#include "dialogue/console/output.h"

namespace console {

struct LineSource {
  Editing* editing;  // the editor, or nullptr: the bytes as they come from `key_source`
  KeySource& key_source;
  Output& out;
  Kind kind;  // of the prompt that asks, whose earlier lines the editor brings back
};

// What is read of the line being typed (and, as they come, of the lines after it) and not yet
// taken; more is read once all is taken. Empty at the end of input.
std::span<const unsigned char> more_of_line(const LineSource& from);
void take_from_line(const LineSource& from, std::size_t count);

}  // namespace console
