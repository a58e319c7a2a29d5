#pragma once
// A console platform of bytes in memory, for running the console and the dialogue in-process:
// the fuzzer and the console's own tests. Input comes in arrivals, each a run of bytes that
// arrives a given time after the one before it has been read, as key presses and pastes arrive
// at a terminal; output is counted, and kept as far as a fixed buffer holds it.

#include <cstddef>
#include <string_view>

#include "dialogue/console/words.h"
#include "system/platform.h"

namespace console::platform {

struct Arrival {
  std::string_view bytes;
  int after_ms = 0;  // how long after the one before it was read; 0: at once
  // What comes with it, as a signal that interrupts a wait for input: the terminal's new width
  // (0: the same), the program continued after a stop.
  int columns = 0;
  bool continued = false;
};

// What the next run reads and what start() and line_settings() report: by default one arrival,
// no terminal. A terminal that `edits` keeps key mode for the run: the console edits lines
// itself.
void set_input(const unsigned char* bytes, std::size_t size);
void set_input(const Arrival* arrivals, std::size_t count, Streams streams, bool edits = false,
               LineSettings settings = {});

// The width start() finds the terminal at: default_columns until set.
void set_columns(int columns);
// The user's language, and the system's word for a folder in Chinese, that the command line and
// the messages see: English, and Linux's 目录, until set.
void set_language(bool chinese, HelpFacts::Folder folder = HelpFacts::Folder::mulu);

// The files the next run finds for read_init_file (by path; the home folder is "/home"), until
// set again.
struct InitFile {
  std::string_view path, bytes;
};
void set_init_files(const InitFile* files, std::size_t count);
// The environment environment() reports, "NAME=value" each; none until set.
void set_environment(const char* const* variables, std::size_t count);

// What has been written since the last set_input, as far as the buffer holds it.
std::string_view output();
// What has been written to standard error since the last set_input, as far as a buffer holds it.
std::string_view errors();
// The longest wait for input asked for since the last set_input (-1: for ever).
int longest_wait_ms();
// Each time since the last set_input that the bracketing of pastes was asked or given back, and
// how much output had been written then: "on 3, off 9, ".
std::string_view bracketing();

}  // namespace console::platform
