#pragma once
// What the tests run the program with, one concept a file. This header brings in those of the
// end-to-end tests; the rest a test includes where it needs them.
//
// End to end, the built program:
//   program.h       the program and its process (its user, limits, environment, wrapper)
//   waits.h         waits within a limit: nothing sleeps to synchronise; a test waits for an
//                   expected text or a terminal mode, with a generous limit after which it fails
//   work_dir.h      work folders, made and removed, or another view of one
//   running.h       a running program, on pipes (pipe_run.h) or a pseudo-terminal (pty_run.h)
//   bytes.h         bytes as the tests compare them: by length and first difference
//   mounts.h        mounts of a test's own: a small tmpfs, a second view (bindfs), read-only
//   signal_set.h    the system's own signals, as it ends a process on them
//   screen_model.h  a terminal's screen, fed the output: its rows and cursor
//   tmux.h          a real terminal emulator, tmux, whose screen the test reads
//   windows_parent.cpp  a parent for the .exe in a console window: the code pages and title
//                       before and after it
// In-process, through the doubles (tests/doubles/):
//   console_input.h     the console reading arrivals of bytes: a case of input and reads
//   ../doubles/platform_buffer.h     the console's system part: arrivals in, the output kept
//   ../doubles/file_system_memory.h  the data files' system part: a folder in memory, faults
//                                    as data
// Both:
//   expected.h      the tests' own copies of the program's texts and files
//   reasons.h       the system's reasons in Chinese, as the C library's catalogue gives them

#include "tests/harness/bytes.h"
#include "tests/harness/mounts.h"
#include "tests/harness/pipe_run.h"
#include "tests/harness/program.h"
#include "tests/harness/pty_run.h"
#include "tests/harness/running.h"
#include "tests/harness/signal_set.h"
#include "tests/harness/waits.h"
#include "tests/harness/work_dir.h"
