// The data files on Windows: a new file made beside the old one, its buffers flushed, then a
// replacing, write-through move over the name (a plain rename fails where the name exists); the
// folder claimed with a named mutex, which the system lets go when the process ends.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "goods/file_system.h"

namespace goods::file_system {

int create_new(const char* name) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const unsigned part = size < 0x40000000 ? static_cast<unsigned>(size) : 0x40000000;
    const int n = _write(fd, bytes, part);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool sync(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool close(int fd) { return _close(fd) == 0; }

Replaced replace(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? Replaced::done
             : Replaced::refused;
}

void remove(const char* name) { DeleteFileA(name); }

int open_regular(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return -1;
  }
  return _open(name, _O_RDONLY | _O_BINARY);
}

std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const int n = _read(fd, bytes + got, static_cast<unsigned>(size - got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool claim_folder() {
  static HANDLE claim = nullptr;
  if (claim != nullptr) return true;
  char path[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(".", sizeof path, path, nullptr);
  if (length == 0 || length >= sizeof path) return true;
  // One name for each folder, however it is spelled: its full path, case folded, hashed.
  unsigned long long hash = 14695981039346656037ull;
  for (DWORD i = 0; i < length; ++i) {
    char c = path[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\dinggou-%016llx", hash);
  claim = CreateMutexA(nullptr, TRUE, name);
  if (claim == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  // The name is there: held by a copy that runs, or left by one that has just ended, whose
  // claim the system lets go of a moment later (abandoned, then ours).
  const DWORD waited = WaitForSingleObject(claim, 1000);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
  CloseHandle(claim);
  claim = nullptr;
  return false;
}

}  // namespace goods::file_system
