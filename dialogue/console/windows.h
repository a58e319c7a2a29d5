#pragma once
// What the Windows files of the console's platform share: the code pages (platform_windows.cpp)
// and the console's events (signals_windows.cpp).

namespace console::platform::windows {

// Gives the user's code pages and the window's title back, once, if the program set its own;
// safe on any thread.
void give_back_code_pages();
// Handles the console's events from now on: Ctrl-C, Ctrl-Break, the window closed, the user
// logging off.
void handle_console_events();

}  // namespace console::platform::windows
