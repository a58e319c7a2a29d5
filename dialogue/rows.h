#pragma once
// The two kinds of rows that show goods: the product row of browse, the searches and
// goods-number entry, and the line of the order list. They share their columns.

#include "dialogue/console/console.h"
#include "goods/records.h"

namespace dialogue {

// "%4d %-10s %-12s %9.2f %-5s %5d %4d", then an empty line. A text field may fill all its 24
// bytes with no NUL: it is shown as those 24 bytes.
void append_product_row(console::Text& row, const goods::product& goods);
void print_product_row(const goods::product& goods);

// "%4d %-10s %-12s%9.2f %-5s %5d" and a line break: no space before the price.
void print_order_line(const goods::userproduct& line);

}  // namespace dialogue
