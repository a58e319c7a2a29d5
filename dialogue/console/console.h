#pragma once
// The console: the one place that touches the terminal, standard input and standard output.
// Screens print GBK text and read keys, numbers and words through it, and nothing else; what
// differs between systems sits behind platform.h.
//
// Its rooms, each calling only those after it: typed input (typed.h: the pending line, numbers
// and words), the line's source (line_source.h: the line editor at work, editing.h with
// line_editor.h, or the terminal's line mode, or a pipe), the key source (keys.h) and the rules
// of characters (encoding/characters.h); the output buffer (output.h, with the rows it has
// written, written_rows.h) and the text builder (text.h) serve them all. This file keeps
// their one state, the prints, the key-read policy and the choice of where a line comes from.
// The screens see the console through this file alone, with its words (words.h) and the text
// builder; the rooms stay behind it.
//
// Everything printed is on the screen before the program waits for a key or a line. A key read
// takes the key press after the pending line, unechoed and without Enter; the line stays for
// the next prompt. On a terminal that keeps key mode for the run, a line is typed through the
// console's own line editor, elsewhere in the terminal's own line mode or as a pipe gives it.
// The terminal is given back as it was found on every way out, signals included.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/console/text.h"
#include "dialogue/console/words.h"

namespace console {

// Decides once what the streams are (terminals or not, which encoding) and begins a run as the
// first run of the process begins: nothing buffered, nothing pending, no earlier lines.
void start();
// Writes out what is buffered and gives the terminal back as it was found.
void finish();

// The program's own texts, as they stand.
void print(const char* literal);
void print_line(const char* literal);  // the text and a line break
void print(std::string_view literal);
void print(const Text& text);
void print_number(std::int64_t value, int width = 0);
// How variable text shows its control bytes in this run: as ^X where the output is a terminal.
Controls controls_shown();
template <std::size_t N>
void print_variable(const char (&variable)[N]) {
  Text text;
  append_variable(text, variable, N, 0, controls_shown());
  print(text);
}

// For the command line, without the dialogue (see platform.h): an answer on standard output;
// 0, or the system's reason where it could not all be written.
[[nodiscard]] int write_answer(std::string_view gbk);
bool user_reads_chinese();
// A message of the program's own in GBK on standard error, in the user's encoding, after what
// the dialogue printed before it.
void write_message(std::string_view gbk);
// Bytes the user gave (an argument) within such a message, as they were given, but for their
// control bytes, shown as ^X (^[ for ESC, ^? for DEL) whatever the stream: an argument never
// acts on the terminal.
void write_message_as_given(std::string_view bytes);
// Text the system gave in UTF-8 (a user's name, a host's) within such a message, converted for
// the user's terminal and shown safely.
void write_message_from_system(std::string_view utf8);
// The system's reason for the first write of the dialogue's output that failed; 0 if none has.
int output_error();
HelpFacts help_facts();

// Where Tab finds the words it completes, from now on in the run.
void complete_from(Completions completions);

// One key press: 0-255, key_other or key_end_of_input.
[[nodiscard]] int read_key();

// The next number or word of typed input (typed.h). `of`: the kind of prompt, whose earlier
// lines Up and Down bring back on a terminal.
[[nodiscard]] Item read_number(std::int32_t& value, Kind of = Kind::number);
[[nodiscard]] bool read_word(char* word, std::size_t bound, Kind of);
template <std::size_t N>
[[nodiscard]] bool read_word(char (&word)[N], Kind of) {
  return read_word(word, N - 1, of);
}

// Around a step that must not be cut in half (recording an order): a signal that would end the
// program waits until the signals are let go, and what the step printed has been written out.
void hold_signals();
void let_signals_go();
// What a signal (a console event) that ends the program does last: only what is safe in a
// signal handler.
void when_ending(void (*last_step)());

}  // namespace console
