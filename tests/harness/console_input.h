#pragma once
// The console in-process, reading from arrivals of bytes on the platform double: a case of
// input and reads, and what each read gives. For the tests of the console's rooms: typed input,
// keys, the line editor.

#include <cstddef>
#include <string>
#include <vector>

#include "system/platform.h"
#include "tests/doubles/platform_buffer.h"

namespace harness::console_input {

using console::platform::Arrival;

// What arrives, kept here: an Arrival only views its bytes.
struct Input {
  std::string bytes;
  int after_ms = 0;
};

struct Case {
  const char* what;
  std::vector<Input> input;
  bool terminal;                 // standard input a GBK terminal; else a pipe
  std::string reads;             // one letter a read: k a key, n a number, w a word
  std::vector<std::string> got;  // what each read gives
  bool utf8 = false;             // the terminal speaks UTF-8
};

// One read of a case's: k a key, n a number, w a word at a name prompt, a at the address's.
std::string read_one(char kind);
// The case's reads in one run of the console. On a terminal that keeps key mode (`editing`),
// lines go through the console's own line editor.
std::vector<std::string> run(const Case& c, bool editing = false,
                             const console::platform::LineSettings& settings = {});

// Starts the console on a GBK terminal that keeps key mode, `count` arrivals its input: the line
// editor at work.
void start_on_terminal(const Arrival* arrivals, std::size_t count);

extern const std::string zeros;  // 4094 of them: with a line break, a line that fills its room
extern const std::string pen;    // 钢笔, in GBK
extern const std::string name_prompt;  // the name search's prompt
extern const std::string long_word;    // 4091 bytes

std::string repeated(const std::string& key, int times);
std::string up(int times);     // the Up key's sequence, `times` over
std::string right(int times);  // the Right key's

}  // namespace harness::console_input
