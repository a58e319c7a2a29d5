// The console's events on Windows, the counterpart of signals: they come on a thread of their
// own. Ctrl-C, Ctrl-Break, the window closed, the user logging off: the code pages go back,
// then the event takes its usual course and ends the program.

#include <windows.h>

#include "dialogue/platform.h"
#include "dialogue/windows.h"

namespace console::platform {
namespace {

BOOL WINAPI on_console_event(DWORD) {
  windows::give_back_code_pages();
  return FALSE;
}

}  // namespace

void windows::handle_console_events() { SetConsoleCtrlHandler(on_console_event, TRUE); }

// Nothing holds the console's events yet.
void hold_signals() {}
void let_signals_go() {}

}  // namespace console::platform
