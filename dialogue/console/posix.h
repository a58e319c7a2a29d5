#pragma once
// What the POSIX files of the console's platform share: the terminal's settings
// (platform_posix.cpp), the signals (signals_posix.cpp) and the conversion for UTF-8 terminals
// (conversion_posix.cpp).

#include <cstddef>

namespace console::platform::posix {

// ---- the terminal, for the signal handlers: both are safe in a handler

// Puts back the settings the program found, if it has changed them.
void give_terminal_back();
// Puts back the settings the program had applied (after a stop, the shell may have changed
// them).
void take_terminal_again();

// ---- signals

// Installs the handlers: every signal that ends the program gives the terminal back first; a
// stop gives it back and takes it again on continuing. A signal the program's parent set to be
// ignored stays ignored.
void install_handlers();
// From now on a continue or a new size wakes a wait for input (a terminal's: nothing else is
// continued or resized), through the descriptor that wake_fd() gives, -1 until then.
void wake_waits();
int wake_fd();

// ---- conversion, where the terminal's locale is UTF-8

// Whether the locale that the environment names is UTF-8.
bool locale_is_utf8();
// Whether the language it names for messages is Chinese.
bool messages_are_chinese();
// Prepares the conversions that are needed: GBK to the terminal for the output, the
// terminal's UTF-8 to GBK for typed input. False for one the C library cannot make.
bool convert_output();
bool convert_input();
// Writes GBK bytes to standard output as UTF-8; the start of a character that the
// next write finishes is given out by finish_output(). False if not all could be written.
bool write_converted(const char* bytes, std::size_t size);
bool finish_output();
// A whole GBK text as UTF-8 in `utf8`, whose size is `room`; its length, 0 where it has no room
// or the C library no conversion.
std::size_t to_utf8(const char* bytes, std::size_t size, char* utf8, std::size_t room);
// Typed UTF-8 as GBK, which is never longer; a character without a GBK form becomes '?', and
// so does every sequence that is not UTF-8, one '?' a character as the key source takes it.
std::size_t to_gbk(const unsigned char* typed, std::size_t size, unsigned char* gbk);

}  // namespace console::platform::posix
