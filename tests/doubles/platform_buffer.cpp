// The console's platform part for the fuzzer and the in-process tests. On a "terminal", a line
// read returns one line of the current arrival, as a terminal's line mode does, and a key read
// what is there of it. A dialogue that keeps printing without taking input stops here.

#include "tests/doubles/platform_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogue/console/command_line.h"
#include "dialogue/console/limits.h"

namespace console::platform {
namespace {

Arrival one_arrival;
const Arrival* arrivals = nullptr;
std::size_t arrivals_left = 0;
std::size_t at = 0;  // in the current arrival, arrivals[0]
Streams given{};
LineSettings given_settings{};
bool edits = false;
Mode mode_now = Mode::lines;
int longest_wait = 0;
int terminal_columns = default_columns;
bool resized = false;
bool continued = false;
bool chinese = false;
HelpFacts::Folder folder_word = HelpFacts::Folder::mulu;

char kept[1 << 16];
std::size_t kept_size = 0;
char messages[4096];
std::size_t messages_size = 0;
char bracketing_log[4096];
std::size_t bracketing_size = 0;
bool bracketed = false;
std::size_t output_since_input = 0;

// More than any screen prints for the words of one read buffer: a line of 2048 words that are
// no goods number shows 2048 number prompts.
constexpr std::size_t output_without_input_limit = std::size_t{16} << 20;

bool current_left() { return arrivals_left > 0 && at < arrivals[0].bytes.size(); }

// What comes with an arrival, as its signal would.
void deliver(const Arrival& arrival) {
  if (arrival.columns > 0) {
    terminal_columns = arrival.columns;
    resized = true;
  }
  continued = continued || arrival.continued;
}

// Moves to the next arrival once the current one is read; false if there is none.
bool next_arrival() {
  while (arrivals_left > 0 && !current_left()) {
    ++arrivals;
    --arrivals_left;
    at = 0;
    if (arrivals_left > 0) deliver(arrivals[0]);
  }
  return arrivals_left > 0;
}

}  // namespace

void set_input(const unsigned char* bytes, std::size_t size) {
  one_arrival = {std::string_view(reinterpret_cast<const char*>(bytes), size), 0};
  set_input(&one_arrival, 1,
            Streams{.input_terminal = false, .output_terminal = false, .utf8_keys = false});
}

void set_columns(int columns) { terminal_columns = columns; }

void set_input(const Arrival* first, std::size_t count, Streams as, bool editing,
               LineSettings settings) {
  arrivals = first;
  arrivals_left = count;
  at = 0;
  given = as;
  given_settings = settings;
  edits = as.input_terminal && editing;
  resized = continued = false;
  longest_wait = 0;
  kept_size = 0;
  messages_size = 0;
  output_since_input = 0;
  bracketing_size = 0;
  bracketed = false;
}

std::string_view output() { return std::string_view(kept, kept_size); }

std::string_view errors() { return std::string_view(messages, messages_size); }

int longest_wait_ms() { return longest_wait; }

std::string_view bracketing() { return std::string_view(bracketing_log, bracketing_size); }

// Asked as the POSIX part asks: only a change is written.
void bracket_pastes(bool on) {
  if (on == bracketed) return;
  bracketed = on;
  const int n =
      std::snprintf(bracketing_log + bracketing_size, sizeof bracketing_log - bracketing_size,
                    "%s %zu, ", on ? "on" : "off", kept_size);
  if (n > 0 && bracketing_size + static_cast<std::size_t>(n) < sizeof bracketing_log) {
    bracketing_size += static_cast<std::size_t>(n);
  }
}

Streams start() {
  mode_now = edits ? Mode::editing : Mode::lines;
  return given;
}

LineSettings line_settings() { return given_settings; }

void finish() { bracket_pastes(false); }

void write(const char* bytes, std::size_t size) {
  const std::size_t room = sizeof kept - kept_size;
  std::memcpy(kept + kept_size, bytes, size < room ? size : room);
  kept_size += size < room ? size : room;
  output_since_input += size;
  if (output_since_input > output_without_input_limit) std::abort();  // a screen in a loop
}

int output_error() { return 0; }

void write_message_as_given(const char* bytes, std::size_t size) { write_message(bytes, size); }

void write_message_from_system(const char* bytes, std::size_t size) { write_message(bytes, size); }

void write_message(const char* bytes, std::size_t size) {
  const std::size_t room = sizeof messages - messages_size;
  std::memcpy(messages + messages_size, bytes, size < room ? size : room);
  messages_size += size < room ? size : room;
}

void set_language(bool in_chinese, HelpFacts::Folder folder) {
  chinese = in_chinese;
  folder_word = folder;
}

bool user_reads_chinese() { return chinese; }

int write_answer(const char* bytes, std::size_t size) {
  write(bytes, size);
  return 0;
}

HelpFacts help_facts() {
  return {HelpFacts::Editing::line_editor, HelpFacts::Encoding::gbk_or_locales_utf8,
          HelpFacts::Manual::man_page, false, folder_word};
}

// Called for every byte in key mode: kept to plain pointers and the C library.
std::size_t read(unsigned char* bytes, std::size_t size) {
  if (!next_arrival()) return 0;
  const char* from = arrivals[0].bytes.data() + at;
  const std::size_t left = arrivals[0].bytes.size() - at;
  std::size_t n = size < left ? size : left;
  if (given.input_terminal && mode_now == Mode::lines) {
    const void* line_end = std::memchr(from, '\n', n);
    if (line_end != nullptr) n = static_cast<const char*>(line_end) - from + 1;
  }
  std::memcpy(bytes, from, n);
  at += n;
  if (n > 0) output_since_input = 0;
  return n;
}

bool input_waiting(int wait_ms) {
  if (longest_wait >= 0 && (wait_ms < 0 || wait_ms > longest_wait)) longest_wait = wait_ms;
  if (current_left()) return true;
  if (arrivals_left < 2) return wait_ms < 0;  // for ever: read() then says it is the end
  if (wait_ms >= 0 && arrivals[1].after_ms > wait_ms) return false;
  const bool signal = arrivals[1].columns > 0 || arrivals[1].continued;
  next_arrival();
  return !signal;  // the signal ends the wait before the input is seen
}

std::size_t typed_to_gbk(const unsigned char* typed, std::size_t size, unsigned char* gbk) {
  std::memcpy(gbk, typed, size);
  return size;
}

int compare_shown(std::string_view a, std::string_view b) { return a.compare(b); }

const InitFile* init_files = nullptr;
std::size_t init_files_count = 0;

void set_init_files(const InitFile* files, std::size_t count) {
  init_files = files;
  init_files_count = count;
}

std::size_t read_init_file(const char* path, char* bytes, std::size_t room) {
  for (std::size_t i = 0; i < init_files_count; ++i) {
    if (init_files[i].path != path) continue;
    const std::size_t size = init_files[i].bytes.size() < room ? init_files[i].bytes.size() : room;
    std::memcpy(bytes, init_files[i].bytes.data(), size);
    return size;
  }
  return 0;
}

const char* const* environment_variables = nullptr;
std::size_t environment_count = 0;

void set_environment(const char* const* variables, std::size_t count) {
  environment_variables = variables;
  environment_count = count;
}

const char* environment(const char* name) {
  const std::size_t size = std::strlen(name);
  for (std::size_t i = 0; i < environment_count; ++i) {
    const char* variable = environment_variables[i];
    if (std::strncmp(variable, name, size) == 0 && variable[size] == '=')
      return variable + size + 1;
  }
  return nullptr;
}

std::size_t home_folder(char* path, std::size_t room) {
  if (room < 6) return 0;
  std::memcpy(path, "/home", 6);
  return 5;
}

bool take_continued() {
  const bool was = continued;
  continued = false;
  return was;
}

bool take_resized() {
  const bool was = resized;
  resized = false;
  return was;
}

int columns() { return terminal_columns; }

Mode mode() { return mode_now; }

bool enter_key_mode() {
  if (mode_now == Mode::lines) mode_now = Mode::key_read;
  return true;
}

void leave_key_mode() {
  if (mode_now == Mode::key_read) mode_now = Mode::lines;
}

void hold_signals() {}

void let_signals_go() {}

void when_ending(void (*)()) {}

}  // namespace console::platform
