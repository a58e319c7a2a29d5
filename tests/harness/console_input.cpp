/*
 * Feeds scripted input to the console code and turns what each read returns into text that a test
 * can compare. A run hands its arrivals to the platform with set_input, then calls start, does its
 * reads in order and calls finish. The helpers at the end build long or repeated key sequences.
 */
#include "tests/harness/console_input.h"

#include <cstdint>

#include "dialogue/console/console.h"
#include "encoding/gbk.h"

namespace harness::console_input {

// The kind picks the read: 'k' a key, 'n' a number, 'a' an address, and any other letter a goods
// name. End of input gives "end" for all of them, so a word typed as "end" looks the same.
std::string read_one(char kind) {
  if (kind == 'k') {
    const int key = console::read_key();
    if (key == console::key_end_of_input) return "end";
    if (key == console::key_other) return "other";
    if (key == console::key_esc) return "esc";
    // Visible ASCII comes back as itself and other codes in decimal, so a space would be "32".
    if (key > ' ' && key < 0x7F) return std::string(1, static_cast<char>(key));
    return std::to_string(key);
  }
  if (kind == 'n') {
    std::int32_t value = 0;
    const console::Item item = console::read_number(value);
    if (item == console::Item::end) return "end";
    return item == console::Item::taken ? std::to_string(value) : "not a number";
  }
  char word[64];
  const console::Kind of = kind == 'a' ? console::Kind::address : console::Kind::goods_name;
  return console::read_word(word, of) ? std::string(word) : "end";
}

std::vector<std::string> run(const Case& c, bool editing,
                             const console::platform::LineSettings& settings) {
  std::vector<Arrival> arrivals;
  for (const Input& input : c.input) arrivals.push_back({input.bytes, input.after_ms});
  // UTF-8 keys are set only together with a terminal; a case with utf8 but no terminal runs
  // without them.
  const console::platform::Streams streams{.input_terminal = c.terminal,
                                           .output_terminal = c.terminal,
                                           .utf8_keys = c.terminal && c.utf8};
  console::platform::set_input(arrivals.data(), arrivals.size(), streams, editing, settings);
  console::start();
  std::vector<std::string> got;
  for (char kind : c.reads) got.push_back(read_one(kind));
  console::finish();
  return got;
}

void start_on_terminal(const Arrival* arrivals, std::size_t count) {
  console::platform::set_input(
      arrivals, count,
      console::platform::Streams{
          .input_terminal = true, .output_terminal = true, .utf8_keys = false},
      true);
  // There is no finish here, so the console is still started when this returns.
  console::start();
}

const std::string zeros(4094, '0');
const std::string pen = encoding::gbk<"钢笔">;
const std::string name_prompt = encoding::gbk<" 请输入你要查找的名称 :">;

std::string repeated(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}
// ESC [ A is the terminal sequence for the up arrow, and ESC [ C the one for the right arrow. A
// count of zero gives an empty string.
std::string up(int times) { return repeated("\x1b[A", times); }
std::string right(int times) { return repeated("\x1b[C", times); }
const std::string long_word(4091, 'x');

}  // namespace harness::console_input
