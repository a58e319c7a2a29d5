// The main menu.

#include "dialogue/console/console.h"
#include "dialogue/screens.h"
#include "encoding/gbk.h"

namespace dialogue {

using encoding::gbk;
namespace {

// The menu's lines, each with its line break, and the prompt: one text, shown whole.
constexpr std::string_view menu =
    gbk<"\n\n\n\n\n\n"
        "                   欢迎使用商品订购系统 \n\n"
        "              ********************************\n"
        "                     * 1. 浏览商品   *\n"
        "                     * 2. 按名称查找 *\n"
        "                     * 3. 按型号查找 *\n"
        "                     * 0. 退出系统   *\n"
        "              ********************************\n\n\n"
        "\n\n\n\n\n"
        " 请选择 0~3:">;

}  // namespace

void Mainmenu() { console::print(menu); }

Screen select(Flow&) {
  Mainmenu();
  for (;;) {
    switch (console::read_key()) {
      case '1': return Screen::browse;
      case '2': return Screen::name_search;
      case '3': return Screen::model_search;
      case '0':
        console::print_line(
            gbk<"\n\n\n\n\n\n\n\n\n\n\n\n 谢谢使用，再见！ \n\n\n\n\n\n\n\n\n\n\n\n">);
        return Screen::finished;
      case console::key_end_of_input: return Screen::end_of_input;
      default: break;  // every other key is ignored
    }
  }
}

}  // namespace dialogue
