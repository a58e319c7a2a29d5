// The program as a user sees it in a real terminal emulator, tmux in a UTF-8 pane: where the
// cursor stands after an edit, and where typed-ahead text appears.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// Whether the program working in `dir` is stopped. The shell says "Stopped" once the job's first
// process is (the subshell of `cd DIR && ...`), and the program may still be in its handler,
// giving the terminal back: a continue that came then would find it not yet stopped.
bool stopped_in(const WorkDir& dir) {
  const int program = dir.process("dinggou");
  return program > 0 && harness::stopped(program);
}

class Screen : public testing::Test {
 protected:
  void SetUp() override {
    if (harness::windows_program())
      GTEST_SKIP() << "the Windows program keeps its console's editing";
    if (const char* why = harness::no_tmux()) GTEST_SKIP() << why;
    if (utf8_of("a").empty()) GTEST_SKIP() << "this C library cannot convert GBK to UTF-8";
  }
  static std::string command(const WorkDir& dir) {
    return "cd " + quoted(dir.path()) + " && env LANG=C.UTF-8 INPUTRC=/dev/null " +
           quoted(harness::program());
  }
  // Ctrl-Z to the shell's job, until the shell has said so and the program is stopped.
  [[nodiscard]] static bool stop(Tmux& tmux, const WorkDir& dir) {
    tmux.press("C-z");
    return tmux.wait_for("Stopped") && harness::within_limit([&] { return stopped_in(dir); });
  }
  // fg at the shell's prompt.
  static void bring_back(Tmux& tmux) {
    tmux.text("fg");
    tmux.press("Enter");
  }
};

