#pragma once
// What the data files need of the system under them, and nothing more. Each system has one
// file that implements it (file_system_posix.cpp, file_system_windows.cpp), chosen by the build;
// the files' own rules (files.cpp) are the same everywhere. Descriptors are the C library's.

#include <cstddef>

namespace goods::file_system {

// Makes `name` a new, empty file for writing, exclusively: never through a link, never an
// existing file, a FIFO or a device. Its mode is what a new data file gets (0666 less the
// umask). -1 if it cannot be made.
[[nodiscard]] int create_new(const char* name);
[[nodiscard]] bool write_all(int fd, const unsigned char* bytes, std::size_t size);
// Until the bytes written are on the disk.
[[nodiscard]] bool sync(int fd);
[[nodiscard]] bool close(int fd);

enum class Replaced { done, refused, not_synced };
// Puts the file `from` in the place of `to`, at once: whatever was at `to` (a file, a link, a
// FIFO) is replaced, never written through. `not_synced`: in place, but the folder's record of
// it may not have reached the disk.
[[nodiscard]] Replaced replace(const char* from, const char* to);
void remove(const char* name);

// Opens `name` for reading if it is a regular file, without following a link and without
// waiting; -1 otherwise.
[[nodiscard]] int open_regular(const char* name);
// Up to `size` bytes, fewer only at the end of the file or on an error.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size);

// Claims the working folder for this process, once: false if another process holds it. The
// claim leaves nothing on the disk and ends with the process, however it ends.
[[nodiscard]] bool claim_folder();

}  // namespace goods::file_system
