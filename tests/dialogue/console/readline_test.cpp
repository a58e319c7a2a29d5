// The typed line side by side with GNU readline's, as installed here: bash's read -e, and
// python3's input() with its readline module where the history matters. Both run in tmux at the
// same width, behind the same prompt (the name search's), and get the same keys; a '#' typed
// after the keys marks the cursor, and once it shows every key before it has been taken: the
// row after each prompt is then compared. One session of each takes the cases one after another
// (what one case kills, the next may yank, in both alike); where the history matters, each case
// has sessions of its own, with the same lines typed first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/tmux.h"

namespace {

using encoding::gbk;
using harness::quoted;
using harness::Tmux;
using harness::utf8_of;
using harness::WorkDir;

// The name prompt's row, as the terminal shows it (without the line break before it).
std::string prompt() { return utf8_of(expected::name_prompt.substr(1)); }

// The environment both run in: the same terminal, a UTF-8 locale, the same inputrc, and the
// terminal's flow control off, so that Ctrl-S and Ctrl-Q reach them.
std::string environment(const std::string& inputrc) {
  return "stty -ixon; exec env -i TERM=xterm LANG=C.UTF-8 PATH=/usr/bin:/bin INPUTRC=" +
         quoted(inputrc) + " P=" + quoted(prompt()) + " ";
}

enum class Reference { bash, python };

// What follows the prompt on the last row that holds it, once it holds the mark; empty if it
// never does.
std::string marked_row(const Tmux& tmux) {
  std::string row;
  (void)harness::within_limit([&] {
    const std::string screen = tmux.visible();
    const std::size_t at = screen.rfind(prompt());
    if (at == std::string::npos) return false;
    const std::size_t from = at + prompt().size();
    row = screen.substr(from, screen.find('\n', from) - from);
    return row.find('#') != std::string::npos;
  });
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// One session of readline and one of the program, that take the same cases in turn. Each case's
// line is entered, as a line of the history.
class Sessions {
 public:
  Sessions(Reference reference, const std::string& inputrc = "/dev/null")
      : reference_(environment(inputrc) +
                   (reference == Reference::bash
                        ? "bash --norc --noprofile -c " +
                              quoted("while IFS= read -r -e -p \"$P\" line; do :; done")
                        : "python3 -c " +
                              quoted("import os, readline\nwhile True: input(os.environ['P'])"))),
        ours_("cd " + quoted(dir_.path()) + " && " + environment(inputrc) +
              quoted(harness::program())) {
    started_ = reference_.wait_for(prompt()) && ours_.wait_for(utf8_of(gbk<" 请选择 0~3:">));
    ours_.press("2");
    started_ = started_ && ours_.wait_for(prompt());
  }
  bool started() const { return started_; }

  // The rows after the prompts, readline's first, once the case's keys are taken.
  std::pair<std::string, std::string> rows_after(const std::string& typed, const std::string& keys,
                                                 const std::string& after) {
    for (Tmux* tmux : {&reference_, &ours_}) {
      if (!typed.empty()) tmux->text(typed);
      if (!keys.empty()) tmux->press(keys);
      tmux->text(after + "#");
    }
    std::pair<std::string, std::string> rows = {marked_row(reference_), marked_row(ours_)};
    // A line of one word entered in its place: the program's prompts take a line word by word,
    // and what followed the first would answer the next prompt. The kill is the same at both.
    for (Tmux* tmux : {&reference_, &ours_}) {
      tmux->press("C-a C-k");
      tmux->text("x");
    }
    enter();
    return rows;
  }

  // Enters the line at both, and comes back to the prompt: the program's search, whatever it
  // finds, then ESC to the menu and the search again.
  void enter() {
    reference_.press("Enter");
    ours_.press("Enter");
    started_ = started_ && reference_.wait_for(prompt()) && ours_.wait_for(utf8_of(gbk<"记录">));
    ours_.press("Escape");
    started_ = started_ && ours_.wait_for(utf8_of(gbk<" 请选择 0~3:">));
    ours_.press("2");
    started_ = started_ && ours_.wait_for(prompt());
    reference_.forget_what_scrolled();
    ours_.forget_what_scrolled();
  }
  // Lines entered at both, for their history.
  void type_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      reference_.text(line);
      ours_.text(line);
      enter();
    }
  }
  const Tmux& ours() const { return ours_; }