// The rows on the screen now, each without the blanks at its end, the empty ones at the bottom
// left out.
std::vector<std::string> visible_rows(const Tmux& tmux) {
  std::vector<std::string> rows;
  std::string row;
  for (const char c : tmux.visible() + "\n") {
    if (c != '\n') {
      row += c;
      continue;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    row.clear();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The rows from the last one that holds `first` to the end of what is shown.
std::vector<std::string> rows_from(const Tmux& tmux, const std::string& first) {
  const std::vector<std::string> rows = visible_rows(tmux);
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (rows[i].find(first) != std::string::npos) {
      return std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.end());
    }
  }
  return {};
}

// Waits until the screen ends with `rows`, from the last row that begins as the first of them,
// and the cursor is at `x` on the last.
[[nodiscard]] bool wait_for_rows(const Tmux& tmux, const std::vector<std::string>& rows, int x) {
  return harness::within_limit([&] {
    const std::string first = rows.front().substr(0, std::min<std::size_t>(4, rows.front().size()));
    return rows_from(tmux, first) == rows && tmux.cursor().first == x;
  });
}

// How often `text` stands on the screen now.
int copies(const Tmux& tmux, const std::string& text) {
  int count = 0;
  for (const std::string& row : visible_rows(tmux)) count += row.find(text) != std::string::npos;
  return count;
}

// The screen, each row without the blanks at its end (what an erase leaves there).
std::string rows(const Tmux& tmux) {
  std::string trimmed = "\n";
  for (const char c : tmux.screen()) {
    if (c == '\n') {
      while (trimmed.back() == ' ') trimmed.pop_back();
    }
    trimmed += c;
  }
  return trimmed;
}

// Waits until the cursor is at `x` and the screen holds `row` as a whole row.
[[nodiscard]] bool wait_for_row(const Tmux& tmux, const std::string& row, int x) {
  return harness::within_limit([&] {
    return tmux.cursor().first == x && rows(tmux).find("\n" + row + "\n") != std::string::npos;
  });
}

// A CJK character takes two columns: the erase key takes it back whole and the cursor goes back
// both; moving left over it moves two.
TEST_F(Screen, TheCursorAfterAnEdit) {
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请选择 0~3:">)));
  tmux.press("2");
  const std::string prompt = utf8_of(gbk<" 请输入你要查找的名称 :">);  // 23 columns
  ASSERT_TRUE(tmux.wait_for(prompt));
  tmux.text(utf8_of(gbk<"钢笔笔">));
  tmux.press("BSpace");
  EXPECT_TRUE(wait_for_row(tmux, prompt + utf8_of(gbk<"钢笔">), 27)) << rows(tmux);
  tmux.press("Left Left");
  tmux.text("x");
  EXPECT_TRUE(wait_for_row(tmux, prompt + "x" + utf8_of(gbk<"钢笔">), 24)) << tmux.screen();
  tmux.press("End Left BSpace Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo(gbk<"x笔">)))) << tmux.screen();
}

// A whole session typed at once, faster than the program answers: each line appears right after
// its own prompt, each key read takes its key unechoed, and the order is recorded.
TEST_F(Screen, ASessionTypedAheadAtOnce) {
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请选择 0~3:">)));
  tmux.press("2 " + quoted(utf8_of(gbk<"钢笔">)) + " Enter x 1 Enter 5 Enter " +
             quoted(utf8_of(gbk<"上海路1号">)) + " Enter x N Y x 0");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 谢谢使用，再见！">))) << tmux.screen();
  const std::string screen = rows(tmux);
  for (const std::string row :
       {gbk<" 请输入你要查找的名称 :钢笔">, gbk<" 请输入您想订购商品的编号 :1">,
        gbk<" 还剩 300件，请输入您的订购数量 :5">, gbk<" 请输入您的邮寄地址 :\n上海路1号">}) {
    EXPECT_NE(screen.find("\n" + utf8_of(row) + "\n"), std::string::npos) << utf8_of(row) << " in\n"
                                                                          << screen;
  }
  EXPECT_EQ(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

// A paste of several lines at the name prompt, as tmux pastes it where the program has asked
// for pastes to be marked: one line on the screen, its line breaks blanks, searched only once
// the user presses Enter.
TEST_F(Screen, APasteOfSeveralLinesWaitsForEnter) {
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请选择 0~3:">)));
  tmux.press("2");
  const std::string prompt = utf8_of(gbk<" 请输入你要查找的名称 :">);
  ASSERT_TRUE(tmux.wait_for(prompt));
  tmux.paste(utf8_of(gbk<"钢笔\n1\n5">));
  EXPECT_TRUE(wait_for_row(tmux, prompt + utf8_of(gbk<"钢笔 1 5">), 31)) << tmux.visible();
  EXPECT_EQ(tmux.screen().find(utf8_of(gbk<"您所查找的">)), std::string::npos) << tmux.visible();
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo(gbk<"钢笔">)))) << tmux.visible();
}

// At a prompt printed as a line, Home brings the cursor to the first column, on the character
// Delete takes and before which typed text goes.
TEST_F(Screen, HomeAtAPromptPrintedAsALine) {
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请选择 0~3:">)));
  tmux.press("2 " + quoted(utf8_of(gbk<"钢笔">)) + " Enter x 1 Enter 5 Enter");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请输入您的邮寄地址 :">)));
  tmux.text("abc");
  tmux.press("C-a");
  EXPECT_TRUE(wait_for_rows(tmux, {utf8_of(gbk<" 请输入您的邮寄地址 :">), "abc"}, 0))
      << tmux.visible();
  tmux.press("X DC");
  EXPECT_TRUE(wait_for_rows(tmux, {utf8_of(gbk<" 请输入您的邮寄地址 :">), "Xbc"}, 1))
      << tmux.visible();
}

// In a narrow window the prompt wraps, its last character moved whole to the next row (20
// columns), or it fills its row exactly (23): edits leave it standing as printed.
TEST_F(Screen, APromptThatWraps) {
  const std::string prompt = utf8_of(gbk<" 请输入你要查找的名称 :">);  // 23 columns
  const std::string first_row = utf8_of(gbk<" 请输入你要查找的名">);
  const std::string pen = utf8_of(gbk<"钢笔">);
  {
    WorkDir dir;
    Tmux tmux(command(dir), 20);
    ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
    tmux.press("2");
    tmux.text(utf8_of(gbk<"钢笔">));
    tmux.press("Left");
    EXPECT_TRUE(wait_for_rows(tmux, {first_row, utf8_of(gbk<"称 :">) + pen}, 6)) << tmux.visible();
    tmux.press("C-a");
    EXPECT_TRUE(wait_for_rows(tmux, {first_row, utf8_of(gbk<"称 :">) + pen}, 4)) << tmux.visible();
  }
  {
    WorkDir dir;
    Tmux tmux(command(dir), 23);
    ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
    tmux.press("2");
    ASSERT_TRUE(tmux.wait_for(prompt));
    tmux.press("C-a");  // on the empty line
    tmux.text("ab");
    tmux.press("Left");
    EXPECT_TRUE(wait_for_rows(tmux, {prompt, "ab"}, 1)) << tmux.visible();
    tmux.press("Enter");
    EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo("ab")))) << tmux.visible();
  }
}

