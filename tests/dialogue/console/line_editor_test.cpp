// The line editor in-process (line_editor.h, editing.h), reading from arrivals of bytes:
// readline's keys and the line each gives, and what its screen shows, row and cursor.

#include "dialogue/console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/console/console.h"
#include "encoding/gbk.h"
#include "tests/harness/bytes.h"
#include "tests/harness/console_input.h"
#include "tests/harness/screen_model.h"

namespace {

namespace in_process {

using namespace harness::console_input;

// Keys of readline's emacs mode, and the line each gives as readline's does (bash's read -e):
// Alt's keys as terminals send them, ESC and the letter, never typed into the line.
TEST(LineEditor, ReadlinesKeys) {
  const Case cases[] = {
      {"Alt-B a word back",
       {{"ab cd\x1b"
         "bx\n"}},
       true,
       "ww",
       {"ab", "xcd"}},
      {"Alt-F a word on",
       {{"ab cd\x01\x1b"
         "fx\n"}},
       true,
       "ww",
       {"abx", "cd"}},
      {"Alt-Backspace the word before", {{"abc\x1b\x7fx\n"}}, true, "w", {"x"}},
      {"Alt-D the word after",
       {{"ab cd\x01\x1b"
         "dx\n"}},
       true,
       "ww",
       {"x", "cd"}},
      {"an Alt key readline binds to nothing",
       {{"ab\x1b"
         "zc\n"}},
       true,
       "w",
       {"abc"}},
      // ESC ESC begins Alt-Left's rxvt form (ESC ESC [ D): bound to nothing itself, it lets
      // the key after it be typed, as readline does.
      {"ESC twice, then b",
       {{"ab cd\x1b\x1b"
         "bx\n"}},
       true,
       "ww",
       {"ab", "cdbx"}},
      {"Ctrl-B and Ctrl-F",
       {{"ac\x02"
         "b\x01\x06"
         "0\n"}},
       true,
       "w",
       {"a0bc"}},
      {"Ctrl-K the rest of the line", {{"abcd\x01\x06\x0bx\n"}}, true, "w", {"ax"}},
      {"rxvt's Ctrl-Left and Ctrl-Right", {{"ab cd\x1bOdx\x1bOcy\n"}}, true, "ww", {"ab", "xcdy"}},
      {"Ctrl-Y yanks what Ctrl-K took", {{"abcd\x01\x06\x0b\x01\x19\n"}}, true, "w", {"bcda"}},
      // Kills in a row make one: two Ctrl-W, one yank of both words, in their order.
      {"kills in a row yanked as one",
       {{"ab cd ef\x17\x17\x01\x19\n"}},
       true,
       "ww",
       {"cd", "efab"}},
      {"a kill after a move starts anew", {{"ab cd\x17\x02\x17\x05\x19\n"}}, true, "w", {"ab"}},
      {"Ctrl-T at the end, the last two", {{"abc\x14\n"}}, true, "w", {"acb"}},
      {"Ctrl-T within, and the cursor past both", {{"abc\x01\x06\x14x\n"}}, true, "w", {"baxc"}},
      {"Ctrl-T takes Chinese characters whole",
       {{pen + "\x14\n"}},
       true,
       "w",
       {"\xB1\xCA\xB8\xD6"}},
      {"Ctrl-L draws the line again, which goes on",
       {{"ab\x0c"
         "c\n"}},
       true,
       "w",
       {"abc"}},
      {"Alt-U, Alt-L and Alt-C: the word after the cursor, then the cursor after it",
       {{"ab cD ef\x01\x1b"
         "u\x1b"
         "c\x1b"
         "l\n"}},
       true,
       "www",
       {"AB", "Cd", "ef"}},
      {"Alt-U and Alt-C: z is a letter too",
       {{"zoo az\x01\x1b"
         "u\x1b"
         "c\n"}},
       true,
       "ww",
       {"ZOO", "Az"}},
      {"Alt-U leaves Chinese characters as they are",
       {{"a" + pen +
         "b\x01\x1b"
         "u\n"}},
       true,
       "w",
       {"A" + pen + "B"}},
      {"Alt-T at a word's start: the word before it and it change places",
       {{"ab cd ef\x01\x1b"
         "f\x06\x1b"
         "t\n"}},
       true,
       "www",
       {"cd", "ab", "ef"}},
      {"Alt-T in the line's first word changes nothing, as in readline",
       {{"ab cd ef\x01\x06\x1b"
         "t\n"}},
       true,
       "www",
       {"ab", "cd", "ef"}},
      {"Alt-T at the end: the last two",
       {{"ab cd ef\x1b"
         "t\n"}},
       true,
       "www",
       {"ab", "ef", "cd"}},
      {"Ctrl-_ takes back the typing in a row",
       {{"ab\x17"
         "cd\x1f\n"}},
       true,
       "w",
       {"end"}},
      {"and each change before it", {{"ab cd\x17\x1f\x1f\n"}}, true, "w", {"end"}},
      {"Ctrl-_ puts the cursor back where the change was, not at the line's end",
       {{"ab cd\x02\x02\x17\x1f#\n"}},
       true,
       "ww",
       {"ab", "#cd"}},
      // Keys typed one at a time, as readline records them then.
      {"a keyboard macro",
       {{"ab\x18(x"},
        {"y", 10},
        {"\x18)\x18"
         "e\n",
         10}},
       true,
       "w",
       {"abxyxy"}},
      {"a keyboard macro twice",
       {{"ab\x18(x"},
        {"\x18)\x1b"
         "2\x18"
         "e\n",
         10}},
       true,
       "w",
       {"abxxx"}},
      {"Alt-# enters the line as a comment", {{"ab\x1b#"}}, true, "w", {"#ab"}},
      {"and with an argument takes the comment back",
       {{"#ab\x1b"
         "1\x1b#"}},
       true,
       "w",
       {"ab"}},
      {"Ctrl-X Ctrl-U as Ctrl-_", {{"ab cd\x17\x18\x15\n"}}, true, "ww", {"ab", "cd"}},
      {"Alt-Left and Alt-Right as xterm sends them",
       {{"ab cd\x1b[1;3Dx\x1b[1;3Cy\n"}},
       true,
       "ww",
       {"ab", "xcdy"}},
      {"Ctrl-V puts a control byte into the line",
       {{"a\x16\x01"
         "b\n"}},
       true,
       "w",
       {"a\x01"
        "b"}},
      {"and an escape sequence, byte by byte", {{"a\x16\x1b[Db\n"}}, true, "w", {"a\x1b[Db"}},
      {"and Enter", {{"a\x16\rb\n"}}, true, "ww", {"a", "b"}},
      // ESC, then Enter: readline takes the two as one key, bound to nothing; the line goes
      // on, and ESC is pending no more.
      {"ESC and Enter", {{"ab\x1b\nb\n"}}, true, "ww", {"abb", "end"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c, true), c.got) << c.what;
  }
  // readline keeps its own Ctrl-U and Ctrl-W whatever stty says, and adds the terminal's.
  const console::platform::LineSettings undefined{.editing_keys = {.kill = -1, .word_erase = -1}};
  const Case kill{"Ctrl-U with stty kill undef", {{"abc\x15xy\n"}}, true, "w", {"xy"}};
  EXPECT_EQ(run(kill, true, undefined), kill.got);
  const Case word{"Ctrl-W with stty werase undef", {{"ab cd\x17\n"}}, true, "ww", {"ab", "end"}};
  EXPECT_EQ(run(word, true, undefined), word.got);
  const console::platform::LineSettings no_eof{.editing_keys = {.end_of_file = -1}};
  const Case deletes{"Ctrl-D with stty eof undef", {{"ab\x01\x04\n"}}, true, "w", {"b"}};
  EXPECT_EQ(run(deletes, true, no_eof), deletes.got);
  const Case ends{"and on an empty line", {{"\x04"}, {"x\n", 1000}}, true, "w", {"end"}};
  EXPECT_EQ(run(ends, true, no_eof), ends.got);
  // Ctrl-L clears the screen first; a character that no longer fits rings the bell.
  const Case clear{"", {{"ab\x0c\n"}}, true, "w", {"ab"}};
  EXPECT_EQ(run(clear, true), clear.got);
  EXPECT_NE(std::string(console::platform::output()).find("\x1b[H\x1b[2J"), std::string::npos);
  const Case full{"", {{zeros + "78\n"}}, true, "n", {"7"}};
  EXPECT_EQ(run(full, true), full.got);
  EXPECT_NE(std::string(console::platform::output()).find("\a"), std::string::npos);
  // After Ctrl-V an escape sequence is its bytes, each a character as readline takes it: the
  // erase takes back its last, and the line shows ^[ for the ESC.
  const Case sequence{"",
                      {{"a\x16\x1b[D\x7f"
                        "b\n"}},
                      true,
                      "w",
                      {"a\x1b[b"}};
  EXPECT_EQ(run(sequence, true), sequence.got);
  EXPECT_NE(std::string(console::platform::output()).find("a^[[D"), std::string::npos);
  // A control byte in the line shows as readline shows it, and takes its two columns.
  const Case caret{"",
                   {{"a\x16\x01"
                     "b\x7f\n"}},
                   true,
                   "w",
                   {"a\x01"}};
  EXPECT_EQ(run(caret, true), caret.got);
  EXPECT_NE(std::string(console::platform::output()).find("a^Ab"), std::string::npos);
  const console::platform::LineSettings hash{.editing_keys = {.kill = '#'}};
  const Case both{"the stty kill key beside Ctrl-U", {{"ab#cd\x15x\n"}}, true, "w", {"x"}};
  EXPECT_EQ(run(both, true, hash), both.got);
}

// The line editor: what a finished line gives is what the terminal's line mode would have
// given for the same keys, minus the editing.
TEST(LineEditor, EditingKeys) {
  const Case cases[] = {
      {"typed", {{"abc\n"}}, true, "w", {"abc"}},
      {"the erase key takes a GBK character", {{pen + "\xB1\xCA\x7f\n"}}, true, "w", {pen}},
      {"and so does backspace",
       {{"ab\x08"
         "c\n"}},
       true,
       "w",
       {"ac"}},
      {"a GB18030 character of four bytes", {{"a\x81\x30\x81\x30\x7f\n"}}, true, "w", {"a"}},
      {"the kill key takes the line", {{"abc\x15xy\n"}}, true, "w", {"xy"}},
      // As readline's unix-line-discard: what follows the cursor stays.
      {"the kill key takes the line before the cursor", {{"abc\x1b[D\x15x\n"}}, true, "w", {"xc"}},
      {"Ctrl-Left and Ctrl-Right move a word",
       {{"ab cd\x1b[1;5Dx\x1b[1;5Cy\n"}},
       true,
       "ww",
       {"ab", "xcdy"}},
      {"Ctrl-Left as rxvt sends it, twice",
       {{"ab cd\x1b[5D\x1b[5Dx\n"}},
       true,
       "ww",
       {"xab", "cd"}},
      {"the Linux console's F1 is no Up", {{"abc\n\x1b[[A\n"}}, true, "ww", {"abc", "end"}},
      {"the word-erase key the last word", {{"ab cd  \x17\n"}}, true, "ww", {"ab", "end"}},
      {"left, then text inserted", {{"ac\x1b[Db\n"}}, true, "w", {"abc"}},
      {"Ctrl-A and Ctrl-E",
       {{"bc\x01"
         "a\x05"
         "d\n"}},
       true,
       "w",
       {"abcd"}},
      {"Home and End, as terminals send them",
       {{"c\x1b[Hb\x1bOHa\x1b[F1\x1b[1~0\x1b[4~2\x1bOF3\x1b[7~\x1b[8~4\n"}},
       true,
       "w",
       {"0abc1234"}},
      {"left and right over a GBK character",
       {{pen + "\x1b[D\x1b[D\x1b[Cx\n"}},
       true,
       "w",
       {"\xB8\xD6x\xB1\xCA"}},
      {"Delete", {{"abc\x1b[D\x1b[D\x1b[3~\n"}}, true, "w", {"ac"}},
      {"keys that edit nothing are never text",
       {{"a\x1b[15~\x1bOP\x07\x1b[1;5Cb\x1b[200~\n"}},
       true,
       "w",
       {"ab"}},
      {"a sequence with a long number",
       {{"a\x1b[05999999999~b\x1b[3;99999999999~\n"}},
       true,
       "w",
       {"ab"}},
      {"a tab is a blank between words", {{"a\tb\n"}}, true, "ww", {"a", "b"}},
      {"Ctrl-D on an empty line is the end", {{"\x04"}}, true, "w", {"end"}},
      {"Ctrl-D at the end of a line does nothing",
       {{"ab\x04"
         "cd\n"}},
       true,
       "w",
       {"abcd"}},
      {"Ctrl-D in a line takes the character at the cursor",
       {{"abc\x1b[D\x1b[D\x04\n"}},
       true,
       "w",
       {"ac"}},
      {"Ctrl-D at the start of a line with text", {{"abc\x01\x04\n"}}, true, "w", {"bc"}},
      {"Up brings back the line before", {{"abc\n\x1b[A\n"}}, true, "ww", {"abc", "abc"}},
      {"from prompts of the same kind only", {{"abc\n\x1b[A\nxyz\n"}}, true, "wa", {"abc", "xyz"}},
      {"Down, back to the line being typed",
       {{"abc\nxy\x1b[A\x1b[B\n"}},
       true,
       "ww",
       {"abc", "xy"}},
      {"Up twice, then edited",
       {{"one\ntwo\n\x1b[A\x1b[A\x7f\x7f"
         "ce\n"}},
       true,
       "www",
       {"one", "two", "oce"}},
      {"a line of 4095 bytes keeps its last byte", {{zeros + "7\n"}}, true, "n", {"7"}},
      {"a 4096th byte is not taken", {{zeros + "78\n"}}, true, "n", {"7"}},
      {"Up reaches the oldest of the 8 lines kept, and goes no further",
       {{"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n" + up(8) + "\n" + up(9) + "\n"}},
       true,
       "wwwwwwwwwww",
       {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l2", "l3"}},
      {"a long line is kept whole",
       {{zeros.substr(0, 599) + "7\n\x1b[A\n"}},
       true,
       "nn",
       {"7", "7"}},
      {"an empty line is not kept", {{"abc\n\n\x1b[A\n"}}, true, "ww", {"abc", "abc"}},
      {"a line wider than the terminal",
       {{std::string(300, 'q') + "\x01z\n"}},
       true,
       "w",
       {"z" + std::string(62, 'q')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c, true), c.got) << c.what;
  }
}

// A second run in one process (the fuzzer's, the tests') begins as the first: nothing of the
// first one's pending line, nor of its lines for Up.
TEST(LineEditor, ASecondRunBeginsAsTheFirst) {
  const Case first{"", {{"abc rest\n"}}, true, "w", {"abc"}};
  EXPECT_EQ(run(first, true), first.got);
  const Case second{"", {{"\x1b[A\nnew\n"}}, true, "w", {"new"}};
  EXPECT_EQ(run(second, true), second.got);
}

// What the editor shows: typed text as a terminal echoes it, after its own prompt; an erase
// by the columns of the character; any other change a redraw of the row.
TEST(LineEditor, WhatTheScreenShows) {
  struct Shown {
    const char* what;
    std::string typed, then;  // `then` arrives once what is typed has been shown
    std::string output;
  };
  const Shown cases[] = {
      {"typed ahead, shown after the prompt", "ab\n", "", "P:ab\n"},
      {"a GBK character erased: two columns", pen + "\x7f", "\n", "P:" + pen + "\b\b  \b\b\n"},
      {"moved left: the row redrawn", "ab\x1b[D", "\n", "P:ab\rP:ab\x1b[J\r\x1b[3C\rP:ab\x1b[J\n"},
      {"moved left in a paste: drawn once", "ab\x1b[D\n", "", "P:ab\rP:ab\x1b[J\n"},
      {"killed", "ab\x15", "\n", "P:ab\rP:\x1b[J\n"},
  };
  for (const Shown& c : cases) {
    const Arrival typed[] = {{c.typed}, {c.then, 10}};
    start_on_terminal(typed, 2);
    console::print("P:");
    char word[64];
    (void)console::read_word(word, console::Kind::model);
    console::finish();
    EXPECT_EQ(std::string(console::platform::output()), c.output) << c.what;
  }
}

// What the screen shows after each run of keys, as a terminal of 20 columns takes the editor's
// output: the line after the prompt "P:", wrapped over rows as readline wraps it (a character
// that does not fit at a row's end moved whole to the next row; after a row filled exactly, the
// cursor at the next row's start). Each run arrives once the one before it has been shown.
TEST(LineEditor, TheRowAndTheCursor) {
  struct Shown {
    const char* what;
    std::string prompt;
    std::vector<std::string> runs;
    std::vector<std::string> rows;  // the screen after the last run
    int x, y;                       // the cursor's column and row
    int columns = 20;
    bool wrap_pending = false;  // the cursor after a character in the last column
  };
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  const std::string left = "\x1b[D", home = "\x01";
  const std::string erase_15(15, '\x7f');
  const std::string full_row = "0123456789ABCDEFGHIJ";  // 20 columns
  const std::string steel = encoding::gbk<"钢">;
  const std::string a_umlaut = "\x81\x30\x8A\x31";  // ä, one column
  const std::string dash = encoding::gbk<"—">;      // one column, a run of one in the table
  const std::string pen_2 = pen.substr(2);          // 笔
  const Shown cases[] = {
      {"a line that fills its row: the cursor on the next",
       "P:",
       {letters.substr(0, 18)},
       {"P:" + letters.substr(0, 18), ""},
       0,
       1},
      {"one more: it wraps",
       "P:",
       {letters.substr(0, 19)},
       {"P:" + letters.substr(0, 18), letters.substr(18, 1)},
       1,
       1},
      {"a redraw of a line that fills its row exactly",
       "P:",
       {letters.substr(0, 18), left},
       {"P:" + letters.substr(0, 18), ""},
       19,
       0},
      {"left in a line over two rows",
       "P:",
       {letters, left},
       {"P:" + letters.substr(0, 18), letters.substr(18)},
       11,
       1},
      {"home in a line over two rows",
       "P:",
       {letters, home},
       {"P:" + letters.substr(0, 18), letters.substr(18)},
       2,
       0},
      {"back over the row's start",
       "P:",
       {letters.substr(0, 19), left + left},
       {"P:" + letters.substr(0, 18), letters.substr(18, 1)},
       19,
       0},
      {"backspace in the middle, after a redraw",
       "P:",
       {"abcdef", left + left, "\x7f"},
       {"P:abcef"},
       5,
       0},
      {"delete in the middle, after a redraw",
       "P:",
       {"abcdef", left + left, "\x1b[3~"},
       {"P:abcdf"},
       6,
       0},
      {"Ctrl-D in the middle, as Delete", "P:", {"abc", left + left + "\x04"}, {"P:ac"}, 3, 0},
      {"backspace at a row's start takes the last of the row before",
       "P:",
       {letters.substr(0, 19), "\x7f\x7f"},
       {"P:" + letters.substr(0, 17)},
       19,
       0},
      // "0123456789" / "ABCDE:ab" on the screen: a redraw draws the prompt's last row only.
      {"a prompt wider than the terminal",
       "0123456789ABCDE:",
       {"ab", left},
       {"0123456789", "ABCDE:ab"},
       7,
       1,
       10},
      {"home at a prompt printed as a line", "Q\n", {"abc", home}, {"Q", "abc"}, 0, 1},
      {"home at a prompt that fills its row exactly",
       full_row,
       {"xy", home},
       {full_row, "xy"},
       0,
       1},
      {"home on the empty line after it", full_row, {home}, {full_row, ""}, 0, 1},
      {"a wide character of the prompt moved whole to the next row",
       name_prompt,
       {pen, left},
       {name_prompt.substr(0, 19), name_prompt.substr(19) + pen},
       6,
       1},
      {"a line that fits its row again after erasing",
       "P:",
       {letters, erase_15},
       {"P:" + letters.substr(0, 15)},
       17,
       0},
      {"a wide character that does not fit at a row's end moved whole",
       "P:",
       {std::string(17, 'a') + steel + "b"},
       {"P:" + std::string(17, 'a'), steel + "b"},
       3,
       1},
      {"the cursor on a wide character at a row's end",
       "P:",
       {std::string(16, 'a') + steel + "b", home, right(16)},
       {"P:" + std::string(16, 'a') + steel, "b"},
       18,
       0},
      {"the cursor on a wide character moved to the next row",
       "P:",
       {std::string(17, 'a') + steel + "b", left + left},
       {"P:" + std::string(17, 'a'), steel + "b"},
       0,
       1},
      {"a finished line is shown whole, the cursor below it",
       "P:",
       {letters, home, "\n"},
       {"P:" + letters.substr(0, 18), letters.substr(18), ""},
       0,
       2},
      {"a GBK character of one column, the last of its run",
       "P:",
       {dash + "x", left},
       {"P:" + dash + "x"},
       3,
       0},
      {"a four-byte character of one column erased",
       "P:",
       {a_umlaut + "x", "\x7f\x7f"},
       {"P:"},
       2,
       0},
      // At two columns the prompt fills its row, and each Chinese character has a row of its own.
      {"two columns: the character at the cursor",
       "P:",
       {pen, left},
       {"P:", steel, pen_2, ""},
       0,
       2,
       2},
      {"two columns: the line's end", "P:", {pen}, {"P:", steel, pen_2, ""}, 0, 3, 2},
      {"two columns: back at the start", "P:", {pen, home}, {"P:", steel, pen_2, ""}, 0, 1, 2},
      // A redraw of the longest line, 1023 one-column characters of four bytes: with the prompt
      // and the moves, more than 4096 bytes.
      {"a wide terminal's redraw",
       "P:",
       {repeated(a_umlaut, 1023), home},
       {"P:" + repeated(a_umlaut, 1023)},
       2,
       0,
       1100},
      // A lone lead byte, then a character of one column whose first byte joins it: the pair
      // takes two columns, and the byte left over joins the letter after it likewise.
      {"a byte typed after a lone lead byte joins it",
       "P:",
       {"\xB8", left + right(1), dash + std::string(15, 'a')},
       {"P:\xB8" + dash + std::string(15, 'a'), ""},
       0,
       1},
  };
  for (const Shown& c : cases) {
    console::platform::set_columns(c.columns);
    std::vector<Arrival> arrivals;
    for (const std::string& run : c.runs) arrivals.push_back({run, 10});
    start_on_terminal(arrivals.data(), arrivals.size());
    console::print(c.prompt);
    char word[64];
    (void)console::read_word(word, console::Kind::model);
    console::finish();
    harness::ScreenModel screen(c.columns, {a_umlaut, dash});
    screen.feed(console::platform::output());
    EXPECT_EQ(screen.rows(), c.rows) << c.what;
    EXPECT_EQ(screen.x(), c.x) << c.what;
    EXPECT_EQ(screen.y(), c.y) << c.what;
    EXPECT_EQ(screen.wrap_pending(), c.wrap_pending) << c.what;
  }
  console::platform::set_columns(console::default_columns);
}

// On a terminal that takes no escape sequence (TERM=dumb), a redraw writes the row again from
// its start: the prompt, the line, blanks over what the row held beyond it, backspaces back to
// the cursor. The prompt's columns count in what was drawn.
TEST(LineEditor, ADumbTerminalsRow) {
  struct Shown {
    const char* what;
    std::vector<std::string> runs;
    std::string row;
    int x;
  };
  const std::string left = "\x1b[D";
  const Shown cases[] = {
      {"a shorter line after a redraw", {"abcdef", left + left + left, "\x0b"}, "Name: abc", 9},
      {"blanks past the line, the cursor back at its start",
       {"abcdef", left + left + left, "\x15"},
       "Name: def",
       6},
      {"a Chinese character taken back within the line",
       {"ab" + pen, left, "\x7f"},
       "Name: ab" + std::string(encoding::gbk<"笔">),
       8},
  };
  for (const Shown& c : cases) {
    std::vector<Arrival> arrivals;
    for (const std::string& run : c.runs) arrivals.push_back({run, 10});
    console::platform::Streams streams{
        .input_terminal = true, .output_terminal = true, .utf8_keys = false};
    streams.plain = true;
    console::platform::set_input(arrivals.data(), arrivals.size(), streams, true);
    console::start();
    console::print("Name: ");
    char word[64];
    (void)console::read_word(word, console::Kind::model);
    console::finish();
    const std::string output(console::platform::output());
    harness::ScreenModel screen(80);
    screen.feed(output.substr(0, output.rfind('\n')));  // before the line's end
    EXPECT_EQ(screen.cursor_row(), c.row) << c.what;
    EXPECT_EQ(screen.x(), c.x) << c.what;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << c.what;
  }
}

// A prompt asked again after a line that was no answer (the quantity after "abc"): the editor
// begins on the row the prompt is on now, and a redraw draws the prompt there once.
TEST(LineEditor, APromptAskedAgainAfterAnEnteredLine) {
  const Arrival arrivals[] = {{"abc\n", 10}, {"12", 10}, {"\x1b[D", 10}, {"\n", 10}};
  start_on_terminal(arrivals, std::size(arrivals));
  std::int32_t value = 0;
  console::print("Q:");
  EXPECT_EQ(console::read_number(value), console::Item::not_a_number);
  console::print("Q:");
  EXPECT_EQ(console::read_number(value), console::Item::taken);
  console::finish();
  EXPECT_EQ(value, 12);
  harness::ScreenModel screen(20);
  screen.feed(console::platform::output());
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"Q:abc", "Q:12", ""}));
}

// A stop and a continue, or a new width, while a line is edited: the prompt's row and the line
// drawn again at the width now, and whatever was below them cleared. After a continue the line
// is drawn on the row the cursor is on; after a new width, from the row where the terminal has
// moved the line's first row to, as tmux does, joining what wrapped and wrapping it again at the
// new width, the cursor with it. At 23 columns the name prompt fills its row: the line begins on
// the row below it.
TEST(LineEditor, ShownAgainAfterAContinueOrANewWidth) {
  struct Again {
    const char* what;
    int columns;  // at the start
    Arrival signal;
    std::string drawn, redrawn;
  };
  const Again cases[] = {
      {"continued", 100, {"", 10, 0, true}, name_prompt + pen, "\r" + name_prompt + pen + "\x1b[J"},
      {"narrower: the prompt's last row at 20 columns",
       100,
       {"", 10, 20},
       name_prompt + pen,
       "\r\xB3\xC6 :" + pen + "\x1b[J"},
      {"wider again", 100, {"", 10, 120}, name_prompt + pen, "\r" + name_prompt + pen + "\x1b[J"},
      {"narrower: the prompt fills its row, the line on the next",
       100,
       {"", 10, 23},
       name_prompt + pen,
       "\x1b[A\r" + name_prompt + pen + "\x1b[J"},
      {"continued after a prompt that fills its row",
       23,
       {"", 10, 0, true},
       name_prompt + " \r" + pen,
       "\r" + name_prompt + pen + "\x1b[J"},
  };
  for (const Again& c : cases) {
    console::platform::set_columns(c.columns);
    const Arrival arrivals[] = {{pen}, c.signal, {"\n", 10}};
    start_on_terminal(arrivals, 3);
    console::print(name_prompt);
    char word[64];
    (void)console::read_word(word, console::Kind::goods_name);
    console::finish();
    EXPECT_SAME_BYTES(console::platform::output(), c.drawn + c.redrawn + "\n") << c.what;
  }
  console::platform::set_columns(console::default_columns);
}

// A paste (the terminal marks it, ESC [ 200 ~ before and ESC [ 201 ~ after) is one piece of
// typing: its line breaks are blanks, never Enter, its control bytes and escape sequences are
// text, and a key read never takes its answer from one.
TEST(LineEditor, APasteIsTyping) {
  const std::string begin = "\x1b[200~", end = "\x1b[201~";
  const std::string road = encoding::gbk<"上海路">, number_one = encoding::gbk<"1号">;
  const Case cases[] = {
      // Taken as Enter, its line break would give the key read after the search the 5.
      {"a line break in a paste",
       {{begin + pen + " 1\n5" + end}, {"\n", 10}, {"x", 10}},
       true,
       "wk",
       {pen, "x"}},
      {"a Windows clipboard's CR LF",
       {{begin + pen + "\r\n" + end}, {"\n", 10}, {"y", 10}},
       true,
       "wk",
       {pen, "y"}},
      {"an address of two lines, then the key that confirms it",
       {{begin + road + "\n" + number_one + end}, {"\n", 10}, {"Y", 10}},
       true,
       "ak",
       {road, "Y"}},
      {"control bytes and escape sequences are text",
       {{begin +
         "ab\x15"
         "c\x1b[Dd\x7f\x1b"
         "b" +
         end + "\n"}},
       true,
       "w",
       {"ab\x15"
        "c\x1b[Dd\x7f\x1b"
        "b"}},
      {"Alt's ESC before a paste is no prefix of its keys",
       {{"ab\x1b" + begin + "c" + end + "\n"}},
       true,
       "w",
       {"abc"}},
      {"a key read passes a paste over", {{begin + "Y" + end}, {"N", 10}}, true, "k", {"N"}},
      {"and one that never ends", {{begin + "Y"}}, true, "k", {"end"}},
      {"a paste that never ends is typed as far as it goes", {{begin + "ab\n"}}, true, "w", {"ab"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c, true), c.got) << c.what;
  }
  // The line shows the paste as it will be taken: each of its line breaks a blank (CR LF two,
  // as readline keeps both), a control byte as ^X; a paste longer than the line rings the bell
  // once.
  const Case shown{"", {{begin + "a\r\nb\rc\nd\x15" + end + "\n"}}, true, "w", {"a"}};
  EXPECT_EQ(run(shown, true), shown.got);
  EXPECT_NE(std::string(console::platform::output()).find("a  b c d^U"), std::string::npos);
  const Case full{"", {{begin + zeros + "789" + end + "\n"}}, true, "n", {"7"}};
  EXPECT_EQ(run(full, true), full.got);
  const std::string output(console::platform::output());
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 1);
}

