#pragma once
// The working folder's claim, which lets one copy of the program at a time use the folder: a
// lock where locks reach every copy, and the line in the lock file that names the copy that
// holds it where they may not (lock_line.h). Each system has its file (posix/claim.cpp,
// windows/claim.cpp), chosen by the build, and the tests have one in memory
// (tests/doubles/file_system_memory.cpp).

#include "system/lock_line.h"
#include "system/words.h"

namespace goods {

// What the claim of the folder came to, with what stands in its way where it was refused.
struct Claimed {
  Claim claim;
  int error;        // the system's reason (unwritable, not_a_file, none); 0 where it gave none
  bool names_copy;  // the lock file names the copy in the way (another_copy, named_elsewhere)
  NamedCopy copy;   // that copy, as this one judged it, where it names one
  bool barred;      // what bars the claim is known (lock_file_barred)
  Barring barring;  // that
};

}  // namespace goods

namespace goods::file_system {

// The claim, taken once for the process. The lock ends with the process, however the process
// ends. The copy that has it writes its line into the lock file.
[[nodiscard]] Claimed claim_folder();
// At the end of a run: removes what the claim made in the folder.
void release_folder();
// The same as the process ends on a signal: only calls that are safe in a signal handler.
void release_folder_in_handler();

}  // namespace goods::file_system
