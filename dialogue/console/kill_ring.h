#pragma once
// The kill ring, as readline keeps it: what each kill took, the last ten kills, kept from line to
// line for the run. Kills in a row add to the newest: a kill forwards after what it holds, a kill
// backwards before it. A yank puts back the newest; a yank-pop, right after, the one before it
// in its place.

#include <cstddef>

#include "dialogue/console/limits.h"

namespace console {

inline constexpr int kills_kept = 10;  // readline's kill ring

struct KillRing {
  unsigned char kills[kills_kept][line_capacity];
  std::size_t sizes[kills_kept];
  int count;   // how many are kept
  int newest;  // the slot of the newest kill
  int yanked;  // the slot a yank puts back: the newest, or where a yank-pop turned
};

// What a kill took; `in_a_row`: the command before it was a kill, whose text it adds to.
void keep_kill(KillRing& ring, const unsigned char* bytes, std::size_t size, bool forwards,
               bool in_a_row);
// What a yank puts back: the newest kill, or the one the last yank-pop turned to (nullptr where
// there is none).
const unsigned char* yank_text(KillRing& ring, std::size_t& size);
// What a yank-pop puts back, `count` kills further round the ring from the last yanked.
const unsigned char* yank_pop_text(KillRing& ring, int count, std::size_t& size);

}  // namespace console
