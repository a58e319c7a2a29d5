// The program as a user sees it in a real terminal emulator, tmux in a UTF-8 pane: where the
// cursor stands after an edit, and where typed-ahead text appears.

#include <gtest/gtest.h>

#include <string>

#include "goods/gbk.h"
#include "tests/expected.h"
#include "tests/harness.h"
#include "tests/tmux.h"

namespace {

using goods::gbk;
using harness::quoted;
using harness::Tmux;
using harness::utf8_of;
using harness::WorkDir;

class Screen : public testing::Test {
 protected:
  void SetUp() override {
    if (harness::windows_program())
      GTEST_SKIP() << "the Windows program keeps its console's editing";
    if (const char* why = harness::no_tmux()) GTEST_SKIP() << why;
    if (utf8_of("a").empty()) GTEST_SKIP() << "this C library cannot convert GBK to UTF-8";
  }
  static std::string command(const WorkDir& dir) {
    return "cd " + quoted(dir.path()) + " && env LANG=C.UTF-8 " + quoted(harness::program());
  }
};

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
  tmux.keys("2");
  const std::string prompt = utf8_of(gbk<" 请输入你要查找的名称 :">);  // 23 columns
  ASSERT_TRUE(tmux.wait_for(prompt));
  tmux.text(utf8_of(gbk<"钢笔笔">));
  tmux.keys("BSpace");
  EXPECT_TRUE(wait_for_row(tmux, prompt + utf8_of(gbk<"钢笔">), 27)) << rows(tmux);
  tmux.keys("Left Left");
  tmux.text("x");
  EXPECT_TRUE(wait_for_row(tmux, prompt + "x" + utf8_of(gbk<"钢笔">), 24)) << tmux.screen();
  tmux.keys("End Left BSpace Enter");
  EXPECT_TRUE(tmux.wait_for(utf8_of(expected::name_echo(gbk<"x笔">)))) << tmux.screen();
}

// A whole session typed at once, faster than the program answers: each line appears right after
// its own prompt, each key read takes its key unechoed, and the order is recorded.
TEST_F(Screen, ASessionTypedAheadAtOnce) {
  WorkDir dir;
  Tmux tmux(command(dir));
  ASSERT_TRUE(tmux.wait_for(utf8_of(gbk<" 请选择 0~3:">)));
  tmux.keys("2 " + quoted(utf8_of(gbk<"钢笔">)) + " Enter x 1 Enter 5 Enter " +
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

}  // namespace
