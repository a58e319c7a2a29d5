// Browse and the two searches.

#include <cstring>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"
#include "dialogue/rows.h"
#include "dialogue/screens.h"
#include "encoding/gbk.h"
#include "goods/files.h"
#include "goods/state.h"

namespace dialogue {

using encoding::gbk;
namespace {

using goods::product;

constexpr const char* proceed_prompt = gbk<" 进入选购请按任意键，取消请按 ESC:">;

// What tells a search by name from a search by model.
struct Search {
  const char* prompt;
  const char* before_word;  // shown before the word typed, which a line break follows
  const char* count_line;   // shown before the count, which the rest of the line follows
  char (product::*field)[goods::text_size];
  console::Kind kind;
};

// The count's line after a line break of its own, as browse and the search by name show it.
constexpr const char* count_on_a_new_line = gbk<"\n 共有 ">;

constexpr Search by_name{gbk<"\n 请输入你要查找的名称 :">, gbk<"\n 您所查找的 ">,
                         count_on_a_new_line, &product::name, console::Kind::goods_name};
constexpr Search by_model{gbk<"\n 请输入你要查找的型号 :">, gbk<" 您查找的是 ">, gbk<" 共有 ">,
                          &product::type, console::Kind::model};

// The line that ends every listing: how many goods it shows, after `count_line`.
void append_count(console::Text& text, const char* count_line, int count) {
  console::append(text, count_line);
  console::append_number(text, count);
  console::append(text, gbk<"条记录 !\n">);
}

// A name or model holds at most 24 bytes (23 and a NUL; an edited file may leave the NUL out),
// so a longer word never matches; up to 63 bytes are kept, so that the echo shows it as typed.
constexpr std::size_t search_word_bound = 63;

// Asks for the word and lists the goods whose field equals it; -1 at the end of input. The
// catalogue file is open from the prompt to the last slot compared.
int list_matches(const Search& search) {
  goods::Scan scan;
  say_scan_trouble(scan);
  console::print(search.prompt);
  char word[search_word_bound + 1];
  if (!console::read_word(word, search.kind)) return -1;
  console::print(search.before_word);
  console::print_variable(word);
  console::print("\n");
  int count = 0;
  for (product& slot : goods::pro) {
    scan.load_next(slot);
    if (goods::text_equals(slot.*search.field, word)) {
      print_product_row(slot);
      ++count;
    }
  }
  say_scan_trouble(scan);
  return count;
}

Screen search(const Search& search, Flow& flow) {
  const int count = list_matches(search);
  if (count < 0) return Screen::end_of_input;
  console::Text text;
  append_count(text, search.count_line, count);
  console::print(text);
  if (count == 0) {
    console::print_line(gbk<"\n...... 没有记录，按任意键继续 .....">);
    return any_key(Screen::main_menu);
  }
  console::print(proceed_prompt);
  flow.origin = Origin::search;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

// Browse shows the same screen for the same catalogue, time after time: it is put together once,
// and again only when a record has changed. How it shows control bytes is fixed for a run, but
// one process may hold several runs (the fuzzer, the in-process tests), on a terminal or not.
struct ShownBrowse {
  product records[goods::goods_count];
  console::Controls controls;
  bool ready;
  console::Text text;
};
ShownBrowse shown_browse;

void put_browse_together(console::Text& text) {
  text.size = 0;
  console::append(
      text, gbk<"\n\n\n\n\n\n\n\n\n编号   名称     型号               价格 产地  库存 已订购\n">);
  for (const product& goods : goods::pro) append_product_row(text, goods);
  append_count(text, count_on_a_new_line, goods::goods_count);
  console::append(text, "\n\n\n\n\n\n");
  console::append(text, proceed_prompt);
}

}  // namespace

Screen liulan(Flow& flow) {
  ShownBrowse& shown = shown_browse;
  if (!shown.ready || shown.controls != console::controls_shown() ||
      std::memcmp(shown.records, goods::pro, sizeof goods::pro) != 0) {
    std::memcpy(shown.records, goods::pro, sizeof goods::pro);
    shown.controls = console::controls_shown();
    shown.ready = true;
    put_browse_together(shown.text);
  }
  console::print(shown.text);
  flow.origin = Origin::browse;
  return esc_or_other(Screen::main_menu, Screen::number_entry);
}

Screen namefind(Flow& flow) { return search(by_name, flow); }

Screen typefind(Flow& flow) { return search(by_model, flow); }

}  // namespace dialogue
