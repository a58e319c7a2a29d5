// Recording an order line, the continue question, the order list and its confirmation.

#include <utility>

#include "dialogue/console.h"
#include "dialogue/rows.h"
#include "dialogue/screens.h"
#include "goods/files.h"
#include "goods/gbk.h"
#include "goods/state.h"

namespace dialogue {

using goods::gbk;
namespace {

using goods::dgs;
using goods::j;
using goods::pro;
using goods::userpro;

constexpr const char* cannot_open = gbk<" 不能打开文件 !">;
constexpr const char* not_written = gbk<" 写入文件错误 ">;

void complete_line(goods::userproduct& line, const goods::product& goods) {
  line.num = goods.num;
  goods::copy_text(line.name, goods.name);
  goods::copy_text(line.origin, goods.origin);
  line.price = goods.price;
  goods::copy_text(line.type, goods.type);
}

void rewrite_catalogue() {
  const goods::CatalogueWrite written = goods::write_catalogue(pro);
  if (!written.opened) console::print_line(cannot_open);
  for (int i = 0; i < written.short_records; ++i) console::print(not_written);
}

bool is_key(int key, char upper) { return key == upper || key == upper - 'A' + 'a'; }

}  // namespace

// The success message and the booking come only once the order file is open: an order file that
// cannot be opened books nothing, and the user is not told otherwise.
Screen xieruwenjian(Flow& flow) {
  flow.after_no = Screen::order_list;
  goods::userproduct& line = userpro[j];
  complete_line(line, pro[dgs]);
  goods::File file = goods::open_order_file();
  if (!file.is_open()) {
    console::print_line(cannot_open);
    return Screen::continue_question;
  }
  console::print_line(gbk<"\n\n 您已成功订购！谢谢使用！ \n">);
  if (!goods::write_order_line(std::move(file), line)) console::print(not_written);
  pro[dgs].ordered += line.quantity;
  ++j;
  rewrite_catalogue();
  return Screen::continue_question;
}

Screen jixudgou(Flow& flow) {
  console::print_line(gbk<" 继续订购吗 ?(Y/N)">);
  for (;;) {
    const int key = console::read_key();
    if (key == console::key_end) return Screen::end_of_input;
    if (is_key(key, 'Y')) return Screen::number_entry;
    if (is_key(key, 'N')) return flow.after_no;
  }
}

Screen xianshidinggouxinxi(Flow&) {
  console::print_line(
      gbk<" \n 您已订购的商品如下： \n 编号 名称    型号         价格 产地   订购数量">);
  for (int i = 0; i < j; ++i) {
    print_order_line(userpro[i]);
  }
  return Screen::confirmation;
}

Screen querendinggou(Flow& flow) {
  console::print_line(gbk<"\n 确认订购 ?(Y/N)">);
  const int key = console::read_key();
  if (key == console::key_end) return Screen::end_of_input;
  if (is_key(key, 'N')) {
    flow.after_no = Screen::confirmation;
    return Screen::continue_question;
  }
  if (is_key(key, 'Y')) {
    console::print_line(gbk<" 您已完成订购，您所订购商品会尽快寄给您，谢谢惠顾 !">);
  }
  return Screen::end_of_flow;
}

}  // namespace dialogue
