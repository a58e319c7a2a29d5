#pragma once
// What the Windows files of the floor share: what stands at a name (files.cpp), a name the
// system gives in UTF-16 as UTF-8, and this copy and the processes of its system as the lock
// file's line names them (processes.cpp).

#include <cstddef>

#include "system/lock_line.h"

namespace goods::file_system::windows {

// Whether something stands at `name`, with its attributes (GetFileAttributes).
[[nodiscard]] bool exists(const char* name, unsigned long& attributes);

// A name the system gives in UTF-16 (`given` where it gave one), as UTF-8 in `out` of `size`
// bytes; `fallback` where it gives none.
void utf8_of(const wchar_t* name, bool given, char* out, std::size_t size, const char* fallback);
template <std::size_t n>
void utf8_of(const wchar_t* name, bool given, char (&out)[n], const char* fallback) {
  utf8_of(name, given, out, n, fallback);
}

// This copy, as its line names it: its host and user in UTF-8, as the Linux program writes them.
[[nodiscard]] LockOwner this_copy();
// What this copy can tell of the process a line of its own system names.
[[nodiscard]] Seen seen(const LockOwner& owner);

}  // namespace goods::file_system::windows
