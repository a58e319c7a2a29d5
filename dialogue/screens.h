#pragma once
// The dialogue: one loop over screens (loop.cpp). Each screen function does its work and
// returns the screen that comes next; no screen calls another, so any number of visits takes
// no memory. The screens keep the names of the program's first design, mostly pinyin.
//
// A new screen is a value of Screen, its function declared below and defined in its file, and
// its row in `screens`, which the loop dispatches by.

#include <cstddef>
#include <iterator>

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
  end_of_flow,
  end_of_input,
  finished,  // the run is over: no function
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
// Start-up: claims the folder and writes the catalogue file. `no` where the folder is not this
// run's to use (another copy runs in it, or may: its lock, or its line in the lock file; another
// program holds the folder's lock; another user's lock file, or a folder, bars the lock file's
// name) or where no catalogue file can be made or put in place: the program then ends;
// `without_catalogue` where the file could not be written whole (a full disk): the dialogue
// goes on, and the run fails all the same.
enum class Started { no, yes, without_catalogue };
[[nodiscard]] Started start_up();
// The dialogue from the main menu to the end of the run.
void run();

// Reads a key and prints a line break; ESC leads to one screen, any other key to the other.
Screen esc_or_other(Screen on_esc, Screen on_other);
// Reads any key and goes on.
Screen any_key(Screen next);

// ---- the screens

Screen select(Flow& flow);  // menu.cpp, which prints the menu with Mainmenu()
void Mainmenu();

Screen liulan(Flow& flow);    // browse.cpp
Screen namefind(Flow& flow);  // browse.cpp
Screen typefind(Flow& flow);  // browse.cpp

Screen shurubianhaodinggou(Flow& flow);  // order.cpp
Screen shuruquantity(Flow& flow);        // order.cpp
Screen shurudizhi(Flow& flow);           // order.cpp

Screen xieruwenjian(Flow& flow);         // recording.cpp
Screen jixudgou(Flow& flow);             // recording.cpp
Screen xianshidinggouxinxi(Flow& flow);  // recording.cpp
Screen querendinggou(Flow& flow);        // recording.cpp

Screen end_of_flow(Flow& flow);   // loop.cpp
Screen end_of_input(Flow& flow);  // loop.cpp

// Each screen, in the order of Screen, and the function that shows it: the map of the dialogue
// and what the loop dispatches by.
struct ScreenRow {
  Screen screen;
  Screen (*show)(Flow&);
};
inline constexpr ScreenRow screens[] = {
    {Screen::main_menu, select},                  // the main menu (Mainmenu prints it)
    {Screen::browse, liulan},                     // browse (浏览)
    {Screen::name_search, namefind},              // search by name
    {Screen::model_search, typefind},             // search by model
    {Screen::number_entry, shurubianhaodinggou},  // enter a number to order (输入编号订购)
    {Screen::quantity_entry, shuruquantity},      // enter the quantity (输入数量)
    {Screen::address_entry, shurudizhi},          // enter the address (输入地址)
    {Screen::recording, xieruwenjian},            // write the files (写入文件)
    {Screen::continue_question, jixudgou},        // continue ordering? (继续订购)
    {Screen::order_list, xianshidinggouxinxi},    // show the order (显示订购信息)
    {Screen::confirmation, querendinggou},        // confirm the order (确认订购)
    {Screen::end_of_flow, end_of_flow},           // the order flow is over: its origin decides
    {Screen::end_of_input, end_of_input},         // nothing more to read: a line break, the end
};
static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(screens); ++i) {
        if (static_cast<std::size_t>(screens[i].screen) != i) return false;
      }
      return std::size(screens) == static_cast<std::size_t>(Screen::finished);
    }(),
    "one row for each screen but the last, in the order of Screen");

}  // namespace dialogue
