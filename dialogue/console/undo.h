#pragma once
// Undo, as readline keeps it: every change to a line is noted as the text it inserted or the
// text it took out, and undo takes back the last change, one at a time, back to the line as it
// began. Typing in a row is one change, up to 20 bytes; a command that changes the line in
// several steps (a case change, transpose-words) is one change. After an undo the cursor stands
// where readline puts it: at the start of what was taken out of the line, after what was put back.
//
// Each line has its own changes: the line being typed, and each line of the history that was
// recalled and edited, which keeps them until the line is taken back. All share one store of
// fixed size, the oldest changes dropped as it fills: the last `undo_steps` steps, with
// `undo_text` bytes of what they took out.

#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr int undo_steps = 512;
inline constexpr std::size_t undo_text = 32768;

struct UndoStep {
  std::uint32_t owner;     // the line it belongs to; 0: none (taken back)
  std::uint32_t change;    // steps of one change share it
  std::uint32_t text_at;   // where what it took out begins in the text store, counted on
  std::uint16_t at;        // where in the line
  std::uint16_t removed;   // how many bytes it took out (kept in the text store)
  std::uint16_t inserted;  // how many it put in
};

struct Undo {
  UndoStep steps[undo_steps];
  int next;  // where the next step goes
  unsigned char text[undo_text];
  std::uint32_t text_next;  // where the next step's text goes, counted on from the first
  std::uint32_t changes;    // the last change begun
  int grouping;             // within begin_change ... end_change: steps noted are one change
  bool typing;              // the last step was typing, which a byte typed after it may join
};

// Steps noted between these are one change (they nest).
void begin_change(Undo& undo);
void end_change(Undo& undo);

// `size` bytes inserted at `at`; a byte typed joins the typing just before it.
void note_insert(Undo& undo, std::uint32_t owner, std::size_t at, std::size_t size, bool typed);
// `bytes` taken out at `at`.
void note_delete(Undo& undo, std::uint32_t owner, std::size_t at, const unsigned char* bytes,
                 std::size_t size);
// The next byte typed begins a change of its own (the cursor moved, another command ran).
inline void end_typing(Undo& undo) { undo.typing = false; }

// Whether the line has a change to take back.
[[nodiscard]] bool has_changes(const Undo& undo, std::uint32_t owner);
// Takes back the line's last change in `line`, which has `length` bytes: true, and the cursor
// where readline puts it; false where there is none (or what it took out is no longer kept).
bool undo_change(Undo& undo, std::uint32_t owner, unsigned char* line, std::size_t& length,
                 std::size_t& cursor);
// Forgets the line's changes (it was taken back whole, or ended).
void forget(Undo& undo, std::uint32_t owner);

}  // namespace console