// Tab completes from the words the screens give for the prompt's kind, only where typed: in a
// paste it is a blank. A kind with no words takes it as a tab.
TEST(LineEditor, TabCompletesTheWordsGiven) {
  static const std::string words[] = {pen, encoding::gbk<"铅笔">, encoding::gbk<"书包">,
                                      encoding::gbk<"书签">};
  const auto given = [](console::Kind kind, int index, std::string_view& word) {
    if (kind != console::Kind::goods_name || index >= 4) return false;
    word = words[index];
    return true;
  };
  struct Completed {
    const char* what;
    std::string typed;
    char read;
    std::string got, shown;
  };
  const std::string book = encoding::gbk<"书">, steel = encoding::gbk<"钢">;
  const Completed cases[] = {
      {"one alone: it, and a blank", steel + "\t\n", 'w', pen, pen + " "},
      {"several: what they share, then the list", book + "\t\t\n", 'w', book,
       "\n" + words[2] + "  " + words[3]},
      {"in a paste: a blank", "\x1b[200~" + steel + "\t\x1b[201~\n", 'w', steel, ""},
      {"a kind with no words: a tab, shown to its stop", "a\tb\n", 'a', "a", "a       b"},
  };
  for (const Completed& c : cases) {
    const Arrival typed[] = {{c.typed}};
    start_on_terminal(typed, 1);
    console::complete_from(given);
    EXPECT_EQ(read_one(c.read), c.got) << c.what;
    console::finish();
    EXPECT_NE(std::string(console::platform::output()).find(c.shown), std::string::npos)
        << c.what << ": " << testing::PrintToString(std::string(console::platform::output()));
  }
}

