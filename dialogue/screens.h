#pragma once
// The dialogue: one loop over screens. Each screen function does its work and returns the
// screen that comes next; no screen calls another, so any number of visits takes no memory.

#include "goods/records.h"

namespace dialogue {

enum class Screen {
  main_menu,
  browse,
  name_search,
  model_search,
  number_entry,
  quantity_entry,
  address_entry,
  recording,
  continue_question,
  order_list,
  confirmation,
  end_of_flow,   // the order flow is over: its origin decides what follows
  end_of_input,  // nothing more to read: one line break, then the end
  finished,
};

// An order flow runs from goods-number entry to the confirmation.
enum class Origin { browse, search };
struct Flow {
  Origin origin;    // the screen the flow began at
  Screen after_no;  // where "N" at the continue question leads back to
};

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

void Mainmenu();
Screen select(Flow& flow);

void print_row(const goods::product& goods);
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
