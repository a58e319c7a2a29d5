// The data files gone wrong: made unwritable, full, removed, cut short, grown or edited by hand,
// before the program starts or while it waits at a prompt. For each: what is shown, the exit
// status, what the files hold, and that an order is booked once, or not at all, never twice.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "goods/gbk.h"
#include "tests/expected.h"
#include "tests/harness.h"

namespace {

using goods::gbk;

using expected::esc;
using expected::menu;
using harness::WorkDir;

// One run of the program and what must come of it. `at` and `edit` go together: `at` is waited for
// only when `edit` is set, and with no `edit` the program gets `lead` and `script` one after the
// other. `output` is the text of the whole run, so for an edited run it still begins with the menu
// shown before the edit.
struct Fault {
  const char* what;
  std::function<void(const WorkDir&)> before;  // before the program starts, if set
  std::string lead;                            // typed first
  std::string at;                              // then, once this is shown: `edit`
  std::function<void(const WorkDir&)> edit;
  std::string script;  // then the rest
  std::string output;
  int exit_code;
  std::optional<std::string> catalogue;  // the files' bytes; nullopt: not a file one can read
  std::optional<std::string> order;
};

// Puts a directory where the program expects a file, so that opening the name for writing fails.
// The remove comes first because mkdir refuses a name that is taken; its result is ignored, as
// before start-up there may be nothing to remove.
void make_directory(const WorkDir& dir, const char* name) {
  std::remove(dir.path(name).c_str());
  ASSERT_EQ(::mkdir(dir.path(name).c_str(), 0755), 0);
}

// The link leads to a device that opens normally but refuses each write with ENOSPC, so the fault
// shows at the write and not at the open. Read, the device gives zeros without end.
void make_full_device(const WorkDir& dir, const char* name) {
  std::remove(dir.path(name).c_str());
  ASSERT_EQ(::symlink("/dev/full", dir.path(name).c_str()), 0);
}

// stat follows links, so a link to /dev/full counts as a device, not as a file. The answer is
// false for that, for a directory and for a name where nothing stands.
bool is_regular_file(const WorkDir& dir, const char* name) {
  struct stat status {};
  return ::stat(dir.path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The catalogue file as start-up writes it, with goods number 1 changed by `change`.
std::string with_pen(const std::function<void(expected::Goods&)>& change) {
  // A copy, so that `change` leaves the shared table, which the other cases use, as it was.
  expected::Goods pen = expected::catalogue[0];
  change(pen);
  // A record takes 88 bytes: the changed one stands in for the first, and the rest of the file
  // follows from byte 88.
  return expected::record(pen) + expected::catalogue_file().substr(88);
}

TEST(FileFaults, EveryFaultShownAndNoOrderBookedTwice) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  const std::string search_pen = gbk<"2钢笔\nx">;
  // What `search_pen` brings to the screen after the menu, with `ordered` as the count in the row.
  // The menu is left out, since it comes before the search.
  const auto searched_pen = [](int ordered) {
    return expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
           expected::row_with_ordered(0, ordered) + expected::name_count(1) + expected::proceed +
           "\n";
  };
  // At the end of each run a search shows what memory holds of goods number 1.
  const std::string search_again = gbk<"2钢笔\n"> + esc + "0";
  // Starts without a menu because the texts put before it already end with one, most often through
  // `listed`.
  const auto searched_again = [&](int ordered) {
    return searched_pen(ordered) + menu + expected::farewell;
  };
  // The list after one order of 5 units, then the confirmation, the closing text and the menu.
  const std::string listed = expected::list_header +
                             gbk<"   1 钢笔       aa            2000.00 上海      5\n"> +
                             expected::confirm_question + expected::closing + menu;
  const expected::Line pen = expected::entered(0, 0, 5);
  // After the order line, N answers the question whether to continue, Y confirms the list and x
  // passes the closing text; the search that follows then starts from the menu.
  const std::string order_pen = search_pen + pen.typed + "NYx" + search_again;
  // The whole catalogue is rewritten at a booking, so a full device gives the error once for every
  // record, not just for the goods ordered.
  const std::string full = expected::for_every_record(expected::write_error);

  // Fills the 24 bytes of the name field to the last, leaving no room for a terminating zero. A
  // reader that looks for one would run on into the next field.
  const std::string unterminated(24, 'N');
  const std::string pen_unterminated = with_pen([&](expected::Goods& g) { g.name = unterminated; });
  const std::string row_unterminated =
      "   1 " + unterminated + " aa             2000.00 " + gbk<"上海"> + "    300    0\n\n";
  // Cuts the last 6 characters, the count "   0" and two newlines, and puts a count of the same
  // width in their place.
  const std::string row_unterminated_5 =
      row_unterminated.substr(0, row_unterminated.size() - 6) + "   5\n\n";
  std::string order_unterminated = expected::order_file(1, 5);
  // The name starts at byte 4 of the order record. 24 bytes replace 24, so the fields after it
  // keep their places.
  order_unterminated.replace(4, 24, unterminated);

  const std::string pen_7 = expected::catalogue_file(1, 7);
  const expected::Line pen_after_7 = expected::entered(0, 7, 5);
  // Shared by the files cut short and grown: both edits give goods number 1 a count of 7, which
  // the search must show, and the order of 5 makes it 12.
  const std::string ordered_after_7 = expected::menu + searched_pen(7) + pen_after_7.shown +
                                      expected::recorded + listed + searched_again(12);

  // The expected files tell how far each order got. A directory at the order file's name leaves
  // the count at 0, while a full device there still brings it to 5. The cut file keeps 9 * 88 + 40
  // = 832 bytes, nine records and part of the tenth, yet all ten are expected back after the
  // order. A count of -5 plus 5 units gives 0.
  const Fault faults[] = {
      {"catalogue file a directory at start-up", [](auto& d) { make_directory(d, "shangpin.dat"); },
       "", "", nullptr, "1", "cannot open file\n", 1, std::nullopt, std::nullopt},
      {"catalogue file full at start-up", [](auto& d) { make_full_device(d, "shangpin.dat"); }, "",
       "", nullptr, order_pen,
       expected::for_every_record("file write error\n") + menu + searched_pen(0) + pen.shown +
           expected::success + full + expected::continue_question + listed + searched_again(5),
       0, std::nullopt, expected::order_file(1, 5)},
      {"order file a directory at recording", [](auto& d) { make_directory(d, "dinggou.dat"); }, "",
       "", nullptr, order_pen,
       menu + searched_pen(0) + pen.shown + expected::cannot_open + expected::continue_question +
           expected::list_header + expected::confirm_question + expected::closing + menu +
           searched_again(0),
       0, expected::catalogue_file(), std::nullopt},
      {"order file full at recording", [](auto& d) { make_full_device(d, "dinggou.dat"); }, "", "",
       nullptr, order_pen,
       menu + searched_pen(0) + pen.shown + expected::success + expected::write_error +
           expected::continue_question + listed + searched_again(5),
       0, expected::catalogue_file(1, 5), std::nullopt},
      // Once the goods are found: a file that reads as zeros would spoil any later scan.
      {"catalogue file full after an order", nullptr, search_pen + "1\n",
       expected::quantity_prompt(300), [](auto& d) { make_full_device(d, "shangpin.dat"); },
       "5\naddr\nxNYx" + search_again,
       menu + searched_pen(0) + pen.shown + expected::success + full + expected::continue_question +
           listed + searched_again(5),
       0, std::nullopt, expected::order_file(1, 5)},
      {"catalogue file a directory at recording", nullptr, "", menu,
       [](auto& d) { make_directory(d, "shangpin.dat"); }, order_pen,
       menu + searched_pen(0) + pen.shown + expected::success + expected::cannot_open +
           expected::continue_question + listed + searched_again(5),
       0, std::nullopt, expected::order_file(1, 5)},
      {"catalogue file removed", nullptr, "", menu,
       [](auto& d) { std::remove(d.path("shangpin.dat").c_str()); }, order_pen,
       menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5), 0,
       expected::catalogue_file(1, 5), expected::order_file(1, 5)},
      {"catalogue file cut short", nullptr, "", menu,
       [&](auto& d) { d.write("shangpin.dat", pen_7.substr(0, 9 * 88 + 40)); },
       search_pen + pen_after_7.typed + "NYx" + search_again, ordered_after_7, 0,
       expected::catalogue_file(1, 12), expected::order_file(1, 5)},
      {"catalogue file grown", nullptr, "", menu,
       [&](auto& d) { d.write("shangpin.dat", pen_7 + "and more than ten records"); },
       search_pen + pen_after_7.typed + "NYx" + search_again, ordered_after_7, 0,
       expected::catalogue_file(1, 12), expected::order_file(1, 5)},
      {"a name without its terminator", nullptr, "", menu,
       [&](auto& d) { d.write("shangpin.dat", pen_unterminated); },
       "3aa\nx1\n5\naddr\nxNYx3aa\n" + esc + "0",
       menu + expected::model_prompt + expected::model_echo("aa") + row_unterminated +
           expected::model_count(1) + expected::proceed + "\n" + expected::number_prompt +
           row_unterminated + expected::quantity_prompt(300) + expected::address_prompt +
           expected::address_echo("addr") + "\n" + expected::recorded + expected::list_header +
           "   1 " + unterminated + " aa            2000.00 " + gbk<"上海"> + "      5\n" +
           expected::confirm_question + expected::closing + menu + expected::model_prompt +
           expected::model_echo("aa") + row_unterminated_5 + expected::model_count(1) +
           expected::proceed + "\n" + menu + expected::farewell,
       0, with_pen([&](expected::Goods& g) {
         // The name must come back from the program byte for byte, still unterminated; only the
         // count changes.
         g.name = unterminated;
         g.ordered = 5;
       }),
       order_unterminated},
      {"a negative count of units ordered", nullptr, "", menu,
       [](auto& d) { d.write("shangpin.dat", expected::catalogue_file(1, -5)); },
       search_pen + expected::entered(0, -5, 5).typed + "NYx" + search_again,
       menu + searched_pen(-5) + expected::entered(0, -5, 5).shown + expected::recorded + listed +
           searched_again(0),
       0, expected::catalogue_file(1, 0), expected::order_file(1, 5)},
      {"more units ordered than in stock", nullptr, "", menu,
       [](auto& d) { d.write("shangpin.dat", expected::catalogue_file(3, 150)); }, "1x3\nx0",
       menu + expected::browse() + "\n" + expected::number_prompt +
           expected::row_with_ordered(2, 150) + expected::sold_out + menu + expected::farewell,
       0, expected::catalogue_file(3, 150), std::nullopt},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A new folder for each fault, so that no file or link of one case reaches the next.
    WorkDir dir;
    // Must come before the run is made, as that starts the program, which writes the catalogue at
    // once.
    if (fault.before) fault.before(dir);
    harness::PipeRun run(dir);
    run.send(fault.lead);
    if (fault.edit) {
      // Waiting for the prompt keeps the edit from racing with start-up, whose own write of the
      // catalogue could undo it. A prompt that never comes ends the whole test, the remaining
      // faults included.
      ASSERT_TRUE(run.wait_for(fault.at));
      fault.edit(dir);
    }
    // Sent only after the edit: with the input already there, the program would read past the
    // prompt and might be done with the files before they change.
    run.send(fault.script);
    // The files are compared only once the program has ended, when nothing can write to them any
    // more.
    const harness::Outcome end = run.finish();
    EXPECT_SAME_BYTES(end.output, fault.output);
    EXPECT_EQ(end.exit_code, fault.exit_code);
    if (fault.catalogue) {
      EXPECT_SAME_BYTES(dir.read("shangpin.dat"), *fault.catalogue);
    } else {
      // Checked by kind and not by content, since reading through a link to /dev/full would never
      // end.
      EXPECT_FALSE(is_regular_file(dir, "shangpin.dat"));
    }
    if (fault.order) {
      EXPECT_SAME_BYTES(dir.read("dinggou.dat"), *fault.order);
    } else {
      // Also the check that nothing was booked where no order file was ever made, as when the
      // goods are sold out.
      EXPECT_FALSE(is_regular_file(dir, "dinggou.dat"));
    }
  }
}

}  // namespace