// The user's inputrc, as readline chooses and reads it: INPUTRC, else ~/.inputrc, else
// /etc/inputrc; its bindings to readline's commands and macros, its variables, $if, $include.
TEST(LineEditor, TheUsersInputrc) {
  struct File {
    std::string path, bytes;
  };
  struct Read {
    const char* what;
    std::vector<const char*> environment;
    std::vector<File> files;
    std::string typed;
    std::string reads;
    std::vector<std::string> got;
  };
  const std::string to_word_start = "\"\\C-b\": backward-word\n";
  const std::string big(100000, '#');  // a comment of 100000 bytes: more than is read
  const Read cases[] = {
      {"INPUTRC first",
       {"INPUTRC=/rc"},
       {{"/rc", to_word_start}, {"/home/.inputrc", ""}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"then ~/.inputrc",
       {},
       {{"/home/.inputrc", to_word_start}, {"/etc/inputrc", ""}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"and only then /etc/inputrc",
       {},
       {{"/etc/inputrc", to_word_start}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"an empty INPUTRC is none",
       {"INPUTRC="},
       {{"/home/.inputrc", to_word_start}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"a key by its name",
       {},
       {{"/etc/inputrc", "Control-u: universal-argument\n"}},
       "\x15x\n",
       "w",
       {"xxxx"}},
      {"Meta and a named key",
       {},
       {{"/etc/inputrc", "Meta-Rubout: backward-char\n"}},
       "abc\x1b\x7fx\n",
       "w",
       {"abxc"}},
      {"a macro", {}, {{"/etc/inputrc", "\"\\ep\": \"ab cd\"\n"}}, "\x1bp\n", "ww", {"ab", "cd"}},
      {"a command's name in any case",
       {},
       {{"/etc/inputrc", "\"\\C-b\": Backward-Word\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"an unknown command: the key bound to nothing, as readline leaves it",
       {},
       {{"/etc/inputrc", "\"\\C-b\": no-such-thing\n"}},
       "ab\x02x\n",
       "w",
       {"abx"}},
      {"$if mode=emacs",
       {},
       {{"/etc/inputrc", "$if mode=emacs\n" + to_word_start + "$endif\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"$if mode=vi: passed over",
       {},
       {{"/etc/inputrc", "$if mode=vi\n" + to_word_start + "$endif\n"}},
       "ab\x02x\n",
       "w",
       {"axb"}},
      {"$else",
       {},
       {{"/etc/inputrc", "$if mode=vi\n$else\n" + to_word_start + "$endif\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"$if term= by the name before its hyphen",
       {"TERM=xterm-256color"},
       {{"/etc/inputrc", "$if term=xterm\n" + to_word_start + "$endif\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"$if term= another",
       {"TERM=rxvt"},
       {{"/etc/inputrc", "$if term=xterm\n" + to_word_start + "$endif\n"}},
       "ab\x02x\n",
       "w",
       {"axb"}},
      {"$if the program's name",
       {},
       {{"/etc/inputrc", "$if Dinggou\n" + to_word_start + "$endif\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"$if another program's name",
       {},
       {{"/etc/inputrc", "$if Bash\n" + to_word_start + "$endif\n"}},
       "ab\x02x\n",
       "w",
       {"axb"}},
      {"$if version",
       {},
       {{"/etc/inputrc", "$if version >= 8.1\n" + to_word_start + "$endif\n"}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"nested, within one passed over",
       {},
       {{"/etc/inputrc", "$if Bash\n$if mode=emacs\n" + to_word_start + "$endif\n$endif\n"}},
       "ab\x02x\n",
       "w",
       {"axb"}},
      {"$include",
       {},
       {{"/etc/inputrc", "$include /more\n"}, {"/more", to_word_start}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"$include of ~/",
       {},
       {{"/etc/inputrc", "$include ~/more\n"}, {"/home/more", to_word_start}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"an $include loop ends",
       {},
       {{"/etc/inputrc", "$include /etc/inputrc\n" + to_word_start}},
       "ab cd\x02x\n",
       "ww",
       {"ab", "xcd"}},
      {"what lies past the bytes read is passed over",
       {},
       {{"/etc/inputrc", "\"\\C-f\": backward-word\n" + big + "\n" + to_word_start}},
       "ab cd\x06x\x02y\n",
       "ww",
       {"ab", "yxcd"}},
      {"a variable: no more bell",
       {},
       {{"/etc/inputrc", "set bell-style none\n"}},
       "\x02\n",
       "w",
       {"end"}},
      {"history-search where the user binds it",
       {},
       {{"/etc/inputrc", "\"\\e[A\": history-search-backward\n"}},
       "qianbi\ngangbi\nqi\x1b[A\n",
       "www",
       {"qianbi", "gangbi", "qianbi"}},
      {"completion-ignore-case",
       {},
       {{"/etc/inputrc", "set completion-ignore-case on\n"}},
       "A\t\n",
       "w",
       {"aa"}},
  };
  const auto models = [](console::Kind, int index, std::string_view& word) {
    if (index > 0) return false;
    word = "aa";
    return true;
  };
  for (const Read& c : cases) {
    console::platform::set_environment(c.environment.data(), c.environment.size());
    std::vector<console::platform::InitFile> files;
    for (const File& file : c.files) files.push_back({file.path, file.bytes});
    console::platform::set_init_files(files.data(), files.size());
    const Arrival typed[] = {{c.typed}};
    start_on_terminal(typed, 1);
    console::complete_from(models);
    std::vector<std::string> got;
    for (const char read : c.reads) got.push_back(read_one(read));
    console::finish();
    EXPECT_EQ(got, c.got) << c.what;
    if (std::string(c.what) == "a variable: no more bell") {
      EXPECT_EQ(std::string(console::platform::output()).find('\a'), std::string::npos);
    }
  }
  console::platform::set_environment(nullptr, 0);
  console::platform::set_init_files(nullptr, 0);
}

// The terminal is asked to mark pastes while a line is edited, and the asking is given back as
// the line ends (after its line break), at the end of input too; never at a key read, on a pipe
// or on a terminal that takes no escape sequence.
TEST(LineEditor, PastesMarkedWhileALineIsEdited) {
  struct Asked {
    const char* what;
    const char* input;
    bool key_read;
    console::platform::Streams streams;
    std::string asked;
  };
  const console::platform::Streams terminal{
      .input_terminal = true, .output_terminal = true, .utf8_keys = false};
  console::platform::Streams dumb = terminal;
  dumb.plain = true;
  const console::platform::Streams pipe{};
  const Asked cases[] = {
      {"a line", "ab\n", false, terminal, "on 2, off 5, "},
      {"the end of input", "ab", false, terminal, "on 2, off 4, "},
      {"a key read", "a", true, terminal, ""},
      {"a pipe", "ab\n", false, pipe, ""},
      {"a dumb terminal", "ab\n", false, dumb, ""},
  };
  for (const Asked& c : cases) {
    const Arrival typed[] = {{c.input}};
    console::platform::set_input(typed, 1, c.streams, c.streams.input_terminal);
    console::start();
    console::print("P:");
    char word[64];
    if (c.key_read) {
      (void)console::read_key();
    } else {
      (void)console::read_word(word, console::Kind::model);
    }
    console::finish();
    EXPECT_EQ(std::string(console::platform::bracketing()), c.asked) << c.what;
  }
}

// A terminal whose echo was off when the program started: the line is edited and taken, and
// nothing of it shown, but the line break where the terminal would show that.
TEST(LineEditor, EchoAsFound) {
  for (const bool line_break : {false, true}) {
    const console::platform::Streams streams{
        .input_terminal = true, .output_terminal = true, .utf8_keys = false};
    const console::platform::LineSettings settings{.echo = false, .echo_line_break = line_break};
    const Arrival typed[] = {
        {"ab\x7f"
         "c\x1b[Dd\n"}};
    console::platform::set_input(typed, 1, streams, true, settings);
    console::start();
    console::print("P:");
    char word[64];
    ASSERT_TRUE(console::read_word(word, console::Kind::model));
    console::finish();
    EXPECT_EQ(std::string(word), "adc");
    EXPECT_SAME_BYTES(console::platform::output(), line_break ? "P:\n" : "P:");
  }
}

}  // namespace in_process

}  // namespace
