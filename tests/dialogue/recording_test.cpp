// Recording order lines, the continue question, the order list and the end of an order flow.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"

namespace {

using encoding::gbk;

using expected::entered;
using expected::esc;
using expected::Line;
using expected::menu;
using expected::recorded;
using harness::PipeRun;
using harness::run_script;
using harness::WorkDir;

// Order-list lines of the built-in goods.
const std::string pen_5 = gbk<"   1 钢笔       aa            2000.00 上海      5\n">;
const std::string bag_2 = gbk<"  10 书包       jj            1000.00 长沙      2\n">;
const std::string dictionary_3 = gbk<"   2 字典       bb            1500.00 上海      3\n">;

// From the menu: search by name for 钢笔 and go on to order.
const std::string search_pen = gbk<"2钢笔\nx">;
const std::string searched_pen = expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                                 expected::rows[0] + expected::name_count(1) + expected::proceed +
                                 "\n";

// Also with standard output, or output and error, closed: no data file may take their place
// (the search holds the catalogue file open while it waits for the word), and the run, whose
// screens went nowhere, fails at its end.
TEST(Recording, TypicalRun) {
  const harness::Process output_closed{.output_closed = true};
  const harness::Process all_output_closed{.output_closed = true, .error_closed = true};
  for (const harness::Process& process : {harness::Process{}, output_closed, all_output_closed}) {
    WorkDir dir;
    PipeRun run(dir, process);
    run.send("2");
    EXPECT_GT(run.wait_for_open(dir.path("shangpin.dat")), 2);
    const Line pen = entered(0, 0, 5);
    run.send(search_pen.substr(1) + pen.typed + "NYx0");
    const harness::Outcome end = run.finish();
    if (!process.output_closed) {
      EXPECT_SAME_BYTES(end.output, menu + searched_pen + pen.shown + recorded +
                                        expected::list_header + pen_5 + expected::confirm_question +
                                        expected::closing + menu + expected::farewell);
    }
    // (Under wine, with both closed, the Windows program's output is a descriptor of wine's
    // own, which takes what it writes.)
    const bool closed =
        process.output_closed && !(harness::windows_program() && process.error_closed);
    EXPECT_EQ(end.exit_code, closed ? 1 : 0);
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  }
}

// 10 in 4 bytes, 书包 padded to 10, jj padded to 12, 1000.00 in 9 with no space before it,
// 长沙 padded to 5, 2 in 5, each other column after one space, one line break: 50 bytes.
TEST(Recording, OrderListLineOfGoodsTenIsFiftyBytes) {
  const std::string line = std::string("  10") + " " + "\xCA\xE9\xB0\xFC      " + " " +
                           "jj          " + "  1000.00" + " " + "\xB3\xA4\xC9\xB3 " + " " +
                           "    2" + "\n";
  ASSERT_EQ(line.size(), 50u);
  WorkDir dir;
  const Line bag = entered(9, 0, 2);
  const harness::Outcome run = run_script(dir, "1x" + bag.typed + "N");
  EXPECT_SAME_BYTES(run.output, menu + expected::browse() + "\n" + bag.shown + recorded +
                                    expected::list_header + line + expected::confirm_question +
                                    "\n");
}

TEST(Recording, TwoLinesListedInOrderAndTheFileHoldsTheLast) {
  WorkDir dir;
  const Line pen = entered(0, 0, 5), bag = entered(9, 0, 2, "b");
  const harness::Outcome run = run_script(dir, search_pen + pen.typed + "Y" + bag.typed + "NYx0");
  EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + recorded + bag.shown + recorded +
                                    expected::list_header + pen_5 + bag_2 +
                                    expected::confirm_question + expected::closing + menu +
                                    expected::farewell);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(10, 2));
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"),
                    expected::catalogue_file({5, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
}

// "N" at the confirmation goes to the continue question; "N" there asks the confirmation
// again without the list; "Y" adds a line, and the list then shows all lines.
TEST(Recording, NoAtTheConfirmationGoesBackToTheContinueQuestion) {
  WorkDir dir;
  const Line pen = entered(0, 0, 5), dictionary = entered(1, 0, 3);
  const harness::Outcome run = run_script(
      dir, search_pen + pen.typed + "N" + "N" + "xzN" + "nY" + dictionary.typed + "n" + "yx0");
  EXPECT_SAME_BYTES(
      run.output, menu + searched_pen + pen.shown + recorded + expected::list_header + pen_5 +
                      expected::confirm_question + expected::continue_question +
                      expected::confirm_question + expected::continue_question + dictionary.shown +
                      recorded + expected::list_header + pen_5 + dictionary_3 +
                      expected::confirm_question + expected::closing + menu + expected::farewell);
}

TEST(Recording, QuantityZeroIsALineThatOrdersNothing) {
  WorkDir dir;
  const Line pen = entered(0, 0, 0);
  const harness::Outcome run = run_script(dir, search_pen + pen.typed + "NY");
  EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + recorded + expected::list_header +
                                    gbk<"   1 钢笔       aa            2000.00 上海      0\n"> +
                                    expected::confirm_question + expected::closing + "\n");
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 0));
}

