/*
 * Slots fill from 0 upwards and, once all are taken, the oldest is overwritten; yank_pop_text
 * moves only `yanked`, so yanks repeat the kill it turned to until keep_kill stores another.
 */
#include "dialogue/console/kill_ring.h"

#include <cstring>

namespace console {

void keep_kill(KillRing& ring, const unsigned char* bytes, std::size_t size, bool forwards,
               bool in_a_row) {
  if (size == 0) return;
  if (!in_a_row || ring.count == 0) {
    ring.newest = ring.count == 0 ? 0 : (ring.newest + 1) % kills_kept;
    if (ring.count < kills_kept) ++ring.count;
    ring.sizes[ring.newest] = 0;
  }
  unsigned char* kill = ring.kills[ring.newest];
  std::size_t& held = ring.sizes[ring.newest];
  if (held + size > line_capacity) size = line_capacity - held;  // kills of one line: never
  if (forwards) {
    std::memcpy(kill + held, bytes, size);
  } else {
    // The held text shifts up first, over itself, hence memmove.
    std::memmove(kill + size, kill, held);
    std::memcpy(kill, bytes, size);
  }
  held += size;
  ring.yanked = ring.newest;
}

const unsigned char* yank_text(KillRing& ring, std::size_t& size) {
  if (ring.count == 0) return nullptr;
  size = ring.sizes[ring.yanked];
  return ring.kills[ring.yanked];
}

const unsigned char* yank_pop_text(KillRing& ring, int count, std::size_t& size) {
  if (ring.count == 0) return nullptr;
  // The remainder keeps the sign of a negative difference: with 3 kept, slot 0 and count 1 give
  // -1, then slot 2, the newest before wrapping.
  int turned = (ring.yanked - count) % ring.count;
  if (turned < 0) turned += ring.count;
  ring.yanked = turned;
  size = ring.sizes[ring.yanked];
  return ring.kills[ring.yanked];
}

}  // namespace console
