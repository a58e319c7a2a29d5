#pragma once
// What the end-to-end tests run the built program with, one concept a file: the program and
// its process (program.h), waits within a limit (waits.h), work folders (work_dir.h), a running
// program (running.h) on pipes (pipe_run.h) or on a pseudo-terminal (pty_run.h), bytes as
// the tests compare them (bytes.h), mounts of a test's own (mounts.h), and the system's own
// signals (signal_set.h). Nothing sleeps to synchronise: a test waits for an expected text or a
// terminal mode, with a generous limit after which it fails.

#include "tests/bytes.h"
#include "tests/mounts.h"
#include "tests/pipe_run.h"
#include "tests/program.h"
#include "tests/pty_run.h"
#include "tests/running.h"
#include "tests/signal_set.h"
#include "tests/waits.h"
#include "tests/work_dir.h"
