// The folder's claim on Windows: a byte locked in a lock file in it. The file is the folder's
// own, however the folder is reached (a short name, another drive letter, a share), the system
// lets the lock go when the process ends, and the program built for Linux meets the same lock
// where wine (or a share served by Samba) makes it a POSIX record lock on the file. The lock
// file's line is written by the copy that holds the claim and judged by the copy that meets it.

#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>

#include <cstdio>

#include "system/claim.h"
#include "system/windows/windows_parts.h"

namespace goods::file_system {
namespace {

HANDLE lock_file = INVALID_HANDLE_VALUE;

// The claim as it came to `what`.
Claimed came_to(Claimed& claim, Claim what) {
  claim.claim = what;
  return claim;
}

// Everyone's SID, and this process's user's, in storage of their own.
PSID everyone() {
  static DWORD sid[4];
  static bool made = false;
  if (!made) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    made = InitializeSid(sid, &world, 1) != 0;
    if (made) *GetSidSubAuthority(sid, 0) = SECURITY_WORLD_RID;
  }
  return made ? static_cast<PSID>(sid) : nullptr;
}

PSID this_user() {
  static DWORD user[64];
  HANDLE token = nullptr;
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  const bool got = GetTokenInformation(token, TokenUser, user, sizeof user, &size) != 0;
  CloseHandle(token);
  return got ? reinterpret_cast<TOKEN_USER*>(user)->User.Sid : nullptr;
}

// Whether the file's access list lets everyone read it: an entry for everyone that allows it
// before any that denies it. (Under wine, what a Unix umask left of a new file's bits.)
bool everyone_may_read(HANDLE file) {
  static DWORD descriptor[1024];
  DWORD needed = 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL list = nullptr;
  if (!GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor, sizeof descriptor,
                               &needed) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted)) {
    return false;
  }
  if (!present || list == nullptr) return true;  // no list: no one is kept out
  for (DWORD i = 0; i < list->AceCount; ++i) {
    ACE_HEADER* entry = nullptr;
    if (!GetAce(list, i, reinterpret_cast<void**>(&entry))) return false;
    if (entry->AceType != ACCESS_ALLOWED_ACE_TYPE && entry->AceType != ACCESS_DENIED_ACE_TYPE) {
      continue;
    }
    const auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry);  // same layout: denied
    if ((allowed->Mask & FILE_READ_DATA) == 0 ||
        !EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone())) {
      continue;
    }
    return entry->AceType == ACCESS_ALLOWED_ACE_TYPE;
  }
  return false;
}

// Lets everyone read the lock file the program made, whatever the user's (or, under wine, the
// Unix umask's) default: its user may read, write and delete it, everyone else read it. Wine
// makes of that the bits 0664, its user's group having the user's own.
void let_everyone_read(HANDLE file) {
  if (everyone_may_read(file)) return;
  static DWORD list[64];
  PACL acl = reinterpret_cast<PACL>(list);
  PSID user = this_user();
  constexpr DWORD users = DELETE | SYNCHRONIZE | READ_CONTROL | FILE_GENERIC_READ |
                          FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                          FILE_WRITE_ATTRIBUTES;
  constexpr DWORD others_not = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_EXECUTE |
                               FILE_WRITE_ATTRIBUTES | WRITE_DAC | WRITE_OWNER;
  if (user == nullptr || everyone() == nullptr || !InitializeAcl(acl, sizeof list, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, users, user) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, everyone()) ||
      !AddAccessDeniedAce(acl, ACL_REVISION, others_not, everyone())) {
    return;
  }
  (void)SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                        nullptr);
}

