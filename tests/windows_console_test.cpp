// The Windows program in a console: wine gives it one inside a real terminal, here tmux, whose
// screen the test reads. Runs when the tests run the Windows program (DINGGOU_TEST_PROGRAM set
// to dinggou.exe) and tmux is there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "goods/gbk.h"
#include "tests/expected.h"
#include "tests/harness.h"
#include "tests/tmux.h"

namespace {

using harness::quoted;
using harness::Tmux;
using harness::utf8_of;
using harness::WorkDir;

// The Windows form of a path on the machine's root, which wine calls drive Z:.
std::string windows_path(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return "Z:" + path;
}

class WineConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!harness::windows_program()) {
      GTEST_SKIP() << "a test of the Windows program: set DINGGOU_TEST_PROGRAM to dinggou.exe";
    }
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux here";
  }

  // The program in wine's console, between two reports of the console's code page.
  std::string console_command(const WorkDir& dir) const {
    const char* prefix = std::getenv("WINEPREFIX");
    return "cd " + quoted(dir.path()) + " && env LANG=C.UTF-8 WINEDEBUG=-all " +
           (prefix != nullptr ? "WINEPREFIX=" + quoted(prefix) + " " : std::string()) +
           "wine cmd /c " + quoted("chcp & " + windows_path(harness::program()) + " & chcp");
  }
};

// The menu shows in code page 936, keys are read without Enter, typed Chinese is found, an
// order is recorded, and the console's code page is the user's again after the program.
TEST_F(WineConsole, TypicalRunInCodePage936) {
  WorkDir dir;
  Tmux console(console_command(dir));
  ASSERT_TRUE(console.wait_for("Active code page: "));
  const std::string before = console.screen();
  const std::size_t page_at = before.find("Active code page: ");
  const std::string page = before.substr(page_at, before.find('\n', page_at) - page_at);
  ASSERT_TRUE(console.wait_for(utf8_of(goods::gbk<"欢迎使用商品订购系统">)));
  ASSERT_TRUE(console.wait_for(utf8_of(goods::gbk<" 请选择 0~3:">)));
  console.keys("2");  // no Enter
  ASSERT_TRUE(console.wait_for(utf8_of(goods::gbk<" 请输入你要查找的名称 :">)));
  console.text("钢笔");
  console.keys("Enter");
  ASSERT_TRUE(console.wait_for(utf8_of(goods::gbk<" 您所查找的 钢笔">)));
  ASSERT_TRUE(console.wait_for(
      utf8_of(goods::gbk<"   1 钢笔       aa             2000.00 上海    300    0">)));
  ASSERT_TRUE(console.wait_for(utf8_of(goods::gbk<" 共有 1条记录 !">)));
  const std::pair<const char*, std::string> steps[] = {
      {"x", utf8_of(goods::gbk<" 请输入您想订购商品的编号 :">)},
      {"1 Enter", utf8_of(goods::gbk<" 还剩 300件，请输入您的订购数量 :">)},
      {"5 Enter", utf8_of(goods::gbk<" 请输入您的邮寄地址 :">)},
      {"addr Enter", utf8_of(goods::gbk<" 确认请按任意键，重输请按 ESC">)},
      {"x", utf8_of(goods::gbk<" 继续订购吗 ?(Y/N)">)},
      {"N", utf8_of(goods::gbk<" 确认订购 ?(Y/N)">)},
      {"Y", utf8_of(goods::gbk<" 您已完成订购，您所订购商品会尽快寄给您，谢谢惠顾 !">)},
      {"x", utf8_of(goods::gbk<" 请选择 0~3:">)},
      {"0", utf8_of(goods::gbk<" 谢谢使用，再见！">)},
  };
  for (const auto& [keys, shown] : steps) {
    console.keys(keys);
    ASSERT_TRUE(console.wait_for(shown)) << keys << "\n" << console.screen();
  }
  EXPECT_TRUE(console.wait_for(page)) << "the code page after the program: " << console.screen();
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

TEST_F(WineConsole, EscapeAtAKeyRead) {
  GTEST_SKIP() << "wine's console inside a terminal drops a lone ESC pressed at a key read (seen "
                  "in tmux), where Windows gives it as 27: ESC on a console is not tested here";
}

TEST_F(WineConsole, CtrlCGivesTheCodePagesBack) {
  GTEST_SKIP() << "Ctrl-C under wine in a terminal ends the whole console session, the program "
                  "and the command around it, so no code page can be read afterwards";
}

}  // namespace
