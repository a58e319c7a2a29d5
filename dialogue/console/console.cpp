#include "dialogue/console/console.h"

#include <cstring>

#include "dialogue/console/command_line.h"
#include "dialogue/console/editing.h"
#include "dialogue/console/line_source.h"
#include "dialogue/console/output.h"
#include "dialogue/console/typed.h"
#include "system/platform.h"

namespace console {
namespace {

// All the console holds from start() to finish().
struct Console {
  platform::Streams streams;
  Output output;
  KeySource key_source;
  Pending pending;
  Kind asked = Kind::number;  // the kind of the last prompt, whose line is pending
  Editing editing;
};
Console state;

// After a stop and a continue at a key read, the screen may have changed: the question the key
// read waits on is shown again, the row it is on or, for one printed as a line, the row before.
void show_question_again() {
  const std::string_view row = last_row(state.output.rows);
  const std::string_view question = row.empty() ? previous_row(state.output.rows) : row;
  if (question.empty()) return;
  rows_stand_still(state.output);
  print("\r");
  print(question);
  if (row.empty()) {
    print("\n");
  } else if (!state.streams.plain) {
    print("\x1b[K");
  }
  rows_follow_text(state.output, false);
}

// Where the terminal stays in key mode for the run, a key read waits here, so that it sees a
// stop and a continue.
void wait_for_key() {
  while (!key_waiting(state.key_source) && !platform::input_waiting(-1)) {
    (void)platform::take_resized();  // the terminal moves its rows itself
    if (platform::take_continued()) {
      take_settings_again(state.editing);
      show_question_again();
    }
  }
}

// A key read where the terminal stays in key mode. A paste is no answer: one that comes to a
// key read (pasted while a line was edited, after its Enter) is passed over whole.
int editing_key() {
  for (;;) {
    wait_for_key();
    const Key key = next_key(state.key_source, state.output);
    if (!begins_paste(key)) return key.code;
    for (Key pasted; !ends_paste(pasted);) {
      pasted = next_key(state.key_source, state.output);
      if (pasted.code == key_end_of_input) return key_end_of_input;
    }
  }
}

// Lines come from the editor where the terminal stays in key mode for the run; otherwise as the
// terminal's line mode or a pipe gives them.
LineSource line_source(Kind kind) {
  const bool editing = platform::mode() == platform::Mode::editing;
  return {editing ? &state.editing : nullptr, state.key_source, state.output, kind};
}

}  // namespace

void start() {
  // A run after another in the same process (the tests', the fuzzer's) begins as the first did.
  // The first finds the state as the program was loaded, and leaves untouched the pages that
  // the line editor's buffers take until a line is edited.
  static bool run_before = false;
  if (run_before) state = Console{};
  run_before = true;
  state.streams = platform::start();
  state.key_source.terminal = state.streams.input_terminal;
  state.key_source.utf8 = state.streams.utf8_keys;
  state.editing.editor.plain = state.streams.plain;
  take_settings_again(state.editing);
  state.output.keeps_rows = platform::mode() == platform::Mode::editing;
}

void finish() {
  flush(state.output);
  platform::finish();
}

Controls controls_shown() {
  return state.streams.output_terminal ? Controls::as_carets : Controls::as_bytes;
}

void print(const char* literal) { put(state.output, literal, std::strlen(literal)); }

void print(std::string_view literal) { put(state.output, literal.data(), literal.size()); }

void print_line(const char* literal) {
  print(literal);
  put(state.output, "\n", 1);
}

void print(const Text& text) { put(state.output, text.bytes, text.size); }

void print_number(std::int64_t value, int width) {
  Text text;
  append_number(text, value, width);
  print(text);
}

int write_answer(std::string_view gbk) { return platform::write_answer(gbk.data(), gbk.size()); }

bool user_reads_chinese() { return platform::user_reads_chinese(); }

HelpFacts help_facts() { return platform::help_facts(); }

void write_message(std::string_view gbk) {
  flush(state.output);
  platform::write_message(gbk.data(), gbk.size());
}

// Each run between control bytes in one piece, so that no character is parted.
void write_message_as_given(std::string_view bytes) {
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t to = from;
    while (to < bytes.size() && !is_control(static_cast<unsigned char>(bytes[to]))) ++to;
    if (to > from) platform::write_message_as_given(bytes.data() + from, to - from);
    if (to == bytes.size()) break;
    const char caret[2] = {'^', static_cast<char>(bytes[to] ^ 0x40)};
    platform::write_message_as_given(caret, sizeof caret);
    from = to + 1;
  }
}

void write_message_from_system(std::string_view utf8) {
  platform::write_message_from_system(utf8.data(), utf8.size());
}

int output_error() { return platform::output_error(); }

int read_key() {
  hold_rest_of_line(state.pending, line_source(state.asked));
  if (!state.streams.input_terminal) {
    const int b = next_byte(state.key_source, state.output);
    return b < 0 ? key_end_of_input : b;
  }
  flush(state.output);
  if (platform::mode() == platform::Mode::editing) return editing_key();
  // If the terminal refuses key mode, the key is read as the terminal stands.
  const bool key_mode = platform::enter_key_mode();
  const Key key = next_key(state.key_source, state.output);
  if (key_mode) platform::leave_key_mode();
  return key.code;
}

void complete_from(Completions completions) { state.editing.completions = completions; }

Item read_number(std::int32_t& value, Kind of) {
  state.asked = of;
  return take_number(state.pending, line_source(of), value);
}

bool read_word(char* word, std::size_t bound, Kind of) {
  state.asked = of;
  return take_word(state.pending, line_source(of), word, bound);
}

void hold_signals() { platform::hold_signals(); }

void let_signals_go() {
  flush(state.output);  // what the step printed is part of it
  platform::let_signals_go();
}

void when_ending(void (*last_step)()) { platform::when_ending(last_step); }

}  // namespace console