// A new width while a line is edited: one copy of the prompt and the line on the screen,
// narrower as wider.
TEST_F(Screen, ResizedWhileEditing) {
  const std::string prompt = utf8_of(gbk<" 请输入你要查找的名称 :">);
  const std::string pen = utf8_of(gbk<"钢笔">);
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
  tmux.press("2");
  tmux.text(utf8_of(gbk<"钢笔">));
  ASSERT_TRUE(wait_for_rows(tmux, {prompt + pen}, 27));
  tmux.resize(20);
  tmux.press("Left");  // a redraw, at the width now
  EXPECT_TRUE(
      wait_for_rows(tmux, {utf8_of(gbk<" 请输入你要查找的名">), utf8_of(gbk<"称 :">) + pen}, 6))
      << tmux.visible();
  EXPECT_EQ(copies(tmux, utf8_of(gbk<"请输入你要查找">)), 1) << tmux.visible();
  tmux.resize(100);
  tmux.press("Right");
  EXPECT_TRUE(wait_for_rows(tmux, {prompt + pen}, 27)) << tmux.visible();
  EXPECT_EQ(copies(tmux, utf8_of(gbk<"请输入你要查找">)), 1) << tmux.visible();
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::rows[0].substr(0, 20)))) << tmux.visible();
}

// Under a shell: Ctrl-Z, a narrower window while stopped, fg. The line is shown again at the
// new width, below the prompt where the prompt leaves it no room; a key read shows its question
// again.
TEST_F(Screen, StoppedAndContinuedUnderAShell) {
  WorkDir dir;
  Tmux tmux("env PS1='$ ' bash --norc --noprofile");
  tmux.text(command(dir));
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
  ASSERT_TRUE(stop(tmux, dir)) << tmux.visible();
  bring_back(tmux);
  EXPECT_TRUE(wait_for_rows(tmux, {utf8_of(gbk<" 请选择 0~3:">)}, 12)) << tmux.visible();
  tmux.press("2");
  tmux.text("abc");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"名称 :">) + "abc"));
  ASSERT_TRUE(stop(tmux, dir)) << tmux.visible();
  tmux.resize(20);
  bring_back(tmux);
  EXPECT_TRUE(wait_for_rows(tmux, {utf8_of(gbk<"称 :">) + "abc"}, 7)) << tmux.visible();
  // At 23 columns the prompt fills its row, and the line goes to the row below it, where a
  // continue finds it.
  const std::vector<std::string> own_row = {utf8_of(gbk<" 请输入你要查找的名称 :">), "abc"};
  tmux.resize(23);
  EXPECT_TRUE(wait_for_rows(tmux, own_row, 3)) << tmux.visible();
  ASSERT_TRUE(stop(tmux, dir)) << tmux.visible();
  bring_back(tmux);
  EXPECT_TRUE(wait_for_rows(tmux, own_row, 3)) << tmux.visible();
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo("abc")))) << tmux.visible();
}

