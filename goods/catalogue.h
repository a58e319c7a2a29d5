#pragma once
// The built-in catalogue: every run begins with these ten goods and no units ordered.

#include "goods/gbk.h"
#include "goods/records.h"

namespace goods {

inline constexpr int goods_count = 10;

constexpr void set_text(char (&field)[text_size], const char* text) {
  std::size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    if (i + 1 == text_size) throw "text longer than its field";
    field[i] = text[i];
  }
}

constexpr product goods_row(std::int32_t num, const char* name, const char* type, float price,
                            const char* origin, std::int32_t stock) {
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
    goods_row(1, "钢笔"_gbk, "aa", 2000.0f, "上海"_gbk, 300),
    goods_row(2, "字典"_gbk, "bb", 1500.0f, "上海"_gbk, 200),
    goods_row(3, "笔记本"_gbk, "cc", 4000.0f, "广州"_gbk, 100),
    goods_row(4, "书签"_gbk, "dd", 500.0f, "重庆"_gbk, 500),
    goods_row(5, "铅笔"_gbk, "ee", 200.0f, "浙江"_gbk, 600),
    goods_row(6, "橡皮擦"_gbk, "ff", 600.0f, "陕西"_gbk, 300),
    goods_row(7, "胶水"_gbk, "gg", 1000.0f, "浙江"_gbk, 300),
    goods_row(8, "订书机"_gbk, "hh", 400.0f, "北京"_gbk, 100),
    goods_row(9, "签字笔"_gbk, "ii", 900.0f, "上海"_gbk, 800),
    goods_row(10, "书包"_gbk, "jj", 1000.0f, "长沙"_gbk, 300),
};

}  // namespace goods
