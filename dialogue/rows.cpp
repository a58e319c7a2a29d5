/*
 * Lays out goods as fixed-width text rows, each built whole before it is printed. One template
 * fills the columns that catalogue products and order lines share, so both record types must name
 * those fields alike; the callers then append their own counts and line ending.
 */
#include "dialogue/rows.h"

#include "dialogue/console/console.h"

namespace dialogue {
namespace {

// The columns both rows begin with, up to the place of origin and its following blank.
template <typename Record>
void append_goods_columns(console::Text& row, const Record& goods, const char* before_price) {
  // Asked once per row, so its three text fields are treated alike.
  const console::Controls controls = console::controls_shown();
  console::append_number(row, goods.num, 4);
  console::append(row, " ");
  console::append_variable(row, goods.name, sizeof goods.name, 10, controls);
  console::append(row, " ");
  console::append_variable(row, goods.type, sizeof goods.type, 12, controls);
  console::append(row, before_price);
  console::append_price(row, goods.price, 9);
  console::append(row, " ");
  console::append_variable(row, goods.origin, sizeof goods.origin, 5, controls);
  console::append(row, " ");
}

}  // namespace

void append_product_row(console::Text& row, const goods::product& goods) {
  append_goods_columns(row, goods, " ");
  console::append_number(row, goods.stock, 5);
  console::append(row, " ");
  console::append_number(row, goods.ordered, 4);
  console::append(row, "\n\n");
}

void print_product_row(const goods::product& goods) {
  console::Text row;
  append_product_row(row, goods);
  console::print(row);
}

void print_order_line(const goods::userproduct& line) {
  console::Text row;
  // With nothing before it, the price column starts after 28 places (4+1+10+1+12), not 29 as in a
  // product row.
  append_goods_columns(row, line, "");
  console::append_number(row, line.quantity, 5);
  console::append(row, "\n");
  console::print(row);
}

}  // namespace dialogue
