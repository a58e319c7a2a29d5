// The data files' calls on Windows: a new file made beside the old one, its buffers flushed,
// then a replacing, write-through move over the name (a plain rename fails where the name
// exists); what stands at a name from its attributes.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "system/file_system.h"
#include "system/windows/windows_parts.h"

namespace goods::file_system {
namespace {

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

}  // namespace

bool windows::exists(const char* name, DWORD& attributes) {
  attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES;
}

int create_new(const char* name, const char*) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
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
  if (!windows::exists(name, attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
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

Standing standing_at(const char* name) {
  DWORD attributes;
  if (!windows::exists(name, attributes)) return Standing::nothing;
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Standing::link
         : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Standing::folder
                                                          : Standing::file;
}

// A file's owner is not the program's concern here: wine gives every file to the user it runs
// as, and Windows keeps who may write a file in its access list.
bool only_ours(int) { return true; }
bool owned_by_us(int, char (&)[owner_size]) { return true; }

bool owned_by_another(const char*, char (&)[owner_size]) { return false; }

}  // namespace goods::file_system
