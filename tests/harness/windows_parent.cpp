// A parent for the Windows program in a console window: it notes the console's code pages and
// its title,
// runs the program, and notes them again once the program has ended, however it ended. It
// lives through Ctrl-C itself, as a shell does. Writes "before" and "after" in its directory.
//   dinggou_window_parent PROGRAM

#include <windows.h>

#include <cstdio>

namespace {

BOOL WINAPI stay(DWORD) { return TRUE; }  // not inherited, unlike ignoring Ctrl-C

void note(const char* file) {
  wchar_t title[1024] = {};
  GetConsoleTitleW(title, 1024);
  char utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (FILE* out = std::fopen(file, "wb")) {
    std::fprintf(out, "%u %u\n%s\n", GetConsoleCP(), GetConsoleOutputCP(), utf8);
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SetConsoleCtrlHandler(stay, TRUE);
  note("before");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  note("after");
  return 0;
}
