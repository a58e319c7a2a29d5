#include "dialogue/options.h"

#include <cstring>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

constexpr std::string_view usage =
    "Usage: dinggou\n"
    "Order goods from a catalogue of ten stationery articles, in a dialogue in\n"
    "Simplified Chinese (GBK; UTF-8 on a terminal whose locale is UTF-8). It takes\n"
    "no arguments but these:\n"
    "  -h, --help     shows this text\n"
    "      --version  shows the version\n"
    "\n"
    "Keys:\n"
    "  main menu            1 browse, 2 search by name, 3 search by model, 0 leave\n"
    "  after a listing      ESC back to the menu, any other key to order\n"
    "  goods number         a number and Enter\n"
    "  quantity             a number and Enter, no more than what is left\n"
    "  address              a word and Enter, then any key to confirm, ESC to retype\n"
    "  continue ordering?   Y for another line, N for the order list\n"
    "  confirm the order?   Y confirms, N goes back, any other key closes\n"
    "\n"
    "Typing a line on a terminal:\n"
    "  Backspace, erase key take back a character\n"
    "  Ctrl-U, Ctrl-W       take back the line before the cursor, the word before it\n"
    "  Left, Right          move; Home, End (Ctrl-A, Ctrl-E) to the line's ends\n"
    "  Ctrl-Left, -Right    a word back, a word on\n"
    "  Delete               takes the character at the cursor\n"
    "  Up, Down             lines typed earlier at prompts of the same kind\n"
    "  Ctrl-D               on an empty line, the end of input; else Delete\n"
    "\n"
    "Files, in the working directory:\n"
    "  shangpin.dat   the catalogue, written afresh at every start\n"
    "  dinggou.dat    the latest order line\n"
    "\n";

// The same for a user who reads Chinese, written for one.
constexpr std::string_view usage_in_chinese =
    gbk<"用法：dinggou\n"
        "订购文具：浏览十种文具的商品目录，按名称或型号查找，按编号选购，填写订购数量和\n"
        "邮寄地址，确认之后订单就记录在当前目录中。程序用简体中文（GBK 编码；终端的区域\n"
        "设置为 UTF-8 时显示为 UTF-8）。除了下面两个选项，它不接受任何参数：\n"
        "  -h, --help     显示本说明\n"
        "      --version  显示版本号\n"
        "\n"
        "按键：\n"
        "  主菜单          1 浏览商品，2 按名称查找，3 按型号查找，0 退出\n"
        "  商品列表之后    ESC 返回主菜单，其他任意键开始订购\n"
        "  商品编号        输入数字，按回车\n"
        "  订购数量        输入数字，按回车，不能超过剩余的件数\n"
        "  邮寄地址        输入一个词，按回车；然后按任意键确认，按 ESC 重新输入\n"
        "  继续订购吗？    Y 再订一种商品，N 查看已订购的商品\n"
        "  确认订购吗？    Y 确认，N 回到上一个问题，其他任意键结束\n"
        "\n"
        "在终端中输入一行时：\n"
        "  退格键          删除光标前的一个字符；Ctrl-U 删除光标前的部分，Ctrl-W 删除一个词\n"
        "  左右方向键      移动光标；Home、End、Ctrl-A、Ctrl-E 移到行首或行尾\n"
        "  Ctrl-左右方向键 按词移动光标\n"
        "  Delete          删除光标处的字符\n"
        "  上下方向键      调出本次运行中同类提示下输入过的内容\n"
        "  Ctrl-D          在空行上表示输入结束，否则与 Delete 相同\n"
        "\n"
        "当前目录中的文件：\n"
        "  shangpin.dat   商品目录，每次启动时重新写入\n"
        "  dinggou.dat    最近一次订购的订单行\n"
        "\n">;

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

bool asks_for_help(const char* argument) {
  return is(argument, "--help") || is(argument, "-h") || console::is_system_help(argument);
}

// An answer on standard output: status 0, or 1 (and nothing more said) if it could not all be
// written, as for any program whose output goes nowhere.
int answer(std::string_view text, std::string_view more = {}) {
  const bool written = console::write_answer(text) && console::write_answer(more);
  return written ? 0 : 1;
}

}  // namespace

int answer_arguments(int argc, char** argv) {
  const char* argument = argv[1];
  if (argc == 2 && asks_for_help(argument)) {
    const bool chinese = console::user_reads_chinese();
    return answer(chinese ? usage_in_chinese : usage, console::where_the_manual_is(chinese));
  }
  if (argc == 2 && is(argument, "--version")) return answer("dinggou " DINGGOU_VERSION "\n");
  // One option at a time: after a known one, the next argument is the one not understood.
  const bool known = asks_for_help(argument) || is(argument, "--version");
  say_unknown_argument(known ? argv[2] : argument);
  return 2;
}

}  // namespace dialogue
