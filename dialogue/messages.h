#pragma once
// The program's own messages about the folder it works in, on standard error, in the user's
// language (Chinese where the locale names it, as for --help) and encoding. The dialogue's own
// texts on standard output stay as they are beside them.

#include "goods/files.h"

namespace dialogue {

// What the claim of the folder found, where the program does not have it to itself.
void say_claim(goods::Claim claim);
// An argument that is no option.
void say_unknown_argument(const char* argument);
// Where a write was not made because another user's file stands at one of its names: whose
// file it is, and who may remove it. Nothing otherwise.
void say_what_stands_in_the_way();

}  // namespace dialogue
