// The data files on Windows: a new file made beside the old one, its buffers flushed, then a
// replacing, write-through move over the name (a plain rename fails where the name exists); the
// folder claimed by a lock file in it, opened without sharing and deleted when it is closed, as
// Office and Access lock a shared document: the file is the folder's own, however the folder is
// reached (a short name, another drive letter, a share), and the system closes it when the
// process ends.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "goods/file_system.h"

namespace goods::file_system {
namespace {

constexpr const char* lock_name = ".dinggou.lock";
HANDLE lock_file = INVALID_HANDLE_VALUE;

bool exists(const char* name, DWORD& attributes) {
  attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES;
}

// Puts a file of the program's own at `name`, in the place of whatever stands there: a move
// onto a link replaces the link itself, where deleting it, or opening it, may reach what it
// leads to (under wine, a link of the system under it does not even say it is one). False if
// the move is refused (a file another process holds open without sharing).
bool put_own_file_at(const char* name) {
  char own[MAX_PATH];
  std::snprintf(own, sizeof own, "%s.%lu", name, GetCurrentProcessId());
  const HANDLE made =
      CreateFileA(own, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  CloseHandle(made);
  if (MoveFileExA(own, name, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(own);
  return false;
}

// What stands at the name is first made the program's own, so that the lock file deleted as it
// is closed is never another file.
HANDLE open_lock_file() {
  DWORD attributes;
  if (exists(lock_name, attributes)) (void)put_own_file_at(lock_name);
  return CreateFileA(lock_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

int create_new(const char* name, const char*) {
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

bool replace(const char* from, const char* to, bool durably) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durably ? MOVEFILE_WRITE_THROUGH : 0);
  return MoveFileExA(from, to, flags) != 0;
}

void remove(const char* name) {
  DWORD attributes;
  if (!exists(name, attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (put_own_file_at(name)) DeleteFileA(name);
}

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

// A copy that has just ended may still hold its lock file for a moment, or leave it being
// deleted: its claim is taken over within a second.
Claim claim_folder() {
  if (lock_file != INVALID_HANDLE_VALUE) return Claim::ours;
  DWORD error = 0;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 1000; Sleep(10)) {
    lock_file = open_lock_file();
    if (lock_file != INVALID_HANDLE_VALUE) return Claim::ours;
    error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
  }
  return error == ERROR_SHARING_VIOLATION ? Claim::held : Claim::none;
}

void release_folder() {
  if (lock_file != INVALID_HANDLE_VALUE) CloseHandle(lock_file);
  lock_file = INVALID_HANDLE_VALUE;
}

}  // namespace goods::file_system
