#pragma once
// What the POSIX files of the floor share: a file's owner by name (user.cpp), this copy and the
// processes of its system as the lock file's line names them (processes.cpp), a regular file
// opened without waiting (files.cpp), and the folder the claim holds open (claim.cpp).

#include <sys/types.h>

#include "system/lock_line.h"
#include "system/words.h"

namespace goods::file_system::posix {

// The user's name as the user database has it (as the C library reads /etc/passwd, or as the C
// library gives it, within a second), in the encoding it came in; the number where it has none.
void name_of_user(uid_t id, char (&name)[owner_size]);

// This copy, as its line names it.
[[nodiscard]] LockOwner this_copy();
// What this copy can tell of the process a line of its own system names.
[[nodiscard]] Seen seen(const LockOwner& owner);
// When this boot began, from the kernel's count of it; -1 where it cannot be read.
[[nodiscard]] long long booted();

// `fd` where it is a regular file (opened without following a link and without waiting, so a
// FIFO never holds the program); else closed, and -1.
[[nodiscard]] int regular(int fd);

// The working folder, opened by the claim where it may be read; -1 otherwise.
[[nodiscard]] int claimed_folder();

}  // namespace goods::file_system::posix