TEST(Recording, LaterScreensSeeTheRaisedCount) {
  WorkDir dir;
  const Line pen = entered(0, 0, 5);
  const harness::Outcome run =
      run_script(dir, search_pen + pen.typed + "NYx" + "3aa\n\x1b" + "1" + esc + "0");
  EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + recorded + expected::list_header +
                                    pen_5 + expected::confirm_question + expected::closing + menu +
                                    expected::model_prompt + expected::model_echo("aa") +
                                    expected::row_with_ordered(0, 5) + expected::model_count(1) +
                                    expected::proceed + "\n" + menu +
                                    expected::browse_with_ordered({5, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                    "\n" + menu + expected::farewell);
}

// Browse is put together again when any record has changed, the last as much as the first.
TEST(Recording, BrowseAgainShowsEveryRaisedCount) {
  WorkDir dir;
  std::string script = search_pen;
  int ordered[10] = {};
  for (int slot = 1; slot < 10; ++slot) {
    ordered[slot] = slot + 1;
    script += entered(slot, 0, slot + 1).typed + (slot < 9 ? "Y" : "N");
  }
  const harness::Outcome run = run_script(dir, "1" + esc + script + "Yx1" + esc + "0");
  const std::string ends =
      expected::browse_with_ordered(ordered) + "\n" + menu + expected::farewell;
  ASSERT_GE(run.output.size(), ends.size());
  EXPECT_SAME_BYTES(run.output.substr(run.output.size() - ends.size()), ends);
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(ordered));
}

TEST(Recording, LinesOfAnEarlierFlowAreListedAgain) {
  WorkDir dir;
  const Line pen = entered(0, 0, 5), dictionary = entered(1, 0, 3);
  const harness::Outcome run =
      run_script(dir, search_pen + pen.typed + "NYx" + "1x" + dictionary.typed + "NY");
  EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + recorded + expected::list_header +
                                    pen_5 + expected::confirm_question + expected::closing + menu +
                                    expected::browse_with_ordered({5, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                    "\n" + dictionary.shown + recorded + expected::list_header +
                                    pen_5 + dictionary_3 + expected::confirm_question +
                                    expected::closing);
  EXPECT_EQ(run.exit_code, 0);
}

// After browsing, the end of the order flow is the end of the run.
TEST(Recording, FlowBegunAtBrowseEndsTheRun) {
  for (const std::string confirm : {"Y", "x", "\x1b"}) {
    WorkDir dir;
    const Line pen = entered(0, 0, 5);
    const harness::Outcome run = run_script(dir, "1x" + pen.typed + "N" + confirm + "0");
    EXPECT_SAME_BYTES(run.output, menu + expected::browse() + "\n" + pen.shown + recorded +
                                      expected::list_header + pen_5 + expected::confirm_question +
                                      (confirm == "Y" ? expected::closing : ""))
        << confirm;
    EXPECT_EQ(run.exit_code, 0);
  }
}

// After a search, one key read with no prompt brings back the menu; at the confirmation any
// key but Y and N ends the flow silently, while the continue question ignores such keys.
TEST(Recording, FlowBegunAtASearchReturnsToTheMenu) {
  WorkDir dir;
  const Line pen = entered(0, 0, 5);
  const harness::Outcome run = run_script(dir, search_pen + pen.typed + "ab" + esc +
                                                   "1N"
                                                   "q"
                                                   "z0");
  EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + recorded + expected::list_header +
                                    pen_5 + expected::confirm_question + menu + expected::farewell);
}

TEST(Recording, EndOfInputEndsWithALineBreak) {
  const Line pen = entered(0, 0, 5);
  const std::string listed = recorded + expected::list_header + pen_5 + expected::confirm_question;
  const std::pair<std::string, std::string> cases[] = {
      {"", recorded},
      {"q", recorded},
      {"N", listed},
      {"NN", listed + expected::continue_question},
      {"NY", listed + expected::closing},
  };
  for (const auto& [keys, shown] : cases) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, search_pen + pen.typed + keys);
    EXPECT_SAME_BYTES(run.output, menu + searched_pen + pen.shown + shown + "\n") << keys;
    EXPECT_EQ(run.exit_code, 0);
  }
}

// ---- failures

// A catalogue rewrite that fails leaves the file as it was, behind memory: scans then use memory,
// so the older count never comes back, until a rewrite succeeds again.
TEST(RecordingFault, CatalogueRewriteFailsThenSucceeds) {
  WorkDir dir;
  PipeRun run(dir, {.file_size_limited_later = true});
  const Line pen = entered(0, 0, 5), pen_again = entered(0, 5, 1), dictionary = entered(1, 0, 3);
  run.send(search_pen + "1\n");
  ASSERT_TRUE(run.wait_for(expected::quantity_prompt(300)));
  run.limit_file_size(100);  // room for an order line, not for the catalogue
  run.send("5\naddr\nx" + std::string("Y") + pen_again.typed);
  ASSERT_TRUE(run.wait_for(expected::continue_question));
  ASSERT_TRUE(run.wait_for(expected::continue_question));
  run.limit_file_size(-1);
  run.send("Y" + dictionary.typed + "N");
  ASSERT_TRUE(run.wait_for(expected::confirm_question));
  const std::string full = expected::for_records(expected::write_error, 9);
  EXPECT_SAME_BYTES(run.output(), menu + searched_pen + pen.shown + expected::success + full +
                                      expected::continue_question + pen_again.shown +
                                      expected::success + full + expected::continue_question +
                                      dictionary.shown + recorded + expected::list_header + pen_5 +
                                      gbk<"   1 钢笔       aa            2000.00 上海      1\n"> +
                                      dictionary_3 + expected::confirm_question);
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"),
                    expected::catalogue_file({6, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  run.send("Y");
  EXPECT_EQ(run.finish().exit_code, 0);
}

}  // namespace
