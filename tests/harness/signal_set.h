#pragma once
// The signals as the system itself has them, for the tests that send each one: found by
// asking the system, never from a list the program might share.

#include <string>
#include <vector>

namespace harness {

// Every signal number from 1 to SIGRTMAX that a program may catch and whose default action
// ends the process: each is raised, with its default action, in a child of its own, which
// either ends by it or is stopped, or goes on (and then exits).
const std::vector<int>& ending_signals();
// Those a program may catch whose default action lets the process go on (ignored, or a
// continue): the rest of the catchable ones but the stops.
const std::vector<int>& passing_signals();

// The signal's name as the system gives it, with its number.
std::string signal_name(int signal);

}  // namespace harness
