#pragma once
// The words that the data files (goods/files.h) and the doors of the system under them
// (file_system.h, claim.h) share: the lock file's name, what a claim of the folder comes to, what
// stands at a name, and what bars a claim.

#include <cstddef>

namespace goods {

// The lock file's name, in the messages.
inline constexpr const char* lock_name = ".dinggou.lock";

enum class Claim {
  ours,
  another_copy,      // another copy of the program has it (its lock, or its line naming it live)
  another_program,   // the folder is locked by a program not known to be this one
  lock_file_barred,  // another user's lock file that may be neither opened nor removed
  not_a_file,        // a folder with files in it stands at the lock file's name
  named_elsewhere,   // the lock file names a copy on another host, or of the other build,
                     // whose process this copy cannot ask after: it may run still
  none,              // no lock works in the folder: the program runs unclaimed
  unwritable,        // no file can be made in the folder: the program cannot run there
};

// What stands at a name, where something does.
enum class Standing { nothing, file, folder, link, other };

inline constexpr std::size_t owner_size = 64;  // a user's name, or number

// What stands at the lock file's name where it bars the claim (lock_file_barred): a lock file
// this user may not read (whose copy may run: it is never removed), or another user's thing
// there that this user may not remove. Its owner from the folder's entry, and whether this user
// may remove it.
struct Barring {
  char owner[owner_size];
  bool unreadable;
  bool removable;
};

}  // namespace goods
