// The data files' system part in memory (see file_system_memory.h).

#include "tests/doubles/file_system_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "encoding/gbk.h"
#include "system/byte_io.h"
#include "system/claim.h"
#include "system/file_system.h"

namespace goods::file_system {
namespace {

struct Entry {
  memory::EntryType type;
  std::string bytes;
  int mode = 0644;
  std::string owner = "";  // another user's; empty: the program's own
};

// A descriptor names its file: a file put in the place of one being read is read on from there.
struct Descriptor {
  std::string name;
  bool writing;
  std::size_t read_at;
};

struct Folder {
  // The transparent comparator lets a string_view or a C string be looked up without building a
  // std::string first.
  std::map<std::string, Entry, std::less<>> entries;
  std::map<int, Descriptor> open;
  // Starts above the three standard streams and only grows, so a closed number is not handed out
  // again before the next reset and a stale one finds nothing.
  int next_fd = 3;
  bool claimed = false;
  // Set by a claim that meets its unwritable fault; from then on create_new refuses every name
  // until the next reset.
  bool unwritable = false;
  bool no_lock = false;
  // Counts syncs of files and of the folder together, failed ones included.
  int syncs = 0;
  io::Cause last_error = io::Cause::none;  // the double's error numbers are the causes themselves
  std::vector<memory::Fault> faults;
  std::map<std::pair<memory::Call, std::string>, int> calls;
};
Folder folder;

// Counts the call; true if it is one that fails. Without faults nothing is counted: the
// fuzzer's runs, which give none, make no allocation here.
bool fails(memory::Call call, std::string_view name) {
  if (folder.faults.empty()) return false;
  // The count is kept per call and name, and goes up whether or not the call fails. With a fault
  // of nth 2 on writes to one name, the first write passes, the second fails and the third passes
  // again.
  const int nth = ++folder.calls[{call, std::string(name)}];
  for (const memory::Fault& fault : folder.faults) {
    if (fault.call == call && fault.name == name && fault.nth == nth) return true;
  }
  return false;
}

// The pointer leads into the map: it survives other descriptors being opened or closed, but not
// the erasing of its own entry.
Descriptor* descriptor(int fd) {
  const auto found = folder.open.find(fd);
  return found == folder.open.end() ? nullptr : &found->second;
}

const char* type_name(memory::EntryType type) {
  switch (type) {
    case memory::EntryType::file: return "(file)";
    case memory::EntryType::link: return "(link)";
    case memory::EntryType::directory: return "(directory)";
    case memory::EntryType::fifo: return "(fifo)";
  }
  return "";
}

}  // namespace

void memory::reset(std::span<const Fault> faults) {
  // Everything goes at once: entries, open descriptors, the claim, the last error and the call
  // counts, so each fault's nth is counted from here.
  folder = Folder{};
  folder.faults.assign(faults.begin(), faults.end());
}

void memory::put(std::string_view name, std::string_view bytes, int mode, std::string_view owner) {
  folder.entries[std::string(name)] = {EntryType::file, std::string(bytes), mode,
                                       std::string(owner)};
}

// An entry made this way belongs to the program and has the default mode 0644.
void memory::put(std::string_view name, EntryType type) {
  folder.entries[std::string(name)] = {type, ""};
}

std::optional<memory::EntryType> memory::type_of(std::string_view name) {
  const auto found = folder.entries.find(name);
  if (found == folder.entries.end()) return std::nullopt;
  return found->second.type;
}

std::optional<std::string> memory::file(std::string_view name) {
  const auto found = folder.entries.find(name);
  if (found == folder.entries.end() || found->second.type != EntryType::file) return std::nullopt;
  return found->second.bytes;
}

// Names come in the map's sorted order, whatever order they were made in; a file "a" holding "xyz"
// gives "a=xyz", and a link of that name "a=(link)".
std::vector<std::string> memory::listing() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : folder.entries) {
    names.push_back(name + "=" +
                    (entry.type == EntryType::file ? entry.bytes : type_name(entry.type)));
  }
  return names;
}

int memory::mode_of(std::string_view name) {
  const auto found = folder.entries.find(name);
  // The -1 for a missing name or anything but a file is what create_new takes as "no mode to
  // copy".
  return found == folder.entries.end() || found->second.type != EntryType::file
             ? -1
             : found->second.mode;
}

int memory::open_descriptors() { return static_cast<int>(folder.open.size()); }

int memory::syncs() { return folder.syncs; }

namespace {

bool others(std::string_view name) {
  const auto found = folder.entries.find(name);
  return found != folder.entries.end() && !found->second.owner.empty();
}

}  // namespace

