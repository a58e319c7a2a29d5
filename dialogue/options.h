#pragma once
// The command line. The dialogue takes no arguments; these few are answered at once, before
// anything is read or written of the terminal or the data files.

namespace dialogue {

// Answers `--help` (or `-h`) and `--version` on standard output, and any other argument with a
// message on standard error; the exit status: 0, or 2 for an argument it does not know.
int answer_arguments(int argc, char** argv);

}  // namespace dialogue
