/*
 * Keeps edits as steps in a ring that lines share, the bytes taken out in a second ring, and plays
 * them backwards. Edits must be noted in the order they happen, as a step's offset holds only for
 * the line at that moment. undo_change takes back an owner's steps, newest first, while their
 * change number stays the same.
 */
#include "dialogue/console/undo.h"

#include <cstring>

#include "dialogue/console/limits.h"

namespace console {
namespace {

constexpr std::size_t typing_in_a_row = 20;  // readline's most bytes of one typed change

// Adding undo_steps - 1 keeps the remainder from going negative: before(0) is 511.
int before(int step) { return (step + undo_steps - 1) % undo_steps; }

// The line's newest step, or -1.
int newest_step(const Undo& undo, std::uint32_t owner) {
  for (int i = 0, step = before(undo.next); i < undo_steps; ++i, step = before(step)) {
    if (undo.steps[step].owner == owner) return step;
  }
  return -1;
}

UndoStep& new_step(Undo& undo, std::uint32_t owner, std::size_t at) {
  // Within a group the number drawn by begin_change stays, so its steps share it.
  if (undo.grouping == 0) ++undo.changes;
  UndoStep& step = undo.steps[undo.next];
  undo.next = (undo.next + 1) % undo_steps;
  step = UndoStep{owner, undo.changes, undo.text_next, static_cast<std::uint16_t>(at), 0, 0};
  return step;
}

// Whether what the step took out is still in the text store.
bool text_kept(const Undo& undo, const UndoStep& step) {
  // The unsigned difference holds even after the counter wraps.
  return undo.text_next - step.text_at <= undo_text;
}

}  // namespace

void begin_change(Undo& undo) {
  if (undo.grouping++ == 0) ++undo.changes;
  undo.typing = false;
}

void end_change(Undo& undo) {
  if (undo.grouping > 0) --undo.grouping;
  undo.typing = false;
}

void note_insert(Undo& undo, std::uint32_t owner, std::size_t at, std::size_t size, bool typed) {
  if (size == 0) return;
  UndoStep& last = undo.steps[before(undo.next)];
  // A run at 5 with 3 bytes is joined only by a byte at 8; the 21st byte begins a new step.
  if (typed && size == 1 && undo.typing && undo.grouping == 0 && last.owner == owner &&
      last.removed == 0 && last.at + last.inserted == at && last.inserted < typing_in_a_row) {
    ++last.inserted;
    return;
  }
  new_step(undo, owner, at).inserted = static_cast<std::uint16_t>(size);
  undo.typing = typed;
}

void note_delete(Undo& undo, std::uint32_t owner, std::size_t at, const unsigned char* bytes,
                 std::size_t size) {
  if (size == 0) return;
  // Made first, since it records text_next as the start of these bytes.
  UndoStep& step = new_step(undo, owner, at);
  step.removed = static_cast<std::uint16_t>(size);
  for (std::size_t i = 0; i < size; ++i) undo.text[(undo.text_next + i) % undo_text] = bytes[i];
  undo.text_next += static_cast<std::uint32_t>(size);
  undo.typing = false;
}

bool has_changes(const Undo& undo, std::uint32_t owner) { return newest_step(undo, owner) >= 0; }

bool undo_change(Undo& undo, std::uint32_t owner, unsigned char* line, std::size_t& length,
                 std::size_t& cursor) {
  int step = newest_step(undo, owner);
  if (step < 0) return false;
  const std::uint32_t change = undo.steps[step].change;
  bool any = false;
  for (; step >= 0 && undo.steps[step].change == change; step = newest_step(undo, owner)) {
    UndoStep& s = undo.steps[step];
    // Freed before the checks, so that newest_step finds an older one next; 0 can't serve as a
    // line's owner.
    s.owner = 0;
    if (!text_kept(undo, s) || s.at + s.inserted > length ||
        length - s.inserted + s.removed > line_capacity) {
      forget(undo, owner);  // what it took out is gone: nothing before it can be taken back
      break;
    }
    // The tail moves first, or the bytes put back could overwrite it. With length 10, at 3,
    // inserted 2 and removed 4, five bytes move from 5 to 7.
    std::memmove(line + s.at + s.removed, line + s.at + s.inserted, length - s.at - s.inserted);
    for (std::size_t i = 0; i < s.removed; ++i)
      line[s.at + i] = undo.text[(s.text_at + i) % undo_text];
    length = length - s.inserted + s.removed;
    cursor = s.at + s.removed;  // the change's first step decides, the last taken back
    any = true;
  }
  undo.typing = false;
  return any;
}

void forget(Undo& undo, std::uint32_t owner) {
  for (UndoStep& step : undo.steps) {
    if (step.owner == owner) step.owner = 0;
  }
  undo.typing = false;
}

}  // namespace console
