/*
 * Passes reading and taking to the line editor if the source has one, else to the key source, so
 * both act on the same input.
 */
#include "dialogue/console/line_source.h"

namespace console {

std::span<const unsigned char> more_of_line(const LineSource& from) {
  if (from.editing != nullptr)
    return edited_line(*from.editing, from.key_source, from.out, from.kind);
  return unread(from.key_source, from.out);
}

void take_from_line(const LineSource& from, std::size_t count) {
  if (from.editing != nullptr) return take_edited(*from.editing, count);
  take(from.key_source, count);
}

}  // namespace console
