#include "dialogue/options.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

// The help, the same on every system but for two places: the system's own way to ask for it
// follows the help option (console::system_help_option), and the system's own part comes last
// (console::help_for_this_system): the keys that edit a line there, the encoding, the manual.
constexpr std::string_view usage_options =
    "Usage: dinggou\n"
    "Order goods from a catalogue of ten stationery articles, in a dialogue in\n"
    "Simplified Chinese. It takes no arguments but these:\n"
    "  -h, --help     shows this text\n";
constexpr std::string_view usage =
    "      --version  shows the version\n"
    "\n"
    "Keys:\n"
    "  main menu            1 browse, 2 search by name, 3 search by model, 0 leave\n"
    "  after a listing      ESC back to the menu, any other key to order\n"
    "  goods number         a number and Enter\n"
    "  quantity             a number and Enter, no more than what is left\n"
    "  address              a word (no blanks in it) and Enter, then any key to\n"
    "                       confirm, ESC to retype\n"
    "  continue ordering?   Y for another line, N for the order list\n"
    "  confirm the order?   Y confirms, N goes back, any other key closes\n"
    "  after the order      begun at browsing, the program ends; begun at a search,\n"
    "                       any key brings back the menu\n"
    "\n"
    "Files, in the folder it is started in:\n"
    "  shangpin.dat   the catalogue, written afresh at every start\n"
    "  dinggou.dat    the latest order line\n"
    "\n";

// The same for a user who reads Chinese, written for one.
constexpr std::string_view usage_options_in_chinese =
    gbk<"用法：dinggou\n"
        "dinggou 是一个订购文具的交互式程序：浏览十种文具的商品目录，按名称或型号查找，\n"
        "按编号选购，填写订购数量和邮寄地址，确认后订单就记录下来。除了下面的选项，\n"
        "它不接受任何参数：\n"
        "  -h, --help     显示本说明\n">;
constexpr std::string_view usage_in_chinese =
    gbk<"      --version  显示版本号\n"
        "\n"
        "按键：\n"
        "  主菜单          1 浏览商品，2 按名称查找，3 按型号查找，0 退出\n"
        "  商品列表之后    ESC 返回主菜单，其他任意键开始订购\n"
        "  商品编号        输入数字，按回车\n"
        "  订购数量        输入数字，按回车，不能超过剩余的件数\n"
        "  邮寄地址        输入地址（中间不能有空格），按回车；然后按任意键确认，\n"
        "                  按 ESC 重新输入\n"
        "  继续订购吗？    Y 再订一种商品，N 查看已订购的商品\n"
        "  确认订购吗？    Y 确认，N 回到上一个问题，其他任意键结束\n"
        "  订购结束之后    从浏览开始的订购，结束后程序退出；\n"
        "                  从查找开始的，按任意键回到主菜单\n"
        "\n"
        "文件（在启动程序的文件夹中）：\n"
        "  shangpin.dat   商品目录，每次启动时重新写入\n"
        "  dinggou.dat    最近一次订购的订单行\n"
        "\n">;

// As GNU programs give it: the name and version, then the copyright and the licence.
constexpr std::string_view version =
    "dinggou " DINGGOU_VERSION
    "\n"
    "Copyright (C) 2026 the dinggou developers\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
constexpr std::string_view version_in_chinese =
    gbk<"dinggou " DINGGOU_VERSION
        "\n"
        "版权所有 (C) 2026 dinggou 开发者\n"
        "许可证：MIT <https://opensource.org/license/mit>\n"
        "本软件是自由软件：您可以自由地修改和重新发布它。\n"
        "在法律允许的范围内，本软件不提供任何担保。\n">;

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

bool asks_for_help(const char* argument) {
  return is(argument, "--help") || is(argument, "-h") || console::is_system_help(argument);
}

// An answer on standard output, in parts: status 0, or 1 (and nothing more said) if it could
// not all be written, as for any program whose output goes nowhere.
int answer(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) {
    if (!console::write_answer(part)) return 1;
  }
  return 0;
}

}  // namespace

int answer_arguments(int argc, char** argv) {
  const char* argument = argv[1];
  if (argc == 2 && asks_for_help(argument)) {
    const bool chinese = console::user_reads_chinese();
    return answer({chinese ? usage_options_in_chinese : usage_options,
                   console::system_help_option(chinese), chinese ? usage_in_chinese : usage,
                   console::help_for_this_system(chinese)});
  }
  if (argc == 2 && is(argument, "--version")) {
    return answer({console::user_reads_chinese() ? version_in_chinese : version});
  }
  // One option at a time: after a known one, the next argument is one too many, whatever it is.
  const bool known = asks_for_help(argument) || is(argument, "--version");
  if (known) {
    say_extra_argument(argv[2]);
  } else {
    say_unknown_argument(argument);
  }
  return 2;
}

}  // namespace dialogue
