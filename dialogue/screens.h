#pragma once
// The dialogue: one loop over screens (loop.cpp). Each screen function does its work and
// returns the screen that comes next; no screen calls another, so any number of visits takes
// no memory. The screens keep the names of the program's first design, mostly pinyin.

#include "goods/records.h"

namespace dialogue {

enum class Screen {
  main_menu,          // Mainmenu, select                                   menu.cpp
  browse,             // liulan: browse (浏览)                              browse.cpp
  name_search,        // namefind: search by name                           browse.cpp
  model_search,       // typefind: search by model                          browse.cpp
  number_entry,       // shurubianhaodinggou: enter number to order         order.cpp
  quantity_entry,     // shuruquantity: enter quantity                      order.cpp
  address_entry,      // shurudizhi: enter address (地址)                   order.cpp
  recording,          // xieruwenjian: write file (写入文件)                recording.cpp
  continue_question,  // jixudgou: continue ordering (继续订购)             recording.cpp
  order_list,         // xianshidinggouxinxi: show order information        recording.cpp
  confirmation,       // querendinggou: confirm the order (确认订购)        recording.cpp
  end_of_flow,        // the order flow is over: its origin decides what follows   loop.cpp
  end_of_input,       // nothing more to read: one line break, then the end        loop.cpp
  finished,
};

// An order flow runs from goods-number entry to the confirmation.
enum class Origin { browse, search };
struct Flow {
  Origin origin;    // the screen the flow began at
  Screen after_no;  // where "N" at the continue question leads back to
};

// ---- loop.cpp: the run and the loop

// A whole run, from the start-up write of the catalogue to the end of the dialogue, with the
// run-wide state as it is at the start of the program; its exit status.
int run_program();
// Start-up: writes the catalogue file. False if it cannot be opened; the program then ends.
[[nodiscard]] bool start_up();
// The dialogue from the main menu to the end of the run.
void run();

// Reads a key and prints a line break; ESC leads to one screen, any other key to the other.
Screen esc_or_other(Screen on_esc, Screen on_other);
// Reads any key and goes on.
Screen any_key(Screen next);

// ---- the screens, in the order the table above gives

void Mainmenu();
Screen select(Flow& flow);

Screen liulan(Flow& flow);
Screen namefind(Flow& flow);
Screen typefind(Flow& flow);

Screen shurubianhaodinggou(Flow& flow);
Screen shuruquantity(Flow& flow);
Screen shurudizhi(Flow& flow);

Screen xieruwenjian(Flow& flow);
Screen jixudgou(Flow& flow);
Screen xianshidinggouxinxi(Flow& flow);
Screen querendinggou(Flow& flow);

}  // namespace dialogue
