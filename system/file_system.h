#pragma once
// What the data files need of the system's files, and nothing more. Each system has one file
// that implements it (posix/files.cpp, windows/files.cpp), chosen by the build, and the tests
// have one in memory (tests/doubles/file_system_memory.cpp); the files' own rules
// (goods/files.cpp) are the same everywhere. Descriptors are the C library's; their bytes move
// through byte_io.h.

#include "system/words.h"

namespace goods::file_system {

// Makes `name` a new, empty file for writing, exclusively: never through a link, never an
// existing file, a FIFO or a device. It is made with the permission bits of the regular file at
// `like` (the file it is to replace) where that is the program's own user's, else with what a
// new file gets (0666 less the umask): in the call that makes it, so that no one may open it
// who may not read the file it replaces. -1 if it cannot be made.
[[nodiscard]] int create_new(const char* name, const char* like);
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
// Whether the regular file open as `fd` is the program's own user's, and no other user may
// write it: only then is what it holds the program's own.
[[nodiscard]] bool only_ours(int fd);
// Whether the file open as `fd` is the program's own user's; where it is another's, false, with
// its owner's user name (or number) in `owner`.
[[nodiscard]] bool owned_by_us(int fd, char (&owner)[owner_size]);

// Where what stands at `name` is another user's: true, with its owner's user name (or number)
// in `owner`. Such a file, in a folder shared with the sticky bit, only its owner or the
// folder's may remove.
[[nodiscard]] bool owned_by_another(const char* name, char (&owner)[owner_size]);
// What stands at `name`, not following a link.
[[nodiscard]] Standing standing_at(const char* name);

}  // namespace goods::file_system
