/*
 * Builds the table of goods while compiling: each row copies its texts, the Chinese ones already
 * GBK bytes, into a record's fixed fields, and a text that does not fit stops the build.
 */
#pragma once
// The built-in catalogue: every run begins with these ten goods and no units ordered.

#include "encoding/gbk.h"
#include "goods/records.h"

namespace goods {

using encoding::gbk;

constexpr void set_text(char (&field)[text_size], const char* text) {
  std::size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    // The field's last byte is kept for the NUL, so a text has at most text_size - 1 bytes,
    // counted in GBK: 钢笔 takes four.
    if (i + 1 == text_size) throw "text longer than its field";
    field[i] = text[i];
  }
}

constexpr product goods_row(std::int32_t num, const char* name, const char* type, float price,
                            const char* origin, std::int32_t stock) {
  // Zeroed first, because set_text copies no NUL: the zeros already there end each text.
  product p{};
  p.num = num;
  set_text(p.name, name);
  set_text(p.type, type);
  p.price = price;
  set_text(p.origin, origin);
  p.stock = stock;
  return p;
}

inline constexpr product builtin_catalogue[goods_count] = {
    goods_row(1, gbk<"钢笔">, "aa", 2000.0f, gbk<"上海">, 300),
    goods_row(2, gbk<"字典">, "bb", 1500.0f, gbk<"上海">, 200),
    goods_row(3, gbk<"笔记本">, "cc", 4000.0f, gbk<"广州">, 100),
    goods_row(4, gbk<"书签">, "dd", 500.0f, gbk<"重庆">, 500),
    goods_row(5, gbk<"铅笔">, "ee", 200.0f, gbk<"浙江">, 600),
    goods_row(6, gbk<"橡皮擦">, "ff", 600.0f, gbk<"陕西">, 300),
    goods_row(7, gbk<"胶水">, "gg", 1000.0f, gbk<"浙江">, 300),
    goods_row(8, gbk<"订书机">, "hh", 400.0f, gbk<"北京">, 100),
    goods_row(9, gbk<"签字笔">, "ii", 900.0f, gbk<"上海">, 800),
    goods_row(10, gbk<"书包">, "jj", 1000.0f, gbk<"长沙">, 300),
};

}  // namespace goods
