#pragma once
// The words that the folder's files (files.h) and the system under them (file_system.h) share:
// the lock file's name, what a claim of the folder comes to, and what a failed call comes to.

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

// What the system's reason for a failed call comes to, for the messages to say in the user's
// language; `other` for the rest, which only the system's own words say.
enum class Cause { none, no_permission, read_only, no_space, gone, exists, not_empty, other };
// The language of a message, and so of the system's words for a reason within it.
enum class Language { english, chinese };

// What stands at a name, where something does.
enum class Standing { nothing, file, folder, link, other };

inline constexpr std::size_t owner_size = 64;   // a user's name, or number
inline constexpr std::size_t words_size = 128;  // the system's own words for a reason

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