// The lock file, made where it is missing, for everyone to read; shared, since every copy (and
// the Linux program) opens it to find whether its byte is locked. One this user may not write
// is opened for reading; one this user may not even read, not at all (ERROR_ACCESS_DENIED).
HANDLE open_lock_file() {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileA(lock_name, GENERIC_READ | GENERIC_WRITE | WRITE_DAC | READ_CONTROL,
                            share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    let_everyone_read(file);
    return file;
  }
  // A folder that takes no file has none to open either: ERROR_FILE_NOT_FOUND.
  file = CreateFileA(lock_name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
  return CreateFileA(lock_name, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool lock(HANDLE file) {
  OVERLAPPED from_the_start{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &from_the_start) != 0;
}

// Whether the lock file's name still leads to the file open as `file`: a copy that was ending
// may have deleted it between its open and its lock here.
bool still_named(HANDLE file) {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE named = CreateFileA(lock_name, 0, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

Named judge_line(HANDLE file, const LockOwner& self, Claimed& claim, bool held);

// The lock file opened and locked, or why not: ERROR_LOCK_VIOLATION where another copy holds
// it (the copy its line names then kept in `claim`), ERROR_SHARING_VIOLATION where a copy of old
// holds it unshared.
HANDLE open_and_lock(const LockOwner& self, DWORD& error, Claimed& claim) {
  const HANDLE file = open_lock_file();
  error = GetLastError();
  if (file == INVALID_HANDLE_VALUE) return file;
  if (lock(file) && still_named(file)) return file;
  error = GetLastError() == ERROR_LOCK_VIOLATION ? ERROR_LOCK_VIOLATION : ERROR_ACCESS_DENIED;
  if (error == ERROR_LOCK_VIOLATION) (void)judge_line(file, self, claim, true);
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

// Whether the file open as `file` is the folder's own lock file, not one that a link at the
// name leads to: its final path is the folder's, with the lock file's name.
bool named_here(HANDLE file) {
  const HANDLE folder = CreateFileA(".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  char here[MAX_PATH + 32], there[MAX_PATH + 32];
  const DWORD n = GetFinalPathNameByHandleA(folder, here, MAX_PATH, FILE_NAME_NORMALIZED);
  CloseHandle(folder);
  if (n == 0 || n >= MAX_PATH) return false;
  std::snprintf(here + n, sizeof here - n, "%s%s", here[n - 1] == '\\' ? "" : "\\", lock_name);
  const DWORD m = GetFinalPathNameByHandleA(file, there, sizeof there, FILE_NAME_NORMALIZED);
  return m > 0 && m < sizeof there && lstrcmpiA(here, there) == 0;
}

// Once the folder is the program's, what stands at the lock file's name and is not the folder's
// own file (a link) is replaced by a file of the program's own, so that the file it deletes at
// the end is never another: the new file is locked before the one locked so far lets go, and
// the link is replaced once nothing of the program holds what it leads to.
HANDLE own_lock_file(HANDLE locked) {
  if (named_here(locked)) return locked;
  char own[MAX_PATH];
  std::snprintf(own, sizeof own, "%s.%lu", lock_name, GetCurrentProcessId());
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE made = CreateFileA(own, GENERIC_READ | GENERIC_WRITE | WRITE_DAC | READ_CONTROL,
                                  share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (made == INVALID_HANDLE_VALUE) return locked;
  let_everyone_read(made);
  if (!lock(made)) {
    CloseHandle(made);
    DeleteFileA(own);
    return locked;
  }
  CloseHandle(locked);
  if (MoveFileExA(own, lock_name, MOVEFILE_REPLACE_EXISTING) && still_named(made)) return made;
  CloseHandle(made);
  DeleteFileA(own);
  return INVALID_HANDLE_VALUE;
}

long long no_boot_known() { return -1; }  // Windows lines name no boot

// What the line in the lock file names. Where another copy holds the lock, the byte it locks
// (the line's first, always the 'd' of "dinggou") cannot be read: the rest is read after it.
Named judge_line(HANDLE file, const LockOwner& self, Claimed& claim, bool held) {
  char bytes[lock_line_size];
  DWORD n = 0;
  OVERLAPPED at{};
  at.Offset = held ? 1 : 0;
  bytes[0] = 'd';
  char* into = held ? bytes + 1 : bytes;
  if (!ReadFile(file, into, sizeof bytes - 1, &n, &at) || n == 0) return Named::nobody;
  const Here here{self, no_boot_known, windows::seen};
  NamedCopy& named = claim.copy;
  const Named said = what_the_line_names(bytes, n + (held ? 1 : 0), here, named.copy);
  named.named = said;
  named.locked = held;
  claim.names_copy = said != Named::nobody && (held || said != Named::gone);
  return said;
}

void write_line(HANDLE file, const LockOwner& self) {
  char line[lock_line_size];
  const DWORD size = static_cast<DWORD>(write_lock_line(self, line));
  DWORD written = 0;
  OVERLAPPED from_the_start{};
  if (WriteFile(file, line, size, &written, &from_the_start) && written == size &&
      SetFilePointer(file, static_cast<LONG>(size), nullptr, FILE_BEGIN) !=
          INVALID_SET_FILE_POINTER) {
    SetEndOfFile(file);
  }
}

// A folder at the lock file's name: removed where it is empty. False, with the reason in
// `error`, where it stays.
bool clear_folder_at_lock_name(int& error) {
  DWORD attributes;
  if (!windows::exists(lock_name, attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  if (RemoveDirectoryA(lock_name)) return true;
  error = static_cast<int>(GetLastError());
  return false;
}

// Where a file stands at the lock file's name that this user may not open: true, with its owner
// as the system names the account (empty where it will not say) in `refused`.
bool note_barring(Claimed& refused) {
  DWORD attributes;
  if (!windows::exists(lock_name, attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  refused.barred = true;
  Barring& barring = refused.barring;
  barring = Barring{{}, true, true};
  static DWORD descriptor[256];
  DWORD needed = 0;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  wchar_t name[owner_size], domain[64];
  DWORD name_size = owner_size, domain_size = 64;
  SID_NAME_USE use;
  const bool named =
      GetFileSecurityA(lock_name, OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor,
                       &needed) &&
      GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner != nullptr &&
      LookupAccountSidW(nullptr, owner, name, &name_size, domain, &domain_size, &use);
  windows::utf8_of(name, named, barring.owner, "");
  return true;
}

}  // namespace

// A copy that has just ended may still be deleting its lock file (access denied until it is
// gone): its claim is taken over within a second.
Claimed claim_folder() {
  Claimed claim = {};
  if (lock_file != INVALID_HANDLE_VALUE) return claim;
  const LockOwner self = windows::this_copy();
  DWORD error = 0;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 1000; Sleep(10)) {
    if (!clear_folder_at_lock_name(claim.error)) return came_to(claim, Claim::not_a_file);
    const HANDLE locked = open_and_lock(self, error, claim);
    if (locked == INVALID_HANDLE_VALUE) {
      if (error != ERROR_ACCESS_DENIED) break;
      continue;
    }
    const Claim said = claim_for(judge_line(locked, self, claim, false));
    if (said != Claim::ours) {
      CloseHandle(locked);
      return came_to(claim, said);
    }
    claim.names_copy = false;
    lock_file = own_lock_file(locked);
    if (lock_file != INVALID_HANDLE_VALUE) {
      write_line(lock_file, self);
      return claim;
    }
    error = ERROR_ACCESS_DENIED;  // another copy came between: it holds the name now
  }
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
    return came_to(claim, Claim::another_copy);
  }
  // Still refused after a second, not by a copy that was ending: a lock file this user may not
  // open, whose copy may run, is never taken for a left-over; else the folder takes no file. A
  // folder the user may not write refuses the lock file's making, and then has none to open.
  if (error == ERROR_ACCESS_DENIED && note_barring(claim)) {
    return came_to(claim, Claim::lock_file_barred);
  }
  if (error == ERROR_FILE_NOT_FOUND) error = ERROR_ACCESS_DENIED;
  claim.error = static_cast<int>(error);
  return came_to(claim, error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
                            ? Claim::unwritable
                            : Claim::none);
}

// Deleted while it is still locked, so that no copy takes a lock on a file that is going.
void release_folder() {
  release_folder_in_handler();
  if (lock_file != INVALID_HANDLE_VALUE) CloseHandle(lock_file);
  lock_file = INVALID_HANDLE_VALUE;
}

// The file at the name is the program's own since the claim (a link there was replaced), so
// the name's still leading to it is enough. Its final path is no test here: once the file has
// been moved onto the name through another handle, wine may still give the old name for it.
void release_folder_in_handler() {
  if (lock_file != INVALID_HANDLE_VALUE && still_named(lock_file)) DeleteFileA(lock_name);
}

}  // namespace goods::file_system