// -1, with the error kept.
int refused(io::Cause cause) {
  folder.last_error = cause;
  return -1;
}

int create_new(const char* name, const char* like) {
  // These two refusals come before the fault check, so a create they turn away does not use up one
  // of the fault's counted calls.
  if (folder.unwritable) return refused(io::Cause::no_permission);
  if (folder.entries.contains(name)) return refused(io::Cause::exists);
  if (fails(memory::Call::create, name)) return refused(io::Cause::no_space);
  // The mode is taken over only from a file of the program's own: a model with 0600 gives 0600,
  // while a missing one, a non-file or another user's gives 0644.
  const int mode = others(like) ? -1 : memory::mode_of(like);
  Entry& made = folder.entries[name] = {memory::EntryType::file, "", mode >= 0 ? mode : 0644};
  made.bytes.reserve(1024);  // the catalogue's records, written one by one, in one allocation
  folder.open[folder.next_fd] = {name, true, 0};
  return folder.next_fd++;
}

bool sync(int fd) {
  Descriptor* d = descriptor(fd);
  ++folder.syncs;
  if (d != nullptr && !fails(memory::Call::sync, d->name)) return true;
  // refused() returns -1, so comparing it with 0 records the cause and yields false in one
  // expression.
  return refused(io::Cause::other) == 0;
}

bool close(int fd) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return false;
  // Asked before the erase below, which ends the life of *d. Only descriptors open for writing
  // count towards a close fault.
  const bool failed = d->writing && fails(memory::Call::close, d->name);
  // The descriptor is gone even when the close is reported as failed, so it must not be closed a
  // second time.
  folder.open.erase(fd);
  return !failed || refused(io::Cause::other) == 0;
}

bool replace(const char* from, const char* to, bool durably) {
  const auto source = folder.entries.find(from);
  const std::optional<memory::EntryType> target = memory::type_of(to);
  // The fault is asked for last, so only a replace that would otherwise succeed is counted. A link
  // or fifo at the target does not stop it: the entry itself is replaced.
  if (source == folder.entries.end() || target == memory::EntryType::directory || others(to) ||
      fails(memory::Call::replace, from)) {
    return refused(others(to) ? io::Cause::no_permission : io::Cause::other) == 0;
  }
  // Moved out before the erase destroys it. The target then takes the source's bytes, mode and
  // owner together, keeping nothing of its own.
  Entry moved = std::move(source->second);
  folder.entries.erase(source);
  folder.entries[to] = std::move(moved);
  if (durably) {
    ++folder.syncs;
    (void)fails(memory::Call::folder_sync, to);  // the file has the name all the same
  }
  return true;
}

// Directories and other users' entries are left standing without any report, so a caller that
// needs to know must look again.
void remove(const char* name) {
  const auto found = folder.entries.find(name);
  if (found != folder.entries.end() && found->second.type != memory::EntryType::directory &&
      found->second.owner.empty()) {
    folder.entries.erase(found);
  }
}

int open_regular(const char* name) {
  // The type must be exactly a file: a link is refused, not followed.
  if (memory::type_of(name) != memory::EntryType::file) return -1;
  folder.open[folder.next_fd] = {name, false, 0};
  return folder.next_fd++;
}

bool only_ours(int fd) {
  Descriptor* d = descriptor(fd);
  const auto found = d == nullptr ? folder.entries.end() : folder.entries.find(d->name);
  // 022 is the write bits of group and others: 0644 passes, 0664 does not. An unknown descriptor
  // counts as not ours here, whereas owned_by_us answers true for one.
  return found != folder.entries.end() && found->second.owner.empty() &&
         (found->second.mode & 022) == 0;
}

bool owned_by_another(const char* name, char (&owner)[owner_size]) {
  const auto found = folder.entries.find(name);
  if (found == folder.entries.end() || found->second.owner.empty()) return false;
  // Cut to fit the buffer and always terminated; when the answer is false, the buffer is left
  // untouched.
  std::snprintf(owner, sizeof owner, "%s", found->second.owner.c_str());
  return true;
}

Standing standing_at(const char* name) {
  // A missing name is sent through the file case, where the second look tells it apart from a real
  // file.
  switch (memory::type_of(name).value_or(memory::EntryType::file)) {
    case memory::EntryType::file: return memory::type_of(name) ? Standing::file : Standing::nothing;
    case memory::EntryType::directory: return Standing::folder;
    case memory::EntryType::link: return Standing::link;
    case memory::EntryType::fifo: return Standing::other;
  }
  return Standing::other;
}

