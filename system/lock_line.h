#pragma once
// Who holds a folder's claim, as the lock file says it in one line of text: the build, the
// process's number and when it started (as its own system counts that), when the claim was made,
// the host, where its process numbers count (on Linux the boot and the pid namespace) and the
// user. The lock itself says that a copy holds the folder where locks reach every copy; the line
// says which one where they do not (two mounts of one folder, another machine, a container), and
// lets a copy tell one that has gone from one that runs.
//
//   dinggou linux 4711 123456789 2027-01-02T18:31:08Z shophost
//     boot:0a4e7c5f-3f1d-4c4b-9d3e-2b7e1d6a9c01 pidns:4026531836 li
//
// (one line, parted here at the blank after the host).
// The boot and the pid namespace are tagged, and may be missing (a line of an older version, or
// of a system that has neither): such a line is judged by its host and process alone. The user
// comes last: on Windows a user name may hold blanks. The host and the user are UTF-8, as both
// builds write them.

#include <cstddef>

#include "system/utc.h"
#include "system/words.h"

namespace goods {

struct LockOwner {
  char build[8];               // "linux" or "windows": whose process numbers these are
  unsigned long long process;  // its number
  unsigned long long started;  // when it started: clock ticks after boot, or Windows' time
  char since[utc_size];        // when it claimed the folder, UTC, as 2027-01-02T18:31:08Z
  char host[64];
  char boot[40];                     // the boot it was written in (Linux's boot_id); "": unsaid
  unsigned long long pid_namespace;  // the number of its pid namespace; 0: unsaid
  char user[owner_size];
};

inline constexpr std::size_t lock_line_size = sizeof(LockOwner) + 48;

// The line, ended by a line feed; its length.
std::size_t write_lock_line(const LockOwner& owner, char (&line)[lock_line_size]);
// False where the bytes are not such a line (an empty lock file, left by a copy of old or by one
// killed before it wrote). A process number past what 64 bits hold is read as the largest, which
// no system gives a process.
[[nodiscard]] bool read_lock_line(const char* bytes, std::size_t size, LockOwner& owner);

// What a copy can tell of a process its own system numbers: gone, running (there, and started
// when the line says), or there but not to be told from another (its start cannot be read, or
// the line gives none).
enum class Seen { gone, running, unseen };

// What a copy knows of its own system, to judge a line by: itself, as its line names it; when
// this boot began (seconds since 1970, UTC; -1 where that cannot be told), asked only of a line
// of another boot; and how it sees a process of its own system.
struct Here {
  LockOwner self;
  long long (*booted)();
  Seen (*process)(const LockOwner& owner);
};

// What the line `bytes` in a locked lock file names, for the copy `here`; the copy named is put
// in `found`.
enum class Named {
  nobody,           // no such line, or this very copy
  gone,             // a copy of this system that has gone, or one of an earlier boot
  running_here,     // one of this system that runs
  unseen_here,      // one of this system whose process this copy cannot see: it may run
  elsewhere,        // one on another host, or of the other build: it may run still
  other_namespace,  // one of this host and boot in another pid namespace (a container)
  other_machine,    // one of this host's name but another boot, written since this boot began
};
[[nodiscard]] Named what_the_line_names(const char* bytes, std::size_t size, const Here& here,
                                        LockOwner& found);
// The claim that comes to: the folder this copy's where the line names no copy that may run.
[[nodiscard]] Claim claim_for(Named said);

// A copy a lock file names, as this copy judged it: what stands in the way of a claim.
struct NamedCopy {
  LockOwner copy;
  Named named;
  bool locked;  // it holds the lock file's lock: it runs, whatever its line lets this copy see
};

// `number` in decimal digits, ended by a NUL.
struct Digits {
  char text[24];
};
[[nodiscard]] Digits digits_of(unsigned long long number);

}  // namespace goods
