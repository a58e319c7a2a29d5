#pragma once
// What the Windows console shares with the Windows file system: the one loop that writes.

#include <cstddef>

namespace goods::file_system::windows {

// All of `size` bytes to the file or pipe `handle` (a HANDLE), in parts a pipe takes whole;
// false, with GetLastError's reason kept, where not all could be written.
[[nodiscard]] bool write_all(void* handle, const void* bytes, std::size_t size);

}  // namespace goods::file_system::windows
