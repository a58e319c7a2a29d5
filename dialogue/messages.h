#pragma once
// The program's own messages about the folder it works in, on standard error, in the user's
// language (Chinese where the locale names it, as for --help) and encoding. The dialogue's own
// texts on standard output stay as they are beside them: a catalogue write that did not all go
// is told in the words of the step that made it, then why.

#include "goods/files.h"

namespace dialogue {

// What the claim of the folder found, where the program does not have it to itself.
void say_claim(const goods::Claimed& claimed);
// An argument that is no option, as it was given; one after an option that takes none.
void say_unknown_argument(const char* argument);
void say_extra_argument(const char* argument);
// The dialogue's output, or an option's answer, could not all be written: the system's reason.
void say_write_error(int error);
// Why the write of a data file is not whole, beside the dialogue's own words: what stands in
// its way (another user's file at one of its names, and who may remove it; something at the
// new file's name; a folder that takes no file), or the system's reason for the call that
// failed. Nothing where it is whole.
void say_why_not_written(const goods::FileWrite& written);

// The dialogue's own words for a catalogue write that did not all go: at start-up and after an
// order each has its own.
struct CatalogueWords {
  const char* cannot_open;   // no new file could be made or put in place: printed as a line
  const char* not_written;   // for each record not written whole, and for a sync that failed
  bool not_written_as_line;  // printed as a line, else as it is
};
// A catalogue write that did not all go, told: the dialogue's words, then why on standard
// error, but where the claim has told already that the folder takes no file (`folder_told`).
void report_catalogue_write(const goods::CatalogueWrite& written, const CatalogueWords& words,
                            bool folder_told);
// What kept a scan from the catalogue file, once; nothing where nothing did.
void say_scan_trouble(goods::Scan& scan);
// An order not recorded because a scan could not read the catalogue whole.
void say_not_recorded_from_a_part();

}  // namespace dialogue
