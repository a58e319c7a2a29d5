// Browse and the two searches.

#include "dialogue/console.h"
#include "dialogue/screens.h"
#include "goods/files.h"
#include "goods/gbk.h"
#include "goods/state.h"

namespace dialogue {

using goods::gbk;
namespace {

using goods::product;

constexpr const char* proceed_prompt = gbk<" 进入选购请按任意键，取消请按 ESC:">;

// What tells a search by name from a search by model.
struct Search {
  const char* prompt;
  const char* echo;        // shows the word, %s
  const char* count_line;  // %d
  char (product::*field)[goods::text_size];
};

constexpr Search by_name{gbk<"\n 请输入你要查找的名称 :">, gbk<"\n 您所查找的 %s\n">,
                         gbk<"\n 共有 %d条记录 !\n">, &product::name};
constexpr Search by_model{gbk<"\n 请输入你要查找的型号 :">, gbk<" 您查找的是 %s\n">,
                          gbk<" 共有 %d条记录 !\n">, &product::type};

constexpr std::size_t search_word_bound = 63;  // a longer word can never match a 23-byte field

Screen search(const Search& search, Flow& flow) {
  goods::Scan scan = goods::begin_scan();
  console::print(search.prompt);
  char word[search_word_bound + 1];
  if (!console::read_word(word)) {
    goods::end_scan(scan);
    return Screen::end_of_input;
  }
  console::print_format(search.echo, word);
  int count = 0;
  for (product& slot : goods::pro) {
    goods::load_next(scan, slot);
    if (goods::text_equals(slot.*search.field, word)) {
      print_row(slot);
      ++count;
    }
  }
  goods::end_scan(scan);
  console::print_format(search.count_line, count);
  if (count == 0) {
    console::print_line(gbk<"\n...... 没有记录，按任意键继续 .....">);
    return any_key(Screen::main_menu);
  }
  console::print(proceed_prompt);
  flow.origin = Origin::search;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

}  // namespace

// A text field may fill all its 24 bytes with no NUL: the precision keeps printf inside it.
void print_row(const product& goods) {
  console::print_format("%4d %-10.24s %-12.24s %9.2f %-5.24s %5d %4d\n\n", goods.num, goods.name,
                        goods.type, static_cast<double>(goods.price), goods.origin, goods.stock,
                        goods.ordered);
}

Screen liulan(Flow& flow) {
  console::print_line(
      gbk<"\n\n\n\n\n\n\n\n\n编号   名称     型号               价格 产地  库存 已订购">);
  for (const product& goods : goods::pro) print_row(goods);
  console::print_format(gbk<"\n 共有 %d条记录 !\n">, goods::goods_count);
  console::print_line("\n\n\n\n\n");
  console::print(proceed_prompt);
  flow.origin = Origin::browse;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

Screen namefind(Flow& flow) { return search(by_name, flow); }

Screen typefind(Flow& flow) { return search(by_model, flow); }

}  // namespace dialogue
