// Recording an order line, the continue question, the order list and its confirmation.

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

using goods::dgs;
using goods::j;
using goods::pro;
using goods::userpro;

constexpr const char* cannot_open = gbk<" 不能打开文件 !">;
constexpr const char* not_written = gbk<" 写入文件错误 ">;
// The catalogue's rewrite after an order: each record not written on the line it left.
constexpr CatalogueWords rewrite_words = {cannot_open, not_written, false};

void complete_line(goods::userproduct& line, const goods::product& goods) {
  line.num = goods.num;
  goods::copy_text(line.name, goods.name);
  goods::copy_text(line.origin, goods.origin);
  line.price = goods.price;
  goods::copy_text(line.type, goods.type);
}

bool is_key(int key, char upper) { return key == upper || key == upper - 'A' + 'a'; }

// Writes the order line and books it, once it is in place and on the disk, and tells the user.
void record(goods::userproduct& line) {
  const goods::FileWrite written = goods::write_order_line(line);
  switch (written.written) {
    case goods::Written::not_in_place:
      console::print_line(cannot_open);
      say_why_not_written(written);
      break;
    case goods::Written::not_whole:
      console::print(not_written);
      say_why_not_written(written);
      break;
    case goods::Written::whole:
      console::print_line(gbk<"\n\n 您已成功订购！谢谢使用！ \n">);
      pro[dgs].ordered += line.quantity;
      ++j;
      report_catalogue_write(goods::write_catalogue(pro), rewrite_words, false);
      break;
  }
}

}  // namespace

// The order is taken, and the user told so, only once its line is in the order file and on
// the disk: a line that could not be written books nothing. A signal that would end the
// program waits until both files are written and the user has been told what came of it.
Screen xieruwenjian(Flow& flow) {
  flow.after_no = Screen::order_list;
  goods::userproduct& line = userpro[j];
  complete_line(line, pro[dgs]);
  console::hold_signals();  // never an order line recorded and its count not booked
  if (goods::catalogue_read_whole()) {
    record(line);
  } else {  // the catalogue would be written back from what memory has, not from the file
    console::print_line(cannot_open);
    say_not_recorded_from_a_part();
  }
  console::let_signals_go();
  return Screen::continue_question;
}

Screen jixudgou(Flow& flow) {
  console::print_line(gbk<" 继续订购吗 ?(Y/N)">);
  for (;;) {
    const int key = console::read_key();
    if (key == console::key_end_of_input) return Screen::end_of_input;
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
  if (key == console::key_end_of_input) return Screen::end_of_input;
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
