#pragma once
// What the Windows console shares with the Windows parts of the floor: the one loop that writes
// to a handle.

#include <cstddef>

namespace io::windows {

// All of `size` bytes to the file or pipe `handle` (a HANDLE), in parts a pipe takes whole;
// false, with GetLastError's reason kept, where not all could be written.
[[nodiscard]] bool write_all(void* handle, const void* bytes, std::size_t size);

}  // namespace io::windows
