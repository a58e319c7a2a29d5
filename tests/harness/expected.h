#pragma once
// What the program must show and store, written out from its texts and record layouts. These
// are the tests' own copies: a test compares the program against them, never against itself.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "encoding/gbk.h"

namespace expected {

using encoding::gbk;

inline const std::string esc = "\x1b";

// On a terminal, a line typed at the program's editor: the terminal is asked to mark pastes as
// the line begins, and the asking given back after the line's break.
inline const std::string pastes_marked = "\x1b[?2004h";
inline const std::string pastes_unmarked = "\x1b[?2004l";
inline std::string typed_line(const std::string& echo) {
  return pastes_marked + echo + "\n" + pastes_unmarked;
}

inline const std::string menu =
    gbk<"\n\n\n\n\n\n"
        "                   欢迎使用商品订购系统 \n\n"
        "              ********************************\n"
        "                     * 1. 浏览商品   *\n"
        "                     * 2. 按名称查找 *\n"
        "                     * 3. 按型号查找 *\n"
        "                     * 0. 退出系统   *\n"
        "              ********************************\n\n\n"
        "\n\n\n\n\n"
        " 请选择 0~3:">;

inline const std::string farewell =
    gbk<"\n\n\n\n\n\n\n\n\n\n\n\n 谢谢使用，再见！ \n\n\n\n\n\n\n\n\n\n\n\n\n">;

// The product rows of the built-in catalogue, slot 0 first.
inline const std::string rows[10] = {
    gbk<"   1 钢笔       aa             2000.00 上海    300    0\n\n">,
    gbk<"   2 字典       bb             1500.00 上海    200    0\n\n">,
    gbk<"   3 笔记本     cc             4000.00 广州    100    0\n\n">,
    gbk<"   4 书签       dd              500.00 重庆    500    0\n\n">,
    gbk<"   5 铅笔       ee              200.00 浙江    600    0\n\n">,
    gbk<"   6 橡皮擦     ff              600.00 陕西    300    0\n\n">,
    gbk<"   7 胶水       gg             1000.00 浙江    300    0\n\n">,
    gbk<"   8 订书机     hh              400.00 北京    100    0\n\n">,
    gbk<"   9 签字笔     ii              900.00 上海    800    0\n\n">,
    gbk<"  10 书包       jj             1000.00 长沙    300    0\n\n">,
};

// Row `slot` of the built-in catalogue with another count of units ordered.
inline std::string row_with_ordered(int slot, int ordered) {
  char count[16];
  std::snprintf(count, sizeof count, "%4d", ordered);
  const std::string& row = rows[slot];
  return row.substr(0, row.size() - 6) + count + "\n\n";
}

inline const std::string proceed = gbk<" 进入选购请按任意键，取消请按 ESC:">;

inline std::string browse() {
  std::string text =
      gbk<"\n\n\n\n\n\n\n\n\n编号   名称     型号               价格 产地  库存 已订购\n">;
  for (const std::string& row : rows) text += row;
  return text + gbk<"\n 共有 10条记录 !\n"> + "\n\n\n\n\n\n" + proceed;
}

// Browse after goods have been ordered: `ordered` holds the count of each slot.
inline std::string browse_with_ordered(const int (&ordered)[10]) {
  std::string text = browse();
  for (int slot = 0; slot < 10; ++slot) {
    text.replace(text.find(rows[slot]), rows[slot].size(), row_with_ordered(slot, ordered[slot]));
  }
  return text;
}

inline const std::string name_prompt = gbk<"\n 请输入你要查找的名称 :">;
inline const std::string model_prompt = gbk<"\n 请输入你要查找的型号 :">;
inline std::string name_echo(const std::string& word) {
  return gbk<"\n 您所查找的 "> + word + "\n";
}
inline std::string model_echo(const std::string& word) { return gbk<" 您查找的是 "> + word + "\n"; }
inline std::string name_count(int n) {
  return gbk<"\n 共有 "> + std::to_string(n) + gbk<"条记录 !\n">;
}
inline std::string model_count(int n) {
  return gbk<" 共有 "> + std::to_string(n) + gbk<"条记录 !\n">;
}
inline const std::string no_records = gbk<"\n...... 没有记录，按任意键继续 .....\n">;

inline const std::string number_prompt = gbk<"\n 请输入您想订购商品的编号 :">;
inline std::string quantity_prompt(int left) {
  return gbk<" 还剩 "> + std::to_string(left) + gbk<"件，请输入您的订购数量 :">;
}
inline const std::string refused =
    gbk<"\n 对不起 , 已超出商品剩余 \n ， 请按任意键重输，按 ESC返回…… \n">;
inline const std::string address_prompt = gbk<" 请输入您的邮寄地址 :\n">;
inline std::string address_echo(const std::string& address) {
  return gbk<" 您的地址是 :"> + address + "\n\n" + gbk<" 确认请按任意键，重输请按 ESC">;
}
inline const std::string sold_out = gbk<"\n 该商品已售完！系统将自动返回 \n\n 按任意键返回…… ">;
inline const std::string list_full =
    gbk<"\n 订购单已满，不能再订购！系统将自动返回 \n\n 按任意键返回…… ">;

inline const std::string success = gbk<"\n\n 您已成功订购！谢谢使用！ \n\n">;
inline const std::string continue_question = gbk<" 继续订购吗 ?(Y/N)\n">;
inline const std::string list_header =
    gbk<" \n 您已订购的商品如下： \n 编号 名称    型号         价格 产地   订购数量\n">;
inline const std::string confirm_question = gbk<"\n 确认订购 ?(Y/N)\n">;
inline const std::string closing = gbk<" 您已完成订购，您所订购商品会尽快寄给您，谢谢惠顾 !\n">;
inline const std::string cannot_open = gbk<" 不能打开文件 !\n">;

// The program's own messages on standard error, in English.
inline const std::string another_copy =
    "dinggou: another dinggou is running in this folder; wait until it has ended\n";
inline std::string no_lock(const std::string& reason) {
  return "dinggou: no lock works in this folder (" + reason +
         ");\n  a second dinggou would not be stopped\n";
}
// Around the system's reason: strerror's words, or the file system double's ("error N").
inline std::string unwritable(const std::string& reason) {
  return "dinggou: this folder cannot be written (" + reason +
         ");\n  start dinggou in a folder of your own\n";
}
inline std::string no_new_file(const std::string& reason) {
  return "dinggou: no file can be made in this folder (" + reason + ")\n";
}
inline std::string folder_gone(const std::string& reason) {
  return "dinggou: the folder dinggou was started in is gone (" + reason + ")\n";
}
inline std::string not_moved(const std::string& name, const std::string& reason) {
  return "dinggou: " + name + ".new cannot take the place of " + name + " (" + reason + ")\n";
}
// Something put at a new file's name while the program ran: `what` it is.
inline std::string taken(const std::string& name, const std::string& what) {
  return "dinggou: " + name + ", where dinggou makes its new file,\n  is taken by " + what +
         "; remove it, and dinggou can write the file again\n";
}
inline std::string not_written(const std::string& name, const std::string& reason) {
  return "dinggou: " + name + " could not be written (" + reason + ")\n";
}
inline const std::string folder_at_lock_name =
    "dinggou: .dinggou.lock, the name of dinggou's lock file, is a folder with files in it;\n"
    "  remove it, or start dinggou in another folder\n";
inline std::string named_elsewhere(const std::string& host, const std::string& build,
                                   const std::string& user, const std::string& since) {
  return "dinggou: .dinggou.lock says that a dinggou elsewhere uses this folder:\n  on " + host +
         " (" + build + "), user " + user + ", since " + since +
         ";\n  if it runs no more, remove .dinggou.lock and start dinggou again\n";
}
// The copy a lock file's line names, as the refusals name it.
struct Copy {
  std::string process, host, build, user, since;
};
// The copy the line `line` names (the fields of the line: its build, process, start, time, host,
// then the tagged boot and pid namespace where it has them, then the user to its end).
inline Copy copy_in(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (fields.size() < 6 && at < line.size()) {
    const std::size_t blank = line.find(' ', at);
    if (blank == std::string::npos) break;
    fields.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  for (const char* tag : {"boot:", "pidns:"}) {
    if (line.compare(at, std::strlen(tag), tag) == 0) at = line.find(' ', at) + 1;
  }
  if (fields.size() < 6) return {};
  return {fields[2], fields[5], fields[1], line.substr(at, line.find('\n', at) - at), fields[4]};
}
inline std::string another_copy_named(const Copy& c) {
  return another_copy + "  .dinggou.lock names process " + c.process + " on " + c.host + " (" +
         c.build + "), user " + c.user + ",\n  since " + c.since + "\n";
}
inline const std::string another_copy_by_lock =
    another_copy + "  (it holds the lock on .dinggou.lock)\n";
inline std::string copy_unseen(const Copy& c) {
  return "dinggou: .dinggou.lock names a dinggou that may be running in this folder:\n  process " +
         c.process + " on " + c.host + " (" + c.build + "), user " + c.user + ", since " + c.since +
         ";\n  this user cannot see that process: if it runs no more,\n"
         "  remove .dinggou.lock and start dinggou again\n";
}
inline std::string lock_file_unreadable(const std::string& owner, bool removable) {
  return "dinggou: .dinggou.lock belongs to " + owner +
         ", and this user may not read it:\n"
         "  whether a dinggou of theirs uses this folder cannot be told;\n" +
         (removable
              ? std::string("  if none does, remove .dinggou.lock and start dinggou again\n")
              : "  if none does, " + owner + " or the folder's owner can remove .dinggou.lock\n");
}
inline std::string in_the_way(const std::string& name, const std::string& owner) {
  return "dinggou: " + name + " belongs to another user (" + owner +
         ");\n  only its owner or the folder's owner can remove it\n";
}
inline const std::string write_error = gbk<" 写入文件错误 ">;

// `text` once for each of `records` records, as a write that fails for them reports it.
inline std::string for_records(const std::string& text, int records) {
  std::string all;
  for (int i = 0; i < records; ++i) all += text;
  return all;
}

// ---- an order line as the user enters it

// Goods number, quantity and address typed and the address confirmed, and what is shown up to
// the confirmation's line break.
struct Line {
  std::string typed;
  std::string shown;
};

// ---- file bytes

inline void put32(std::string& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void put_text(std::string& bytes, const std::string& text) {
  bytes += text;
  bytes.append(24 - text.size(), '\0');
}

inline std::uint32_t float_bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Goods {
  std::int32_t num;
  std::string name, type;
  float price;
  std::string origin;
  std::int32_t stock, ordered;
};

inline const Goods catalogue[10] = {
    {1, gbk<"钢笔">, "aa", 2000.0f, gbk<"上海">, 300, 0},
    {2, gbk<"字典">, "bb", 1500.0f, gbk<"上海">, 200, 0},
    {3, gbk<"笔记本">, "cc", 4000.0f, gbk<"广州">, 100, 0},
    {4, gbk<"书签">, "dd", 500.0f, gbk<"重庆">, 500, 0},
    {5, gbk<"铅笔">, "ee", 200.0f, gbk<"浙江">, 600, 0},
    {6, gbk<"橡皮擦">, "ff", 600.0f, gbk<"陕西">, 300, 0},
    {7, gbk<"胶水">, "gg", 1000.0f, gbk<"浙江">, 300, 0},
    {8, gbk<"订书机">, "hh", 400.0f, gbk<"北京">, 100, 0},
    {9, gbk<"签字笔">, "ii", 900.0f, gbk<"上海">, 800, 0},
    {10, gbk<"书包">, "jj", 1000.0f, gbk<"长沙">, 300, 0},
};

// The 88 bytes of a catalogue record.
inline std::string record(const Goods& g) {
  std::string bytes;
  put32(bytes, static_cast<std::uint32_t>(g.num));
  put_text(bytes, g.name);
  put_text(bytes, g.type);
  put32(bytes, float_bits(g.price));
  put_text(bytes, g.origin);
  put32(bytes, static_cast<std::uint32_t>(g.stock));
  put32(bytes, static_cast<std::uint32_t>(g.ordered));
  return bytes;
}

// The 880 bytes of the catalogue file, `ordered` holding the count of each slot.
inline std::string catalogue_file(const int (&ordered)[10]) {
  std::string bytes;
  for (int slot = 0; slot < 10; ++slot) {
    Goods g = catalogue[slot];
    g.ordered = ordered[slot];
    bytes += record(g);
  }
  return bytes;
}

// The same with one count: `ordered` of goods number `num` set to `count`.
inline std::string catalogue_file(int num = 0, std::int32_t count = 0) {
  int ordered[10] = {};
  if (num >= 1 && num <= 10) ordered[num - 1] = count;
  return catalogue_file(ordered);
}

// The 84 bytes of the order file for `quantity` units of the built-in goods number `num`.
inline std::string order_file(int num, std::int32_t quantity) {
  std::string bytes = record(catalogue[num - 1]).substr(0, 80);
  put32(bytes, static_cast<std::uint32_t>(quantity));
  return bytes;
}

// An order line of `quantity` units of the built-in goods in `slot` (see Line), which have
// `ordered_before` units ordered when it begins.
inline Line entered(int slot, int ordered_before, int quantity,
                    const std::string& address = "addr") {
  const int left = catalogue[slot].stock - ordered_before;
  return {std::to_string(slot + 1) + "\n" + std::to_string(quantity) + "\n" + address + "\nx",
          number_prompt + row_with_ordered(slot, ordered_before) + quantity_prompt(left) +
              address_prompt + address_echo(address) + "\n"};
}

// What recording a line shows when both files are written.
inline const std::string recorded = success + continue_question;

}  // namespace expected