bool owned_by_us(int fd, char (&owner)[owner_size]) {
  Descriptor* d = descriptor(fd);
  const auto found = d == nullptr ? folder.entries.end() : folder.entries.find(d->name);
  if (found == folder.entries.end() || found->second.owner.empty()) return true;
  std::snprintf(owner, sizeof owner, "%s", found->second.owner.c_str());
  return false;
}

Claimed claim_folder() {
  Claimed claim = {};
  if (folder.claimed) return claim;
  // Each step first sets the outcome that a fault at the next call would report, so the order of
  // the checks decides which one wins. A fault that fires returns at once, and the later calls are
  // not counted.
  claim.claim = Claim::another_copy;
  if (fails(memory::Call::claim, "")) return claim;
  claim.claim = Claim::another_program;
  if (fails(memory::Call::other_lock, "")) return claim;
  // Another user's lock file, which this one may not read, in a folder shared with the sticky
  // bit.
  if (fails(memory::Call::barred, "")) {
    // The lock file really appears in the folder under another owner, so remove() will leave it
    // there and replace() will refuse to put a file over it.
    memory::put(lock_name, "", 0600, "nobody");
    claim = {Claim::lock_file_barred, 0, false, {}, true, {"nobody", true, false}};
    return claim;
  }
  if (fails(memory::Call::lock, "")) {
    folder.no_lock = true;
    claim.claim = Claim::none;
    claim.error = static_cast<int>(io::Cause::other);
    return claim;
  }
  if (fails(memory::Call::unwritable, "")) {
    folder.unwritable = true;
    claim.claim = Claim::unwritable;
    claim.error = static_cast<int>(io::Cause::no_permission);
    return claim;
  }
  // Reached only when no fault fired; after any failed claim the folder stays unclaimed and may be
  // claimed again.
  folder.claimed = true;
  claim.claim = Claim::ours;
  return claim;
}

void release_folder() { folder.claimed = false; }

void release_folder_in_handler() {}

}  // namespace goods::file_system

// The double's descriptors carry their bytes too.
namespace io {

namespace memory = goods::file_system::memory;
using goods::file_system::Descriptor;
using goods::file_system::descriptor;
using goods::file_system::fails;
using goods::file_system::folder;
using goods::file_system::refused;

bool write_all(int fd, const void* bytes, std::size_t size) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || !d->writing) return false;
  const bool short_write = fails(memory::Call::write, d->name);
  // Half the bytes still land before the failure is reported: 88 asked for leaves 44 in the file,
  // so callers meet a partly written record.
  if (short_write) size /= 2;
  folder.entries[d->name].bytes.append(reinterpret_cast<const char*>(bytes), size);
  if (short_write) folder.last_error = Cause::no_space;  // as a full disk writes
  return !short_write;
}

std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size) {
  Descriptor* d = descriptor(fd);
  const auto found = d == nullptr ? folder.entries.end() : folder.entries.find(d->name);
  if (found == folder.entries.end()) return 0;
  const std::string& held = found->second.bytes;
  // Reads on from the descriptor's own position: 100 bytes held and 88 asked for gives 88, then
  // 12, then 0. No read fault is looked up here, unlike in read_at.
  const std::size_t n = d->read_at < held.size() ? std::min(size, held.size() - d->read_at) : 0;
  std::memcpy(bytes, held.data() + d->read_at, n);
  d->read_at += n;
  return n;
}

bool read_at(int fd, std::size_t offset, unsigned char* bytes, std::size_t size, std::size_t& got) {
  got = 0;
  Descriptor* d = descriptor(fd);
  const auto found = d == nullptr ? folder.entries.end() : folder.entries.find(d->name);
  if (found == folder.entries.end()) return false;
  if (fails(memory::Call::read, d->name)) return refused(Cause::other) == 0;
  const std::string& held = found->second.bytes;
  // Reaching the end is no failure: the result is true with got below size, or 0 at or past the
  // end. The descriptor's own position does not move.
  got = offset < held.size() ? std::min(size, held.size() - offset) : 0;
  // The offset is clamped so that the source pointer stays within the held bytes even when nothing
  // is copied.
  std::memcpy(bytes, held.data() + std::min(offset, held.size()), got);
  return true;
}

int last_error() { return static_cast<int>(folder.last_error); }

// Undoes the cast in last_error, which holds because the numbers passed around are the causes' own
// values.
Cause cause_of(int error) { return static_cast<Cause>(error); }

void system_words(int error, Language language, char (&words)[words_size]) {
  std::snprintf(words, sizeof words, "%s %d",
                language == Language::chinese ? encoding::gbk<"错误"> : "error", error);
}

}  // namespace io
