// The console's events on Windows, the counterpart of signals: they come on a thread of their
// own. Ctrl-C, Ctrl-Break, the window closed, the user logging off: the code pages go back,
// then the event takes its usual course and ends the program; while a step holds them (an order
// being recorded), the thread waits for the step to end first.

#include <windows.h>

#include "dialogue/console/windows.h"
#include "system/platform.h"

namespace console::platform {
namespace {

// Set while nothing is held; made on first use.
HANDLE free_to_act = nullptr;
void (*volatile ending_step)() = nullptr;

HANDLE free_to_act_event() {
  if (free_to_act == nullptr) free_to_act = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  return free_to_act;
}

BOOL WINAPI on_console_event(DWORD) {
  if (free_to_act != nullptr) WaitForSingleObject(free_to_act, INFINITE);
  windows::give_back_code_pages();
  if (ending_step != nullptr) ending_step();
  return FALSE;
}

}  // namespace

void windows::handle_console_events() {
  (void)free_to_act_event();  // before the handler can run
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void hold_signals() { ResetEvent(free_to_act_event()); }

void when_ending(void (*last_step)()) { ending_step = last_step; }

void let_signals_go() {
  if (free_to_act != nullptr) SetEvent(free_to_act);
}

}  // namespace console::platform
