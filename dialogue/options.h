#pragma once
// The command line. The dialogue takes no arguments; these few are answered at once, before
// anything is read or written of the terminal or the data files.

namespace dialogue {

// Answers `--help` (or `-h`, and `/?` on Windows) and `--version` on standard output, in
// Chinese where the user reads it and in the locale's encoding, and any other argument with
// a message on standard error; the exit status: 0, 1 if the answer could not be written, or 2
// for an argument it does not know.
int answer_arguments(int argc, char** argv);

}  // namespace dialogue