 private:
  WorkDir dir_;
  Tmux reference_;
  Tmux ours_;
  bool started_ = false;
};

struct Case {
  const char* what;
  std::string typed;       // sent as text first
  std::string keys;        // then as tmux key names
  std::string after = "";  // then as text
};

class Readline : public testing::Test {
 protected:
  void SetUp() override {
    if (harness::windows_program())
      GTEST_SKIP() << "the Windows program keeps its console's editing";
    if (const char* why = harness::no_tmux()) GTEST_SKIP() << why;
    if (utf8_of("a").empty()) GTEST_SKIP() << "this C library cannot convert GBK to UTF-8";
  }
  static void skip_without(Reference reference) {
    const char* command = reference == Reference::bash ? "command -v bash >/dev/null"
                                                       : "python3 -c 'import readline' 2>/dev/null";
    if (std::system(command) != 0) {
      GTEST_SKIP() << (reference == Reference::bash ? "no bash here"
                                                    : "no python3 with its readline module here");
    }
  }
  // Every case in one pair of sessions, in turn.
  static void compare(const std::vector<Case>& cases, const std::string& inputrc = "/dev/null") {
    Sessions sessions(Reference::bash, inputrc);
    ASSERT_TRUE(sessions.started()) << sessions.ours().visible();
    for (const Case& c : cases) {
      const auto [readline, ours] = sessions.rows_after(c.typed, c.keys, c.after);
      ASSERT_NE(readline.find('#'), std::string::npos) << c.what;
      EXPECT_EQ(ours, readline) << c.what << "\n" << sessions.ours().visible();
      ASSERT_TRUE(sessions.started()) << c.what << "\n" << sessions.ours().visible();
    }
  }
};

// readline's words: letters and digits, as the locale counts them (Chinese characters are
// letters); ASCII and full-width punctuation and blanks part them. Only Ctrl-W takes words
// between blanks.
TEST_F(Readline, Words) {
  skip_without(Reference::bash);
  compare({
      {"Alt-B over a full stop", "ab.cd", "M-b x"},
      {"Alt-F over a full stop", "ab.cd", "C-a M-f x"},
      {"Alt-Backspace to a full stop", "ab.cd", "M-BSpace"},
      {"Alt-D up to a full stop", "ab.cd ef", "C-a M-d"},
      {"Alt-B over a full-width comma", "钢笔，铅笔", "M-b x"},
      {"Alt-Backspace to a hyphen after digits", "上海路12-3号", "M-BSpace"},
      {"Alt-B within digits and a hyphen", "abc123-456", "M-b x"},
      {"Alt-F into Chinese brackets", "「钢笔」", "C-a M-f x"},
      {"Alt-Backspace after Latin letters and Chinese", "钢笔abc，铅笔", "M-BSpace M-BSpace"},
      {"full-width letters and full stop", "ａｂ．ｃｄ", "M-b x"},
      {"Alt-C over a full stop", "ab.cd", "C-a M-c M-c"},
      {"Alt-U of full-width letters", "ａｂｃ ｘ", "C-a M-u"},
      {"Alt-C of Greek", "αβγ δ", "C-a M-c"},
      {"Alt-L of Cyrillic", "АБВ", "C-a M-l"},
      {"Alt-T across a full stop", "ab.cd", "M-t"},
      {"Alt-T across a full-width comma", "钢笔，铅笔", "M-t"},
      {"Alt-T with the cursor in the first word", "ab.cd.ef", "C-a C-f M-t"},
      {"Ctrl-Left over a full stop", "ab.cd", "C-Left x"},
      {"Ctrl-Right over a full stop", "ab.cd", "C-a C-Right x"},
      {"Alt-Left, Alt-Right as xterm sends them", "ab.cd.ef", "M-Left M-Left x M-Right y"},
      {"Ctrl-Delete up to a full stop", "ab.cd", "C-a C-DC"},
      {"Ctrl-W to a blank, over punctuation", "ab.cd ef.gh", "C-w"},
      {"Ctrl-W over Chinese punctuation", "钢笔，铅笔 上海", "C-b C-w"},
      {"Alt-D at the end does nothing", "ab.", "M-d"},
      {"Alt-B over blanks and punctuation only", "ab ... ", "M-b x"},
  });
}

