#pragma once
// The program's own messages about the folder it works in, on standard error, in the user's
// language (Chinese where the locale names it, as for --help) and encoding. The dialogue's own
// texts on standard output stay as they are beside them.

#include "goods/files.h"

namespace dialogue {

// What the claim of the folder found, where the program does not have it to itself.
void say_claim(const goods::Claimed& claimed);
// An argument that is no option, as it was given; one after an option that takes none.
void say_unknown_argument(const char* argument);
void say_extra_argument(const char* argument);
// The dialogue's output, or an option's answer, could not all be written: the system's reason.
void say_write_error(int error);
// The last write of the data file `name` did not get all its bytes to the disk: the system's
// reason, beside the dialogue's own words.
void say_not_written(const char* name);
// Where a write was not made because another user's file stands at one of its names: whose
// file it is, and who may remove it. Nothing otherwise.
void say_what_stands_in_the_way();
// What kept a scan from the catalogue file, once; nothing where nothing did.
void say_scan_trouble(goods::Scan& scan);
// An order not recorded because a scan could not read the catalogue whole.
void say_not_recorded_from_a_part();

}  // namespace dialogue
