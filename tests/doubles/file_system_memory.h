#pragma once
// The floor's doors for the data files in memory (system/file_system.h, claim.h and byte_io.h), for
// the fuzzer and the in-process tests, as platform_buffer.h is the console's door: one folder
// of names, each a file with its bytes or something no data file may be written through (a
// link, a directory, a FIFO), and faults given as data: the n-th call of one sort on a name
// fails.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace goods::file_system::memory {

enum class EntryType { file, link, directory, fifo };

enum class Call {
  create,       // create_new(name): refused, as on a full folder
  write,        // write_all on the file made as `name`: half of the bytes go, then it fails
  sync,         // sync of the file made as `name`
  close,        // close of the file made as `name`
  read,         // a read of the file open as `name` at a place of its own: it fails (EIO)
  replace,      // replace(name, ...): the rename refused
  folder_sync,  // the folder's sync after replace(..., name): it fails, as it may
  claim,        // claim_folder(): another copy holds the folder
  lock,         // claim_folder(): no lock can be had in the folder
  other_lock,   // claim_folder(): another program holds the folder's lock
  barred,       // claim_folder(): another user's lock file, that may not be read, is there
  unwritable,   // claim_folder(): the folder takes no new file (then no create either)
};

struct Fault {
  Call call;
  std::string_view name = "";
  int nth = 1;  // the first such call is 1
};

// An empty folder, unclaimed, with these faults (whose names must outlive the run). It is
// shared with the sticky bit: another user's file may be neither removed nor replaced.
void reset(std::span<const Fault> faults = {});
// A file; another user's where `owner` is given.
void put(std::string_view name, std::string_view bytes, int mode = 0644,
         std::string_view owner = "");
void put(std::string_view name, EntryType type);

// What is at `name`: nullopt for nothing.
std::optional<EntryType> type_of(std::string_view name);
// The bytes of the file at `name`; nullopt where there is no file.
std::optional<std::string> file(std::string_view name);
// Every name in the folder, in order, and what it holds: "name=bytes" for a file, "name=(type)"
// for anything else.
std::vector<std::string> listing();
// The permission bits of the file at `name`; -1 where there is no file. A new one gets 0644,
// as under a umask of 022.
int mode_of(std::string_view name);
// Descriptors opened and not yet closed.
int open_descriptors();
// How many syncs were asked for, of files and of the folder.
int syncs();

}  // namespace goods::file_system::memory
