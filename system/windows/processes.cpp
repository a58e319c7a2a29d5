// This copy and the processes of its system on Windows, as the lock file's line names them: a
// process's creation time, the computer's name and the user's, in UTF-8.

#include <windows.h>

#include <cstdio>
#include <ctime>

#include "system/utc.h"
#include "system/windows/windows_parts.h"

namespace goods::file_system::windows {
namespace {

unsigned long long creation_of(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

void utf8_of(const wchar_t* name, bool given, char* out, std::size_t size, const char* fallback) {
  const int made = given ? WideCharToMultiByte(CP_UTF8, 0, name, -1, out, static_cast<int>(size),
                                               nullptr, nullptr)
                         : 0;
  if (made <= 0) std::snprintf(out, size, "%s", fallback);
}

LockOwner this_copy() {
  LockOwner self{};
  std::snprintf(self.build, sizeof self.build, "windows");
  self.process = GetCurrentProcessId();
  self.started = creation_of(GetCurrentProcess());
  write_utc(static_cast<long long>(std::time(nullptr)), self.since);
  wchar_t name[64];
  DWORD size = 64;
  utf8_of(name, GetComputerNameW(name, &size) != 0, self.host, "localhost");
  size = 64;
  utf8_of(name, GetUserNameW(name, &size) != 0, self.user, "?");
  return self;
}

// Gone where no process has the number, it has ended, or one made at another time has it;
// unseen where the system will not let this user look at it, or the line gives no time.
Seen seen(const LockOwner& owner) {
  if (owner.process == 0 || owner.process > 0xFFFFFFFFull) return Seen::gone;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(owner.process));
  if (process == nullptr) {
    return GetLastError() == ERROR_INVALID_PARAMETER ? Seen::gone : Seen::unseen;
  }
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  const unsigned long long created = creation_of(process);
  CloseHandle(process);
  if (!running) return Seen::gone;
  if (created == 0 || owner.started == 0) return Seen::unseen;
  return created == owner.started ? Seen::running : Seen::gone;
}

}  // namespace goods::file_system::windows
