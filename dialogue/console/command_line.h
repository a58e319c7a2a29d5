#pragma once
// What the command line's answers need of the system, before the dialogue starts and without
// it: the user's language, the help's bytes out, and the facts of the system that the help
// tells (its sentences are the help's own). Each system's platform file implements it, as it
// does platform.h.

#include <cstddef>
#include <string_view>

#include "dialogue/console/words.h"

namespace console::platform {

// Whether the user reads Chinese: the language the environment names for messages
// (locale_named("LC_MESSAGES")) is zh; on Windows, where none is named, the user's own language.
bool user_reads_chinese();
// Writes GBK text to standard output as the dialogue's output goes there: converted for a
// terminal that speaks UTF-8, in the Windows console's own characters. 0, or the system's reason
// (an errno, or GetLastError() on Windows) where not all of it could be written.
[[nodiscard]] int write_answer(const char* bytes, std::size_t size);
// What the help tells of this system (words.h).
HelpFacts help_facts();

}  // namespace console::platform
