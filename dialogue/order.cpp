// Order entry: goods number, quantity and address of the line in slot j.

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

using goods::ac;
using goods::dgs;
using goods::j;
using goods::pro;
using goods::userpro;

constexpr std::size_t address_bound = 255;

// Loads slots from the scan until one holds `num`; prints its row. -1 if none does.
int find_goods(goods::Scan& scan, std::int32_t num) {
  for (int slot = 0; slot < goods::goods_count; ++slot) {
    scan.load_next(pro[slot]);
    if (pro[slot].num == num) {
      print_product_row(pro[slot]);
      return slot;
    }
  }
  return -1;
}

// Asks until a number names goods; their slot, or -1 at the end of input. One scan serves all
// attempts: from the second on, numbers meet what memory holds.
int ask_goods_number() {
  goods::Scan scan;
  say_scan_trouble(scan);
  for (;;) {
    console::print(gbk<"\n 请输入您想订购商品的编号 :">);
    const console::Item item = console::read_number(userpro[j].num);
    if (item == console::Item::end) return -1;
    if (item != console::Item::taken) continue;
    const int found = find_goods(scan, userpro[j].num);
    say_scan_trouble(scan);
    if (found >= 0) return found;
  }
}

Screen back_to_menu(const char* why) {
  console::print_line(why);
  console::print(gbk<" 按任意键返回…… ">);
  return any_key(Screen::main_menu);
}

}  // namespace

Screen shurubianhaodinggou(Flow&) {
  if (j == goods::order_capacity) {
    return back_to_menu(gbk<"\n 订购单已满，不能再订购！系统将自动返回 \n">);
  }
  const int found = ask_goods_number();
  if (found < 0) return Screen::end_of_input;
  dgs = found;
  ac = goods::units_left(pro[dgs]);
  if (goods::sold_out(pro[dgs])) {
    return back_to_menu(gbk<"\n 该商品已售完！系统将自动返回 \n">);
  }
  return Screen::quantity_entry;
}

Screen shuruquantity(Flow&) {
  for (;;) {
    console::print(gbk<" 还剩 ">);
    console::print_number(ac);
    console::print(gbk<"件，请输入您的订购数量 :">);
    std::int32_t& quantity = userpro[j].quantity;
    const console::Item item = console::read_number(quantity);
    if (item == console::Item::end) return Screen::end_of_input;
    if (item == console::Item::not_a_number) continue;
    if (quantity >= 0 && quantity <= goods::units_left(pro[dgs])) return Screen::address_entry;
    console::print_line(gbk<"\n 对不起 , 已超出商品剩余 \n ， 请按任意键重输，按 ESC返回…… ">);
    const Screen next = esc_or_other(Screen::number_entry, Screen::quantity_entry);
    if (next != Screen::quantity_entry) return next;
  }
}

// The address is shown and confirmed but kept nowhere: an order line has no address.
Screen shurudizhi(Flow&) {
  for (;;) {
    console::print_line(gbk<" 请输入您的邮寄地址 :">);
    char address[address_bound + 1];
    if (!console::read_word(address, console::Kind::address)) return Screen::end_of_input;
    console::print(gbk<" 您的地址是 :">);
    console::print_variable(address);
    console::print("\n\n");
    console::print(gbk<" 确认请按任意键，重输请按 ESC">);
    const Screen next = esc_or_other(Screen::address_entry, Screen::recording);
    if (next != Screen::address_entry) return next;
  }
}

}  // namespace dialogue
