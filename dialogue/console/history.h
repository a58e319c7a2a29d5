#pragma once
// The lines typed earlier in this run at prompts of one kind (goods name, model, number and
// quantity, address), as readline keeps its history: every line taken, whole, the newest last,
// the last `history_size` of each kind. A line recalled and edited keeps its edit (and its
// changes, for undo) when the user moves on to another, until it is taken back (revert-line,
// undo) or the line is entered: then the line entered is added and the recalled one is as it
// was taken.
//
// Lines are counted back from the line being typed: 0 is that line, 1 the newest kept, and so
// on to the oldest.

#include <cstddef>
#include <cstdint>

#include "dialogue/console/limits.h"

namespace console {

inline constexpr int history_size = 8;

struct HistoryLine {
  unsigned char taken[line_capacity];  // as it was entered
  std::uint16_t taken_length;
  unsigned char edited[line_capacity];  // as edited since, while `modified`
  std::uint16_t edited_length;
  bool modified;
  std::uint32_t owner;  // whose its changes are, for undo
};

struct History {
  HistoryLine lines[history_size];
  int count;  // how many are kept
  int next;   // where the next one goes
};

// The line `earlier` lines back (1 to count).
HistoryLine& line_back(History& history, int earlier);
const HistoryLine& line_back(const History& history, int earlier);
// Its text now: as edited, or as taken.
inline const unsigned char* text_of(const HistoryLine& line, std::size_t& length) {
  length = line.modified ? line.edited_length : line.taken_length;
  return line.modified ? line.edited : line.taken;
}

// Adds a line entered (an empty one is not kept); `owner` names its changes from now on.
void add_line(History& history, const unsigned char* bytes, std::size_t length,
              std::uint32_t owner);

// Where `needle` stands in `text` for a search in either direction: the last place that begins
// at or before `from` (backwards), or the first at or after it (forwards); false where none.
bool find_in(const unsigned char* text, std::size_t length, const unsigned char* needle,
             std::size_t size, std::size_t from, bool backwards, std::size_t& found);

// A line's words as yank-nth-arg and yank-last-arg count them: runs of bytes between blanks.
// The word `n` (0: the first; negative: from the end, -1 the last), false where there is none.
bool word_of(const unsigned char* text, std::size_t length, int n, std::size_t& from,
             std::size_t& to);

}  // namespace console
