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
  const char* echo;        // shown before the word, which a line break follows
  const char* count_line;  // shown before the count, which the rest of the line follows
  char (product::*field)[goods::text_size];
};

constexpr Search by_name{gbk<"\n 请输入你要查找的名称 :">, gbk<"\n 您所查找的 ">, gbk<"\n 共有 ">,
                         &product::name};
constexpr Search by_model{gbk<"\n 请输入你要查找的型号 :">, gbk<" 您查找的是 ">, gbk<" 共有 ">,
                          &product::type};

void print_count(const char* count_line, int count) {
  console::print(count_line);
  console::print_number(count);
  console::print(gbk<"条记录 !\n">);
}

// A name or model holds at most 24 bytes (23 and a NUL; an edited file may leave the NUL out),
// so a longer word never matches; up to 63 bytes are kept, so that the echo shows it as typed.
constexpr std::size_t search_word_bound = 63;

// Asks for the word and lists the goods whose field equals it; -1 at the end of input. The
// catalogue file is open from the prompt to the last slot compared.
int list_matches(const Search& search) {
  goods::Scan scan;
  console::print(search.prompt);
  char word[search_word_bound + 1];
  if (!console::read_word(word)) return -1;
  console::print(search.echo);
  console::print_text(word);
  console::print("\n");
  int count = 0;
  for (product& slot : goods::pro) {
    scan.load_next(slot);
    if (goods::text_equals(slot.*search.field, word)) {
      print_row(slot);
      ++count;
    }
  }
  return count;
}

Screen search(const Search& search, Flow& flow) {
  const int count = list_matches(search);
  if (count < 0) return Screen::end_of_input;
  print_count(search.count_line, count);
  if (count == 0) {
    console::print_line(gbk<"\n...... 没有记录，按任意键继续 .....">);
    return any_key(Screen::main_menu);
  }
  console::print(proceed_prompt);
  flow.origin = Origin::search;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

}  // namespace

// "%4d %-10s %-12s %9.2f %-5s %5d %4d", then an empty line. A text field may fill all its 24
// bytes with no NUL: it is shown as those 24 bytes.
void print_row(const product& goods) {
  console::print_number(goods.num, 4);
  console::print(" ");
  console::print_text(goods.name, 10);
  console::print(" ");
  console::print_text(goods.type, 12);
  console::print(" ");
  console::print_price(goods.price, 9);
  console::print(" ");
  console::print_text(goods.origin, 5);
  console::print(" ");
  console::print_number(goods.stock, 5);
  console::print(" ");
  console::print_number(goods.ordered, 4);
  console::print("\n\n");
}

Screen liulan(Flow& flow) {
  console::print_line(
      gbk<"\n\n\n\n\n\n\n\n\n编号   名称     型号               价格 产地  库存 已订购">);
  for (const product& goods : goods::pro) print_row(goods);
  print_count(gbk<"\n 共有 ">, goods::goods_count);
  console::print_line("\n\n\n\n\n");
  console::print(proceed_prompt);
  flow.origin = Origin::browse;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

Screen namefind(Flow& flow) { return search(by_name, flow); }

Screen typefind(Flow& flow) { return search(by_model, flow); }

}  // namespace dialogue
