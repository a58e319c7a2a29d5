// The typed line side by side with GNU readline's, as installed here: bash's read -e, and
// python3's input() with its readline module where the history matters. Both run in tmux at the
// same width, behind the same prompt (the name search's), and get the same keys; a '#' typed
// after the keys marks the cursor, and once it shows every key before it has been taken: the
// row after each prompt is then compared. One session of each takes the cases one after another
// (what one case kills, the next may yank, in both alike); where the history matters, each case
// has sessions of its own, with the same lines typed first.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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
// A prompt of as many columns in ASCII, for readline on one row: there it counts the bytes of
// what it shows, not the columns the terminal gives them.
const std::string ascii_prompt = " Enter the goods name :";

// The environment both run in: the same terminal, a UTF-8 locale, the same inputrc, and the
// terminal's flow control off, so that Ctrl-S and Ctrl-Q reach them.
std::string environment(const std::string& inputrc, const std::string& term = "xterm",
                        const std::string& shown_prompt = prompt()) {
  return "stty -ixon; exec env -i TERM=" + term +
         " LANG=C.UTF-8 PATH=/usr/bin:/bin INPUTRC=" + quoted(inputrc) +
         " P=" + quoted(shown_prompt) + " ";
}

enum class Reference { bash, python };

// The rows from the last that holds the prompt (or a search's in its place) to the last that
// holds anything, once the mark is on them; empty if it never is.
std::string marked_row(const Tmux& tmux, const std::string& shown_prompt, bool one_row,
                       bool from_prompt_before = false) {
  std::string rows;
  (void)harness::within_limit([&] {
    std::string screen = tmux.visible();
    screen.erase(screen.find_last_not_of(" \n") + 1);
    std::size_t from = std::string::npos;
    if (one_row) {  // the row that holds the mark, after the prompt where it is shown
      const std::size_t mark = screen.rfind('#');
      if (mark == std::string::npos) return false;
      const std::size_t from = screen.rfind('\n', mark) + 1;
      rows = screen.substr(from, screen.find('\n', mark) - from);
      if (rows.starts_with(shown_prompt)) rows.erase(0, shown_prompt.size());
      return true;
    }
    for (const std::string& start :
         {shown_prompt, std::string("i-search)"), std::string("(arg:")}) {
      const std::size_t at = screen.rfind(start);
      if (at != std::string::npos && (from == std::string::npos || at > from)) from = at;
    }
    if (from_prompt_before && from != std::string::npos && from > 0) {
      from = screen.rfind(shown_prompt, from - 1);  // the line the list was asked at
    }
    if (from == std::string::npos) return false;
    from = screen.rfind('\n', from) + 1;  // npos + 1: the first row
    rows = screen.substr(from);
    return rows.find('#') != std::string::npos;
  });
  std::string trimmed;  // each row without the blanks at its end
  for (std::size_t at = 0; at <= rows.size();) {
    std::size_t end = rows.find('\n', at);
    if (end == std::string::npos) end = rows.size();
    std::string row = rows.substr(at, end - at);
    row.erase(row.find_last_not_of(' ') + 1);
    trimmed += (trimmed.empty() && at == 0 ? "" : "\n") + row;
    at = end + 1;
  }
  return trimmed;
}

// Whether what follows the last prompt ends with `typed`, the rows it wraps over joined.
bool shows(const Tmux& tmux, const std::string& shown_prompt, std::string typed) {
  typed.erase(typed.find_last_not_of(' ') + 1);  // as the rows are read
  const std::string screen = tmux.visible();
  const std::size_t at = screen.rfind(shown_prompt);
  if (at == std::string::npos) return false;
  std::string joined;
  for (std::size_t from = at; from < screen.size();) {
    std::size_t end = screen.find('\n', from);
    if (end == std::string::npos) end = screen.size();
    std::string row = screen.substr(from, end - from);
    row.erase(row.find_last_not_of(' ') + 1);
    joined += row;
    from = end + 1;
  }
  return joined.size() >= typed.size() &&
         joined.compare(joined.size() - typed.size(), typed.size(), typed) == 0;
}

// Waits until the screen has stayed as it is for a while, after a change that each draws again
// in its own time (a new width, which a signal tells).
void settle(const Tmux& tmux) {
  std::string before = tmux.visible();
  (void)harness::within_limit([&] {
    ::usleep(100000);
    const std::string now = tmux.visible();
    const bool same = now == before;
    before = now;
    return same;
  });
}