// Under bash, inside a wrapper script (sh -c '...; stty -g'): Ctrl-Z, bg (a continue while the
// shell's line editor has the terminal), fg. The program takes none of the shell's settings: the
// job waits, stopped, for fg; after it what is typed is echoed, and the settings the terminal has
// when the script goes on are those from before the start.
TEST_F(Screen, BackgroundedThenBroughtBackUnderBash) {
  WorkDir dir;
  Tmux tmux("env PS1='$ ' bash --norc --noprofile");
  tmux.text("stty -g > " + quoted(dir.path("before")) + "; sh -c " +
            quoted(command(dir) + "; stty -g > " + quoted(dir.path("after"))));
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
  tmux.press("2");
  tmux.text("ab");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"名称 :">) + "ab"));
  ASSERT_TRUE(stop(tmux, dir)) << tmux.visible();
  tmux.text("bg");
  tmux.press("Enter");
  // bash says it continued the job ("[1]+ sh -c ... &"); the program stops it again, to wait
  // for fg (bash says so only before a later prompt).
  ASSERT_TRUE(tmux.wait_for("' &")) << tmux.visible();
  ASSERT_TRUE(harness::within_limit([&] { return stopped_in(dir); }));
  bring_back(tmux);
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"名称 :">) + "ab")) << tmux.visible();
  tmux.text("c");  // on the same row: the row is looked at, not what came after it
  EXPECT_TRUE(harness::within_limit([&] {
    return tmux.visible().find(utf8_of(gbk<"名称 :">) + "abc") != std::string::npos;
  })) << "not echoed: "
      << tmux.visible();
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo("abc")))) << tmux.visible();
  tmux.press("Escape 0");
  ASSERT_TRUE(harness::within_limit([&] { return dir.exists("after"); })) << tmux.visible();
  ASSERT_TRUE(harness::within_limit([&] { return !dir.read("after").empty(); }));
  EXPECT_EQ(dir.read("after"), dir.read("before"));
}

// Started in the background, the program waits for fg and takes the terminal's settings then,
// not the shell's line editor's (no echo): what is typed is echoed. Settings changed with stty
// while it is stopped are taken after fg: a new erase key erases, and the settings given back
// at the end are those.
TEST_F(Screen, StartedInTheBackgroundAndChangedWhileStopped) {
  WorkDir dir;
  Tmux tmux("env PS1='$ ' bash --norc --noprofile");
  tmux.text(command(dir) + " &");
  tmux.press("Enter");
  ASSERT_TRUE(harness::within_limit([&] { return stopped_in(dir); })) << tmux.visible();
  bring_back(tmux);
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
  tmux.press("2");
  tmux.text("abc");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"名称 :">) + "abc")) << tmux.visible();
  // Stopped, a new erase key set at the shell, continued: it erases.
  ASSERT_TRUE(stop(tmux, dir)) << tmux.visible();
  ASSERT_TRUE(tmux.wait_for("$ "));
  tmux.text("stty erase '#'");
  tmux.press("Enter");
  bring_back(tmux);
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"名称 :">) + "abc")) << tmux.visible();
  tmux.text("d##x");
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo("abx")))) << tmux.visible();
  tmux.press("Escape");
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<"0~3:">)));
  tmux.press("0");
  ASSERT_TRUE(tmux.wait_for("$ "));
  tmux.text("stty -a | grep -o ' echo \\|erase = .'");  // no '#' typed: it erases now
  tmux.press("Enter");
  EXPECT_TRUE(tmux.wait_for("erase = #")) << tmux.visible();
  EXPECT_TRUE(tmux.wait_for(" echo ")) << tmux.visible();
}

}  // namespace
