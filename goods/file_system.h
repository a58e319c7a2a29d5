#pragma once
// What the data files need of the system under them, and nothing more. Each system has one
// file that implements it (file_system_posix.cpp, file_system_windows.cpp), chosen by the build,
// and the tests have one in memory (tests/file_system_memory.cpp); the files' own rules
// (files.cpp) are the same everywhere. Descriptors are the C library's.

#include <cstddef>

namespace goods::file_system {

// Makes `name` a new, empty file for writing, exclusively: never through a link, never an
// existing file, a FIFO or a device. It takes the permission bits of the regular file at `like`
// (the file it is to replace), if there is one; else what a new file gets (0666 less the
// umask). -1 if it cannot be made.
[[nodiscard]] int create_new(const char* name, const char* like);
[[nodiscard]] bool write_all(int fd, const unsigned char* bytes, std::size_t size);
// Until the bytes written are on the disk.
[[nodiscard]] bool sync(int fd);
[[nodiscard]] bool close(int fd);

// Puts the file `from` in the place of `to`, at once: whatever was at `to` (a file, a link, a
// FIFO) is replaced, never written through. False if it is refused. Once it is in place, and if
// `durably`, the folder's record of it is sent to the disk as far as the folder allows: the file
// has taken the name either way.
[[nodiscard]] bool replace(const char* from, const char* to, bool durably);
// Removes what is at `name`, a link itself and never what it leads to; not a folder.
void remove(const char* name);

// Opens `name` for reading if it is a regular file, without following a link and without
// waiting; -1 otherwise.
[[nodiscard]] int open_regular(const char* name);
// Up to `size` bytes, fewer only at the end of the file or on an error.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size);

// The working folder's claim, taken once for the process: ours; held by another process; or
// none to be had there at all (no lock works in the folder), when the program runs unclaimed.
// It ends with the process, however the process ends.
enum class Claim { ours, held, none };
[[nodiscard]] Claim claim_folder();
// At the end of a run: removes what the claim made in the folder.
void release_folder();

}  // namespace goods::file_system