// How many items the program takes from a line: the words between its blanks.
int words_in(const std::string& line) {
  int words = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    words += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
  }
  return words;
}

struct Case {
  const char* what;
  std::string typed;       // sent as text first
  std::string keys;        // then as tmux key names
  std::string after = "";  // then as text
  std::string end = "";    // keys that end what the case leaves going, once it is compared
  int width = 0;           // the terminal made this wide after the keys (then as it was again)
  bool list = false;       // the rows compared begin at the prompt before the last: a list
};

// The width of the sessions' terminals.
constexpr int columns = 100;

// How the two sessions are set up: which readline, under which inputrc and terminal, at which
// of the program's prompts (the name search's, or the model search's), with which files in
// readline's folder (for bash's completion of file names beside the program's of goods).
struct Conditions {
  Reference reference = Reference::bash;
  std::string inputrc = "/dev/null";
  std::string term = "xterm";
  bool model = false;
  std::vector<std::string> files = {};
};

// One session of readline and one of the program, that take the same cases in turn. Each case's
// line is entered, as a line of the history.
class Sessions {
 public:
  // On a dumb terminal the two keep the line on one row, and readline has a prompt of ASCII.
  explicit Sessions(const Conditions& setup)
      : one_row_(setup.term == "dumb"),
        ours_prompt_(
            utf8_of((setup.model ? expected::model_prompt : expected::name_prompt).substr(1))),
        reference_prompt_(one_row_ ? ascii_prompt : ours_prompt_),
        reference_("cd " + quoted(with_files(reference_dir_, setup.files)) + " && " +
                   environment(setup.inputrc, setup.term, reference_prompt_) +
                   (setup.reference == Reference::bash
                        ? "bash --norc --noprofile -c " +
                              quoted("while IFS= read -r -e -p \"$P\" line; do :; done")
                        : "python3 -c " +
                              quoted("import os, readline\nwhile True: input(os.environ['P'])"))),
        ours_("cd " + quoted(dir_.path()) + " && " + environment(setup.inputrc, setup.term) +
              quoted(harness::program())),
        search_(setup.model ? "3" : "2") {
    started_ =
        reference_.wait_for(reference_prompt_) && ours_.wait_for(utf8_of(gbk<" 请选择 0~3:">));
    ours_.press(search_);
    started_ = started_ && ours_.wait_for(ours_prompt_);
  }
  bool started() const { return started_; }

  // The rows after the prompts, readline's first, once the case's keys are taken.
  std::pair<std::string, std::string> rows_after(const Case& c) {
    // The keys once the text typed before them shows, as a user types: readline takes keys
    // typed ahead of its redraw otherwise in places (where a failed Alt-P search leaves the
    // cursor).
    for (Tmux* tmux : {&reference_, &ours_}) {
      if (!c.typed.empty()) tmux->text(c.typed);
    }
    for (Tmux* tmux : {&reference_, &ours_}) {
      const std::string& shown_prompt = tmux == &ours_ ? ours_prompt_ : reference_prompt_;
      if (!c.typed.empty()) {
        (void)harness::within_limit(
            [&] { return one_row_ || shows(*tmux, shown_prompt, c.typed); });
      }
      if (!c.keys.empty()) tmux->press(c.keys);
      if (c.width > 0) {
        tmux->resize(c.width);
        settle(*tmux);  // drawn again at the new width before the mark comes
      }
      tmux->text(c.after + "#");
    }
    std::pair<std::string, std::string> rows = {
        marked_row(reference_, reference_prompt_, one_row_, c.list),
        marked_row(ours_, ours_prompt_, one_row_, c.list)};
    // A line of one word entered in its place, a new one each time (python's input() keeps no
    // line twice in a row): the program's prompts take a line word by word, and what followed
    // the first would answer the next prompt. The kill is the same at both.
    const std::string word = "w" + std::to_string(++entered_);
    for (Tmux* tmux : {&reference_, &ours_}) {
      if (c.width > 0) tmux->resize(columns);
      if (!c.end.empty()) tmux->press(c.end);
      tmux->press("C-a C-k");
      tmux->text(word);
    }
    enter(1);
    return rows;
  }

