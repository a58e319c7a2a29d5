// Start-up, the main menu and the loop that moves between screens.

#include "dialogue/console.h"
#include "dialogue/screens.h"
#include "goods/files.h"
#include "goods/gbk.h"
#include "goods/state.h"

namespace dialogue {

using goods::gbk;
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

Screen end_of_flow(Flow& flow) {
  if (flow.origin == Origin::browse) return Screen::finished;
  return any_key(Screen::main_menu);
}

Screen show(Screen screen, Flow& flow) {
  switch (screen) {
    case Screen::main_menu: return select(flow);
    case Screen::browse: return liulan(flow);
    case Screen::name_search: return namefind(flow);
    case Screen::model_search: return typefind(flow);
    case Screen::number_entry: return shurubianhaodinggou(flow);
    case Screen::quantity_entry: return shuruquantity(flow);
    case Screen::address_entry: return shurudizhi(flow);
    case Screen::recording: return xieruwenjian(flow);
    case Screen::continue_question: return jixudgou(flow);
    case Screen::order_list: return xianshidinggouxinxi(flow);
    case Screen::confirmation: return querendinggou(flow);
    case Screen::end_of_flow: return end_of_flow(flow);
    case Screen::end_of_input: console::print("\n"); return Screen::finished;
    case Screen::finished: break;
  }
  return Screen::finished;
}

}  // namespace

bool start_up() {
  goods::begin_run();
  const goods::CatalogueWrite written = goods::write_catalogue(goods::pro);
  if (!written.opened) {
    console::print_line("cannot open file");
    return false;
  }
  for (int i = 0; i < written.short_records; ++i) console::print_line("file write error");
  return true;
}

void run() {
  Flow flow{Origin::browse, Screen::order_list};
  for (Screen screen = Screen::main_menu; screen != Screen::finished;) screen = show(screen, flow);
}

int run_program() {
  console::start();
  const bool started = start_up();
  if (started) run();
  console::finish();
  return started ? 0 : 1;
}

Screen esc_or_other(Screen on_esc, Screen on_other) {
  const int key = console::read_key();
  if (key == console::key_end) return Screen::end_of_input;
  console::print("\n");
  return key == console::key_esc ? on_esc : on_other;
}

Screen any_key(Screen next) {
  return console::read_key() == console::key_end ? Screen::end_of_input : next;
}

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
      case console::key_end: return Screen::end_of_input;
      default: break;  // every other key is ignored
    }
  }
}

}  // namespace dialogue
