#include "dialogue/options.h"

#include <cstring>
#include <string_view>

#include "dialogue/console.h"

namespace dialogue {
namespace {

constexpr const char* usage =
    "Usage: dinggou\n"
    "Order goods from a catalogue of ten stationery articles, in a dialogue in Simplified\n"
    "Chinese (GBK; UTF-8 on a terminal whose locale is UTF-8). It takes no arguments; only\n"
    "  -h, --help     shows this text\n"
    "      --version  shows the version\n"
    "\n"
    "Keys:\n"
    "  main menu            1 browse, 2 search by name, 3 search by model, 0 leave\n"
    "  after a listing      ESC back to the menu, any other key to order\n"
    "  goods number         a number and Enter\n"
    "  quantity             a number and Enter, no more than what is left\n"
    "  address              a word and Enter, then any key to confirm, ESC to type it again\n"
    "  continue ordering?   Y for another line, N for the order list\n"
    "  confirm the order?   Y confirms, N goes back, any other key closes\n"
    "\n"
    "Typing a line on a terminal:\n"
    "  Backspace, erase key take back a character; Ctrl-U the line, Ctrl-W a word\n"
    "  Left, Right          move (Home, End, Ctrl-A, Ctrl-E too); Delete the character there\n"
    "  Up, Down             lines typed earlier at prompts of the same kind\n"
    "  Ctrl-D               on an empty line, the end of input; else Delete\n"
    "\n"
    "Files, in the working directory:\n"
    "  shangpin.dat   the catalogue, written afresh at every start\n"
    "  dinggou.dat    the latest order line\n"
    "\n"
    "The manual: man dinggou\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

int answer_arguments(int argc, char** argv) {
  const char* argument = argv[1];
  if (argc == 2 && (is(argument, "--help") || is(argument, "-h"))) {
    console::write_stdout(usage);
    return 0;
  }
  if (argc == 2 && is(argument, "--version")) {
    console::write_stdout("dinggou " DINGGOU_VERSION "\n");
    return 0;
  }
  // One option at a time: after a known one, the next argument is the one not understood.
  const bool known = is(argument, "--help") || is(argument, "-h") || is(argument, "--version");
  console::Text message;
  console::append(message, "dinggou: unknown argument '");
  console::append(message, known ? argv[2] : argument);
  console::append(message, "' (try --help)\n");
  console::write_stderr(std::string_view(message.bytes, message.size));
  return 2;
}

}  // namespace dialogue
