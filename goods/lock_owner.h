#pragma once
// Who holds a folder's claim, as the lock file says it in one line of text: the build, the
// process's number and when it started (as its own system counts that), when the claim was made,
// the host and the user. The lock itself says that a copy holds the folder where locks reach
// every copy; the line says which one where they do not (two mounts of one folder, another
// machine), and lets a copy tell one that has gone from one that runs.
//
//   dinggou linux 4711 123456789 2027-01-02T18:31:08Z shophost li
//
// The user comes last: on Windows a user name may hold blanks.

#include <cstddef>

#include "goods/folder.h"

namespace goods {

struct LockOwner {
  char build[8];               // "linux" or "windows": whose process numbers these are
  unsigned long long process;  // its number
  unsigned long long started;  // when it started: clock ticks after boot, or Windows' time
  char since[24];              // when it claimed the folder, UTC, as 2027-01-02T18:31:08Z
  char host[64];
  char user[64];
};

inline constexpr std::size_t lock_line_size = sizeof(LockOwner) + 32;

// The line, ended by a line feed; its length.
std::size_t write_lock_line(const LockOwner& owner, char (&line)[lock_line_size]);
// False where the bytes are not such a line (an empty lock file, left by a copy of old or by one
// killed before it wrote).
[[nodiscard]] bool read_lock_line(const char* bytes, std::size_t size, LockOwner& owner);
// What the line `bytes` in a locked lock file says to the copy `self`, which can ask whether a
// copy of its own system (the same build on the same host) still runs: nobody (no such line, or
// this very copy), a copy that has gone, one of this system that runs, or one elsewhere (another
// host, the other build) that may run still. The copy named is put in `found`.
enum class Named { nobody, gone, running_here, elsewhere };
[[nodiscard]] Named what_the_line_names(const char* bytes, std::size_t size, const LockOwner& self,
                                        bool (*still_runs)(const LockOwner&), LockOwner& found);
// The claim that comes to: the folder this copy's where the line names no copy that may run.
[[nodiscard]] Claim claim_for(Named said);

}  // namespace goods