// readline's other commands in emacs mode, as bash binds them: yank-pop, character search, the
// mark, numeric arguments for each that takes one, revert-line, overwrite mode, quoted insert,
// keyboard macros, undo's steps; and where readline rings the bell, the key does nothing more.
TEST_F(Readline, EmacsCommands) {
  skip_without(Reference::bash);
  compare({
      {"Alt-B", "ab cd", "M-b x"},
      {"Alt-F", "ab cd", "C-a M-f x"},
      {"Alt-Backspace", "ab cd", "M-BSpace x"},
      {"Alt-D", "ab cd ef", "C-a M-d x"},
      {"Ctrl-B, Ctrl-F", "abc", "C-b C-b x C-f y"},
      {"Ctrl-K, Ctrl-Y", "abcd", "C-a C-f C-k C-a C-y"},
      {"kills in a row", "ab cd ef", "C-w C-w C-a C-y"},
      {"Ctrl-T", "abc", "C-t C-a C-f C-t"},
      {"Alt-U, Alt-L, Alt-C", "ab cD ef", "C-a M-u M-c M-l"},
      {"Alt-U, Alt-C on z", "zoo az", "C-a M-u M-c"},
      {"Alt-T", "ab cd ef", "M-t"},
      {"Ctrl-_", "ab cd", "C-w C-_"},
      {"Ctrl-_ after a kill within the line", "ab cd", "C-b C-b C-w C-_"},
      {"Ctrl-_ after Ctrl-K", "abcd", "C-a C-f C-k C-_"},
      {"Ctrl-X Ctrl-U", "ab cd", "C-w C-x C-u"},
      {"Ctrl-U, Ctrl-W", "ab cd ef", "C-w C-b C-b C-u"},
      {"Delete", "abc", "C-a DC"},
      {"Ctrl-Left, Ctrl-Right", "ab cd ef", "C-Left C-Left x C-Right y"},
      {"Ctrl-V", "ab", "C-a C-v C-b C-f"},
      {"Ctrl-L", "ab", "C-l C-b"},
      {"Ctrl-D, Ctrl-H, Left, Right", "abcd", "Left Left C-d C-h Right x"},
      {"yank-pop", "one two", "C-w x C-a C-k C-y M-y"},
      {"yank-pop twice round the ring", "aa bb cc", "C-w C-b C-w C-b C-w C-y M-y M-y"},
      {"Ctrl-Y after Alt-Y yanks the one it turned to", "ab cd", "C-w C-a C-k C-y M-y C-y"},
      {"character search", "abcabc", "C-a C-]", "cx"},
      {"character search for the second", "abcabc", "C-a M-2 C-]", "cx"},
      {"character search backwards", "abcabc", "M-C-]", "bx"},
      {"character search for a Chinese character", "钢笔钢笔", "C-a C-]", "笔x"},
      {"character search that finds nothing", "abc", "C-a C-]", "zx"},
      {"set-mark and exchange", "abcdef", "C-a C-f C-f C-@ C-e C-x C-x x"},
      {"Alt-Space as set-mark", "abcdef", "C-a C-f M-Space C-e C-x C-x x"},
      {"exchange with no mark set", "abc", "C-x C-x x"},
      {"backward-kill-line", "ab cd", "C-b C-x BSpace"},
      {"Alt-3 Ctrl-D", "abcdef", "C-a M-3 C-d"},
      {"Alt-4 x", "ab", "M-4 x"},
      {"Alt-2 Ctrl-W", "a b c", "M-2 C-w"},
      {"Alt-- Alt-B", "ab cd ef", "C-a M-f M-- M-b x"},
      {"Alt-3 Ctrl-B", "abcdef", "M-3 C-b x"},
      {"Alt-1 2 x", "a", "M-1 2 x"},
      {"Alt-3 and a minus", "ab", "M-3 - x"},
      {"Alt-- then digits", "ab cd ef", "M-- 2 M-f x"},
      {"Alt-0 x", "ab", "M-0 x"},
      {"Alt-2 Alt-D", "aa bb cc", "C-a M-2 M-d"},
      {"Alt-2 Alt-U", "aa bb cc", "C-a M-2 M-u"},
      {"Alt-- Alt-U", "aa bb cc", "M-- M-u x"},
      {"Alt-2 Ctrl-T", "abcd", "C-a C-f M-2 C-t"},
      {"Alt-2 Alt-T", "aa bb cc", "C-a M-f M-2 M-t"},
      {"Alt-3 Backspace kills", "abcdef", "M-3 BSpace C-a C-y"},
      {"Ctrl-K with an argument of -1", "ab cd", "C-b C-b M-- C-k"},
      {"Alt-R", "abc", "M-r"},
      {"Alt-R after a kill", "ab cd", "C-w M-r"},
      {"Ctrl-Alt-R", "abc", "M-C-r"},
      {"overwrite mode by Insert", "abcd", "C-a IC x y"},
      {"overwrite mode back", "abcd", "C-a IC x IC y"},
      {"overwrite then Backspace", "abcd", "C-a IC x y BSpace"},
      {"Alt-backslash", "ab   cd", "C-b C-b", "\x1b\\"},
      {"Ctrl-Q", "ab", "C-q C-a"},
      {"Ctrl-V and Left", "ab", "C-v Left"},
      {"quoted twice", "ab", "M-2 C-v C-a"},
      {"Ctrl-G drops the argument", "ab", "M-3 C-g x"},
      {"Ctrl-X Ctrl-X with the mark after a yank", "ab cd", "C-w C-a C-y C-x C-x x"},
      {"undo of typing twenty at a time", "abcdefghijklmnopqrstuvwxyz", "C-_"},
      {"undo of a Chinese character", "钢笔", "C-_"},
      {"undo of a case change", "ab cd", "C-a M-u C-_"},
      {"undo of transpose", "abcd", "C-b C-b C-t C-_"},
      {"undo of yank-pop", "aa bb", "C-w C-w C-y M-y C-_"},
      {"undo within typing", "ab cd", "C-a x y C-e z C-_ C-_"},
      {"Ctrl-F at the end", "ab", "C-f x"},
      {"Ctrl-B at the start", "ab", "C-a C-b x"},
      {"Alt-Y after no yank", "ab cd", "C-w M-y x"},
      {"Ctrl-Y with nothing killed", "ab", "C-_ C-_ C-y x"},
      {"Delete at the end", "ab", "DC x"},
      {"Alt-capital as Alt-small", "ab cd", "M-B x"},
      {"Ctrl-X and a capital", "ab", "C-x C-x M-B x"},
      {"Alt-C on digits and letters", "1st 2nd", "C-a M-c M-c"},
      {"unbound Alt key", "ab", "M-z x"},
      {"ESC ESC then a letter", "ab", "Escape Escape b"},
      {"unbound Ctrl-X key", "ab", "C-x a x"},
      {"ESC Ctrl-X Ctrl-A", "ab cd", "Escape C-x C-a x"},
  });
}

}  // namespace