  // Enters the line at both, and comes back to the prompt: the program's search for each of its
  // `words`, whatever it finds, then ESC to the menu and the search again.
  void enter(int words) {
    reference_.press("Enter");
    ours_.press("Enter");
    started_ = started_ && reference_.wait_for(reference_prompt_);
    for (int word = 0; word < words; ++word) {
      started_ = started_ && ours_.wait_for(utf8_of(gbk<"记录">));
      ours_.press("Escape");
      started_ = started_ && ours_.wait_for(utf8_of(gbk<" 请选择 0~3:">));
      ours_.press(search_);
      started_ = started_ && ours_.wait_for(ours_prompt_);
    }
    reference_.forget_what_scrolled();
    ours_.forget_what_scrolled();
  }
  // Lines entered at both, for their history.
  void type_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      reference_.text(line);
      ours_.text(line);
      enter(words_in(line));
    }
  }
  const Tmux& ours() const { return ours_; }

 private:
  static const std::string& with_files(const WorkDir& dir, const std::vector<std::string>& files) {
    for (const std::string& file : files) dir.write(file, "");
    return dir.path();
  }

  bool one_row_;
  std::string ours_prompt_;
  std::string reference_prompt_;
  WorkDir reference_dir_;
  WorkDir dir_;
  Tmux reference_;
  Tmux ours_;
  std::string search_;
  bool started_ = false;
  int entered_ = 0;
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
  // Every case in one pair of sessions, in turn, after the lines of a history typed at both.
  static void compare(const std::vector<Case>& cases, const Conditions& setup = {},
                      const std::vector<std::string>& history = {}) {
    Sessions sessions(setup);
    ASSERT_TRUE(sessions.started()) << sessions.ours().visible();
    sessions.type_lines(history);
    for (const Case& c : cases) {
      const auto [readline, ours] = sessions.rows_after(c);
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

// The history as readline keeps it (python3's input(), which keeps every line entered): a line
// recalled and edited keeps its edit until Enter, and Alt-R or undo takes it back; Ctrl-P,
// Ctrl-N, Alt-<, Alt->; Alt-. and Alt-Ctrl-Y take words of the lines before; each group of cases
// in sessions of its own, within the lines the program keeps.
TEST_F(Readline, History) {
  skip_without(Reference::python);
  const std::vector<std::string> lines = {"qian bi", "gang bi", "qianbi zi"};
  const std::vector<std::vector<Case>> groups = {
      {
          {"Up", "", "Up"},
          {"an edit kept when moving on", "", "Up Up", "X"},
          {"and after another line", "", "Up Up Down Up"},
          {"Ctrl-P, Ctrl-N", "ab", "C-p C-p C-n"},
      },
      {
          {"Alt-R takes the edit back", "", "Up Up BSpace Down Up M-r"},
          {"undo after coming back", "", "Up BSpace BSpace Down Up C-_"},
          {"the line being typed kept", "ab", "Up Up Down Down"},
          {"Alt-< and Alt->", "ab", "'M-<' 'M->'"},
          {"Alt-<", "", "'M-<'"},
      },
      {
          {"Alt-.", "", "M-."},
          {"Alt-. again, the line before that", "", "M-. M-."},
          {"Alt-. with an argument", "", "M-0 M-."},
          {"Alt-Ctrl-Y", "", "M-C-y"},
          {"Alt-2 Alt-Ctrl-Y: no such word", "", "M-2 M-C-y"},
      },
      {
          {"Up past the oldest", "", "Up Up Up Up Up Up"},
          {"Down past the line being typed", "ab", "Down Down"},
          {"Alt-3 Up", "", "M-3 Up"},
          {"Alt-- Ctrl-P", "", "Up Up M-- C-p"},
      },
  };
  for (const std::vector<Case>& group : groups) {
    compare(group, {.reference = Reference::python}, lines);
  }
}

// The history's searches, as readline shows them: incremental both ways, its own prompt in the
// place of the program's (a failed one said so), its keys (Ctrl-R and Ctrl-S again, Backspace,
// Ctrl-W, Ctrl-Y, Ctrl-G, Ctrl-J, another key that ends it and does what it does); the
// non-incremental search after Alt-P and Alt-N; history-search by the line's start (Page Up,
// Page Down).
TEST_F(Readline, HistorySearches) {
  skip_without(Reference::python);
  const std::vector<std::string> lines = {"qian bi", "gang bi", "qianbi zi"};
  const std::vector<std::vector<Case>> groups = {
      {
          {"Ctrl-R, its prompt", "", "C-r", "qian"},
          {"Ctrl-R again", "", "C-r q i a n C-r"},
          {"a failed search", "", "C-r", "qianx"},
          {"Ctrl-R, then Ctrl-J", "", "C-r q i a n C-r C-j"},
          {"Ctrl-R, then a key that does what it does", "", "C-r b i C-a"},
      },
      {
          {"Backspace after a failed search", "", "C-r q i a n x BSpace C-j"},
          {"turned round with Ctrl-S", "", "C-r b i C-r C-s"},
          {"Ctrl-W adds the word at the match", "", "C-r q C-w"},
          {"Ctrl-Y adds the rest of the line", "", "C-r q C-y"},
          {"Ctrl-G takes the line back", "ab", "C-r q C-g"},
      },
      {
          {"within the line being typed", "xbi yz", "C-r b i C-j"},
          {"Ctrl-S from the oldest", "", "Up Up Up C-s b i C-j"},
          {"Ctrl-R with the last search's text", "", "C-r b i C-j C-r C-r"},
          {"Ctrl-R for a Chinese character", "", "C-r", "钢"},
      },
      {
          {"Alt-P, its prompt", "", "M-p", "bi", "C-g"},
          {"Alt-P and Enter", "", "M-p b i Enter"},
          {"Alt-P again with the last text", "", "M-p b i Enter M-p Enter"},
          {"Alt-P that finds nothing", "ab", "M-p z z Enter"},
          {"Alt-P and Ctrl-G", "ab", "M-p b i C-g"},
      },
      {
          {"Page Up by the line's start", "qi", "PPage"},
          {"Page Up twice", "qi", "PPage PPage"},
          {"and Page Down", "qi", "PPage PPage NPage"},
          {"none that begins so", "zz", "PPage"},
      },
  };
  for (const std::vector<Case>& group : groups) {
    compare(group, {.reference = Reference::python}, lines);
  }
}

// A line longer than its row, as readline shows it: wrapped over rows after the prompt, a
// character that does not fit at a row's end moved whole to the next, the cursor, an erase and
// every edit right on every row; a new width, narrower or wider, shows it wrapped again at it.
TEST_F(Readline, LongLines) {
  skip_without(Reference::bash);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";             // 36
  const std::string long_line = letters + letters + letters + letters + letters;  // 180
  const std::string fills_row(77, 'f');  // after the prompt's 23 columns: the row full
  std::string pens;
  for (int i = 0; i < 45; ++i) pens += "钢笔";
  compare({
      {"a line over three rows", long_line, ""},
      {"the cursor back on the first row", long_line, "C-a C-f C-f"},
      {"and on the second", long_line, "C-a M-5 M-0 C-f"},
      {"a row filled exactly, the cursor on the next", fills_row, ""},
      {"an erase back over a row's start", fills_row + "gh", "BSpace BSpace BSpace"},
      {"a wide character that does not fit at the row's end", std::string(76, 'a') + "钢笔", ""},
      {"the cursor on it", std::string(76, 'a') + "钢笔", "C-b C-b"},
      {"Chinese over rows", pens, "C-a M-4 M-0 C-f"},
      {"a kill within a wrapped line", long_line, "C-a M-3 M-f C-k"},
      {"a yank into it", long_line, "C-a M-f C-k C-e C-y"},
      {"transpose-words across a row's start", fills_row + " gh", "M-b C-b M-t"},
      {"narrower", long_line, "", "", "", 60},
      {"wider", long_line, "", "", "", 140},
      {"narrower, the cursor on the first row", long_line, "C-a C-f C-f C-f", "", "", 60},
  });
  // A tab, quoted (bash and python bind Tab and Alt-Tab to completions of their own): it shows
  // as the blanks to the next tab stop.
  compare({{"a tab, as readline shows it", "ab", "C-v Tab", "cd"},
           {"a tab at a row's end", std::string(75, 't'), "C-v Tab", "x"}});
}

// On a dumb terminal (TERM=dumb: no cursor movement) readline keeps the prompt and the line on
// one row, scrolled sideways by a third of the row, '<' where the start is hidden and '>'
// where the end is.
TEST_F(Readline, OnADumbTerminal) {
  skip_without(Reference::bash);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string long_line = letters + letters + letters + letters;  // 144
  compare(
      {
          {"a line that fits", "abc", "C-b"},
          {"one wider than the row: its end", long_line, ""},
          {"its start", long_line, "C-a"},
          {"its middle", long_line, "C-a M-6 M-0 C-f"},
          {"back a third", long_line, "M-4 M-0 C-b"},
          {"shorter again", long_line, "C-a C-k"},
      },
      {.term = "dumb"});
}

// Tab completes the goods' names at the name prompt, as readline completes (bash's read -e,
// in a folder whose files bear the same names): one Tab what all that begin so share, a blank
// after the one that alone does; a second, where the first put nothing in, lists them below the
// line in columns, sorted, and draws the prompt and the line again; Alt-? lists, Alt-* puts
// them all in. The models at the model prompt likewise.
TEST_F(Readline, Completion) {
  skip_without(Reference::bash);
  const std::vector<std::string> names = {"钢笔",   "字典", "笔记本", "书签",   "铅笔",
                                          "橡皮擦", "胶水", "订书机", "签字笔", "书包"};
  compare(
      {
          {"one that alone begins so", "钢", "Tab"},
          {"another", "签", "Tab"},
          {"several: the bell, nothing more", "书", "Tab"},
          {"listed at the second Tab", "书", "Tab Tab", "", "", 0, true},
          {"all of them listed", "", "Tab Tab", "", "", 0, true},
          {"listed by Alt-?", "书", "M-?", "", "", 0, true},
          {"put in by Alt-*", "书", "M-*"},
          {"none begins so", "x", "Tab Tab"},
          {"the word before the cursor only", "ab 钢", "C-b Tab"},
          {"after a word and a blank", "ab 铅", "Tab"},
          {"listed on a narrow terminal", "", "Tab Tab", "", "", 30, true},
          {"undone", "钢", "Tab C-_"},
      },
      {.files = names});
  const std::vector<std::string> models = {"aa", "bb", "cc", "dd", "ee",
                                           "ff", "gg", "hh", "ii", "jj"};
  compare(
      {
          {"a model", "c", "Tab"},
          {"the models listed", "", "Tab Tab", "", "", 0, true},
      },
      {.model = true, .files = models});
}

// The same inputrc for both: its variables, its bindings to commands and macros, by sequence
// and by key name, within $if blocks of the mode, the terminal and the application; and Debian's
// /etc/inputrc, where there is one.
TEST_F(Readline, UnderTheSameInputrc) {
  skip_without(Reference::bash);
  WorkDir dir;
  dir.write("inputrc",
            "set bell-style none\n"
            "\"\\C-b\": backward-word\n"
            "$if mode=emacs\n"
            "\"\\C-f\": forward-word\n"
            "$else\n"
            "\"\\C-f\": kill-line\n"
            "$endif\n"
            "$if term=xterm\n"
            "\"\\C-t\": \"tee\"\n"
            "$endif\n"
            "$if Bash\n"
            "\"\\C-o\": kill-whole-line\n"
            "$endif\n"
            "$if dinggou\n"
            "\"\\C-o\": kill-whole-line\n"
            "$endif\n"
            "Meta-Rubout: backward-char\n"
            "# a comment, and lines readline passes over:\n"
            "set no-such-variable on\n"
            "\"\\C-y\": no-such-command\n"
            "nonsense\n");
  compare(
      {
          {"a binding to a command", "ab cd", "C-b", "x"},
          {"within $if mode=emacs", "ab cd", "C-a C-f", "x"},
          {"a macro within $if term=", "ab", "C-t"},
          {"within $if of the application", "ab cd", "C-o"},
          // Meta-Rubout binds Meta and DEL as one byte, where the locale is UTF-8, as readline
          // binds it there: not ESC and DEL, which Alt-Backspace sends.
          {"by the key's name, Meta as readline takes it", "abc", "M-BSpace", "x"},
          {"a binding to an unknown command leaves the key as it was", "ab cd", "C-w C-y"},
      },
      {.inputrc = dir.path("inputrc")});
  std::ifstream debian("/etc/inputrc");
  if (!debian) GTEST_SKIP() << "no /etc/inputrc here to compare under";
  compare(
      {
          {"Home, End, Delete", "abc", "Home DC End x"},
          {"Insert", "ab", "IC C-a"},
          {"Ctrl-Left, Ctrl-Right", "ab cd ef", "C-Left C-Left x C-Right y"},
      },
      {.inputrc = "/etc/inputrc"});
}

// history-search by the line's start where the user binds it to Up and Down, as a common
// ~/.inputrc does.
TEST_F(Readline, HistorySearchBoundByTheUser) {
  skip_without(Reference::python);
  WorkDir dir;
  dir.write("inputrc",
            "\"\\e[A\": history-search-backward\n"
            "\"\\e[B\": history-search-forward\n");
  compare(
      {
          {"Up by the line's start", "qi", "Up"},
          {"Up twice and Down", "qi", "Up Up Down"},
      },
      {.reference = Reference::python, .inputrc = dir.path("inputrc")},
      {"qian bi", "gang bi", "qianbi zi"});
}

}  // namespace
