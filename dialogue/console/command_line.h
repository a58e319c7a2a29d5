#pragma once
// What the command line's answers need of the system, before the dialogue starts and without
// it: the user's language, the help's bytes out, where the manual is. Each system's platform
// file implements it, as it does platform.h.

#include <cstddef>
#include <string_view>

namespace console::platform {

// Whether the user reads Chinese: the language the environment names for messages
// (locale_named("LC_MESSAGES")) is zh; on Windows, where none is named, the user's own language.
bool user_reads_chinese();
// Writes GBK text to standard output as the dialogue's output goes there: converted for a
// terminal that speaks UTF-8, in the Windows console's own characters; false if not all of it
// could be written.
[[nodiscard]] bool write_answer(const char* bytes, std::size_t size);
// The help's last part, in GBK: the keys that edit a line on this system, the encoding, where
// the manual is.
std::string_view help_for_this_system(bool chinese);
// Whether `argument` asks for help as the system's own programs are asked ("/?" on Windows).
bool is_system_help(const char* argument);
// That option's row in the help's list of options, in GBK; empty where there is none.
std::string_view system_help_option(bool chinese);

}  // namespace console::platform
