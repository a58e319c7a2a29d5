#pragma once
// What the data files need of the system under them, and nothing more. Each system has one
// file that implements it (file_system_posix.cpp, file_system_windows.cpp), chosen by the build,
// and the tests have one in memory (tests/doubles/file_system_memory.cpp); the files' own rules
// (files.cpp) are the same everywhere. Descriptors are the C library's.

#include <cstddef>

#include "goods/folder.h"
#include "goods/lock_owner.h"

namespace goods::file_system {

// Makes `name` a new, empty file for writing, exclusively: never through a link, never an
// existing file, a FIFO or a device. It is made with the permission bits of the regular file at
// `like` (the file it is to replace) where that is the program's own user's, else with what a
// new file gets (0666 less the umask): in the call that makes it, so that no one may open it
// who may not read the file it replaces. -1 if it cannot be made.
[[nodiscard]] int create_new(const char* name, const char* like);
// All of `size` bytes, waiting where the descriptor is non-blocking; false, with the system's
// reason kept, where not all could be written. The console writes through it too.
[[nodiscard]] bool write_all(int fd, const void* bytes, std::size_t size);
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
// Up to `size` bytes, fewer only at the end of the file or on an error.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size);
// Up to `size` bytes from byte `offset` on, into `bytes`, their number in `got`: fewer only at
// the end of the file. False on an error, with the system's reason kept; the file's own offset
// plays no part, so that a read that failed moves nothing read after it.
[[nodiscard]] bool read_at(int fd, std::size_t offset, unsigned char* bytes, std::size_t size,
                           std::size_t& got);

// The working folder's claim (folder.h), taken once for the process. The lock ends with the
// process, however the process ends. The copy that has it writes its line into the lock file.
[[nodiscard]] Claim claim_folder();
// Where the claim was refused: the copy the lock file names (another_copy, named_elsewhere), as
// this copy judged it, or nullptr where it names none.
[[nodiscard]] const NamedCopy* claim_owner();
// Where the claim was barred (lock_file_barred): what bars it, or nullptr.
[[nodiscard]] const Barring* claim_barred_by();
// The system's reason for a refused claim (unwritable, not_a_file), or for no lock at all
// (none): an error number of the system's own, 0 where there is none.
[[nodiscard]] int claim_error();

// The system's reason for the last call here that failed, as claim_error() gives it.
[[nodiscard]] int last_error();
// What an error number comes to (folder.h).
[[nodiscard]] Cause cause_of(int error);
// The system's own words for it in `language`, as GBK, without a full stop: in English the
// system's English; in Chinese the system's Chinese where it has them, else the program's own
// (reasons_posix.cpp, reasons_windows.cpp).
void system_words(int error, Language language, char (&words)[words_size]);
// At the end of a run: removes what the claim made in the folder.
void release_folder();
// The same as the process ends on a signal: only calls that are safe in a signal handler.
void release_folder_in_handler();

}  // namespace goods::file_system
