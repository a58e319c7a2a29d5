// Order entry: goods number, quantity and address.

#include <gtest/gtest.h>

#include <string>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"

namespace {

using encoding::gbk;

using expected::esc;
using expected::menu;
using harness::PipeRun;
using harness::run_script;
using harness::WorkDir;

// "1" then any key at the browse prompt: the way to goods-number entry.
const std::string from_browse = "1x";
// What a run prints up to goods-number entry when its input begins with from_browse. The first
// number prompt is not part of it, so each test adds that itself.
const std::string browsed = menu + expected::browse() + "\n";

// The built-in catalogue file with one record changed. The slot counts from 0 and a record takes
// 88 bytes, so slot 2 covers bytes 176 to 263. The record is edited in a copy, which leaves the
// shared table as it was for other tests.
std::string catalogue_with(int slot, int num, int ordered) {
  expected::Goods g = expected::catalogue[slot];
  g.num = num;
  g.ordered = ordered;
  return expected::catalogue_file().replace(88 * slot, 88, expected::record(g));
}

// Each word is refused as a whole: "1x" is not taken as goods 1, 11 is one past the last goods,
// and 2147483648 is one more than a 32-bit int holds. The 1 that follows shows that entry still
// works afterwards.
TEST(NumberEntry, AnythingButAGoodsNumberAsksAgainSilently) {
  const std::string not_goods[] = {"0",   "11", "-3", "abc",      "99999999999",
                                   "1.5", "+",  "1x", "\xB8\xD6", "2147483648"};
  for (const std::string& word : not_goods) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, from_browse + word + "\n1\n");
    // Two prompts, the first one and the one that follows the refused word, with no message
    // between them. Input then ends at the quantity prompt, which gives the last line break.
    EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + expected::number_prompt +
                                      expected::rows[0] + expected::quantity_prompt(300) + "\n")
        << testing::PrintToString(word);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(NumberEntry, EachWordOfALineIsOneAttempt) {
  WorkDir dir;
  // The four prompts stand before 0, abc, 11 and +10. The blank line adds none, and +10 counts as
  // 10, so the row shown is that of slot 9.
  const harness::Outcome run = run_script(dir, from_browse + "0 abc\n\n 11 +10 7\n");
  EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + expected::number_prompt +
                                    expected::number_prompt + expected::number_prompt +
                                    expected::rows[9] + expected::quantity_prompt(300) +
                                    // 7 stays pending for the quantity prompt
                                    expected::address_prompt + "\n");
}

// A line of any length is taken word by word; only a word too long to hold is cut, and then
// dropped, as it is no number.
TEST(NumberEntry, LongLinesAreTakenWordByWord) {
  // 2000 words of three bytes make a line of 6000 bytes, and each word must bring exactly one more
  // prompt.
  std::string twelves, twelves_refused;
  for (int i = 0; i < 2000; ++i) {
    twelves += "12 ";  // a word cut in two would give goods 1 or 2
    twelves_refused += expected::number_prompt;
  }
  // Begins with a prompt because the word before the 1 is refused first; the loop below adds the
  // prompt that comes before any typing.
  const std::string pen =
      expected::number_prompt + expected::rows[0] + expected::quantity_prompt(300);
  // In the first case the 2 of "25" is byte 4096 of the line, so a cut there would give goods 2
  // instead of a refusal. The 4096 zeros before a 3 would have the value 3, yet the word is
  // dropped for its length and the 1 is taken. In the third case the 3 waits on its line and
  // answers the quantity prompt.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(4095, ' ') + "25\n1\n", pen},
      {std::string(5000, '7') + " 1\n", pen},
      {std::string(100000, '7') + " 1\n3\n", pen + expected::address_prompt},
      {std::string(4096, '0') + "3 1\n", pen},
      {twelves + "3\n", twelves_refused + expected::rows[2] + expected::quantity_prompt(100)},
  };
  for (const auto& [typed, shown] : cases) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, from_browse + typed);
    EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + shown + "\n")
        << typed.size() << " bytes";
  }
}

// Slot 1 is renumbered 7 while slot 6 keeps its own 7. The row expected is that of slot 1, with
// its 200 units.
TEST(NumberEntry, LowerOfTwoSlotsWithTheSameNumberIsTaken) {
  WorkDir dir;
  const harness::Outcome end = harness::run_edited(
      dir, menu, [&] { dir.write("shangpin.dat", catalogue_with(1, 7, 0)); }, from_browse + "7\n");
  // The browse screen is the one of the unedited catalogue: the changed number shows only once
  // goods-number entry scans the file.
  EXPECT_SAME_BYTES(end.output,
                    browsed + expected::number_prompt +
                        gbk<"   7 字典       bb             1500.00 上海    200    0\n\n"> +
                        expected::quantity_prompt(200) + "\n");
}

// One scan serves all attempts: the first reads the whole file, later ones meet memory.
TEST(NumberEntry, LaterAttemptsCompareWithMemory) {
  WorkDir dir;
  PipeRun run(dir);
  ASSERT_TRUE(run.wait_for(menu));
  dir.write("shangpin.dat", catalogue_with(0, 1, 7));
  // 0 matches no goods, so this attempt makes the scan go through all the records and take the 7
  // into memory.
  run.send(from_browse + "0\n");
  ASSERT_TRUE(run.wait_for(expected::number_prompt + expected::number_prompt));
  // Written only after the second prompt, when the scan is surely over; any earlier, the scan
  // could read the 9 itself. The row must still show 7 ordered, which leaves 300 - 7 = 293.
  dir.write("shangpin.dat", catalogue_with(0, 1, 9));
  run.send("1\n");
  const harness::Outcome end = run.finish();
  EXPECT_SAME_BYTES(end.output, browsed + expected::number_prompt + expected::number_prompt +
                                    expected::row_with_ordered(0, 7) +
                                    expected::quantity_prompt(293) + "\n");
}

// The scan stops at the goods found: the records after them stay unread.
TEST(NumberEntry, ScanStopsAtTheGoodsFound) {
  WorkDir dir;
  // Every record differs from memory, so any record that is read leaves a trace. Goods 2 has all
  // its 200 units ordered, which sends the run back to the menu, where browse can show what was
  // read.
  const std::string file = expected::catalogue_file({7, 200, 7, 7, 7, 7, 7, 7, 7, 7});
  const harness::Outcome end = harness::run_edited(
      dir, menu, [&] { dir.write("shangpin.dat", file); }, from_browse + "2\nx1" + esc + "0");
  // Goods 1 and 2 were read on the way to the match and show 7 and 200; the other eight keep the 0
  // they had in memory.
  const std::string browse_after = expected::browse_with_ordered({7, 200, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_SAME_BYTES(end.output, browsed + expected::number_prompt +
                                    expected::row_with_ordered(1, 200) + expected::sold_out + menu +
                                    browse_after + "\n" + menu + expected::farewell);
}

// More units ordered than in stock (an edited file) counts as sold out, too: see the file
// faults.
TEST(NumberEntry, SoldOutInTheFileLeadsBackToTheMenu) {
  WorkDir dir;
  // Goods 3 has 100 units, so 100 ordered leaves none. The x answers the sold-out message and the
  // 0 leaves at the menu.
  const harness::Outcome end = harness::run_edited(
      dir, menu, [&] { dir.write("shangpin.dat", catalogue_with(2, 3, 100)); },
      from_browse + "3\nx0");
  EXPECT_SAME_BYTES(end.output, browsed + expected::number_prompt +
                                    expected::row_with_ordered(2, 100) + expected::sold_out + menu +
                                    expected::farewell);
}

TEST(NumberEntry, SoldOutAfterOrderingEveryUnit) {
  WorkDir dir;
  const expected::Line every_unit = expected::entered(2, 0, 100);
  // Here the program's own order uses up the stock. Y at the continue question leads straight to
  // the number prompt, where goods 3 is now refused.
  const harness::Outcome run = run_script(dir, from_browse + every_unit.typed + "Y3\nx0");
  EXPECT_SAME_BYTES(run.output, browsed + every_unit.shown + expected::recorded +
                                    expected::number_prompt + expected::row_with_ordered(2, 100) +
                                    expected::sold_out + menu + expected::farewell);
  // The first argument is a goods number here, while entered() takes a slot: goods 3 is slot 2.
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(3, 100));
}

TEST(NumberEntry, FullOrderListTakesNoMoreLines) {
  WorkDir dir;
  std::string script = from_browse, output = browsed;
  // The second argument of entered() is the count already ordered, so the quantity prompt expected
  // falls by one with each line, from 300 to 281.
  for (int k = 0; k < 20; ++k) {
    const expected::Line one = expected::entered(0, k, 1, "a");
    script += one.typed + "Y";
    output += one.shown + expected::recorded;
  }
  // The 21st line, and another try from the menu.
  script += "x" + from_browse + "x0";
  const std::string browse_after = expected::browse_with_ordered({20, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  output += expected::list_full + menu + browse_after + "\n" + expected::list_full + menu +
            expected::farewell;
  const harness::Outcome run = run_script(dir, script);
  EXPECT_SAME_BYTES(run.output, output);
  // Twenty lines of one unit each; the refused attempts add nothing.
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 20));
}

// A number out of range brings a message that waits for a key: ESC goes back to the goods number,
// another key asks for the quantity again. A word that is no number asks again at once, without
// message or key.
TEST(QuantityEntry, HeldToTheUnitsLeft) {
  struct Case {
    std::string typed;
    std::string shown;  // after the first quantity prompt
  };
  const std::string asked_again = expected::quantity_prompt(300);
  // The range is 0 to 300, both included. 2147483647 still fits an int and is refused as a
  // quantity, while 99999999999 does not fit and counts as no number. In "301 5" the x answers the
  // message and the 5 stays pending for the next prompt. In the last case a cut after byte 4096
  // would leave "30", which would be accepted.
  const Case cases[] = {
      {"300\n", expected::address_prompt},
      {"0\n", expected::address_prompt},
      {"+5\n", expected::address_prompt},
      {"301\nx", expected::refused + "\n" + asked_again},
      {"-1\nx", expected::refused + "\n" + asked_again},
      {"2147483647\nx", expected::refused + "\n" + asked_again},
      {"301\n\x1b", expected::refused + "\n" + expected::number_prompt},
      {"abc\n", asked_again},
      {"1e3\n", asked_again},
      {"99999999999\n", asked_again},
      {"301 5\nx", expected::refused + "\n" + asked_again + expected::address_prompt},
      {std::string(4094, ' ') + "3000\nx", expected::refused + "\n" + asked_again},
  };
  for (const Case& c : cases) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, from_browse + "1\n" + c.typed);
    EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + expected::rows[0] +
                                      expected::quantity_prompt(300) + c.shown + "\n")
        << testing::PrintToString(c.typed);
  }
}

TEST(AddressEntry, AnAddressIsOneWord) {
  WorkDir dir;
  // ESC at the confirmation asks again; the second word was pending and is taken.
  const harness::Outcome run = run_script(dir, from_browse + "1\n5\nfirst second\n\x1b");
  EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + expected::rows[0] +
                                    expected::quantity_prompt(300) + expected::address_prompt +
                                    expected::address_echo("first") + "\n" +
                                    expected::address_prompt + expected::address_echo("second") +
                                    "\n");
}

// ESC asks again; an address longer than 255 bytes is cut there and the rest of it dropped,
// however long the line is, so the address typed next is taken as it stands.
TEST(AddressEntry, EscapeAtTheConfirmationKeepsGoodsAndQuantity) {
  for (const std::size_t size : {300, 5000}) {
    WorkDir dir;
    const std::string long_address(size, 'z');
    // After the ESC, "right" is the new address, x confirms it and N ends the adding of lines,
    // which brings up the list. Goods and quantity are not typed again.
    const harness::Outcome run =
        run_script(dir, from_browse + "2\n7\n" + long_address + "\n\x1b" + "right\nxN");
    EXPECT_SAME_BYTES(run.output, browsed + expected::number_prompt + expected::rows[1] +
                                      expected::quantity_prompt(200) + expected::address_prompt +
                                      expected::address_echo(long_address.substr(0, 255)) + "\n" +
                                      expected::address_prompt + expected::address_echo("right") +
                                      "\n" + expected::recorded + expected::list_header +
                                      gbk<"   2 字典       bb            1500.00 上海      7\n"> +
                                      expected::confirm_question + "\n")
        << size;
    // The line is in the order file although input ended before the list was confirmed: recording
    // happens at the address confirmation.
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(2, 7));
  }
}

TEST(OrderEntry, EndOfInputEndsWithALineBreak) {
  struct Case {
    std::string script;  // after goods number 1
    std::string shown;
  };
  const std::string row = expected::number_prompt + expected::rows[0];
  // Each case stops one step further on: at the quantity, at the refusal waiting for its key, at
  // the address and at its confirmation.
  const Case cases[] = {
      {"", expected::quantity_prompt(300)},
      {"301\n", expected::quantity_prompt(300) + expected::refused},
      {"5\n", expected::quantity_prompt(300) + expected::address_prompt},
      {"5\naddr\n",
       expected::quantity_prompt(300) + expected::address_prompt + expected::address_echo("addr")},
  };
  for (const Case& c : cases) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, from_browse + "1\n" + c.script);
    EXPECT_SAME_BYTES(run.output, browsed + row + c.shown + "\n")
        << testing::PrintToString(c.script);
    EXPECT_EQ(run.exit_code, 0);
    // Even with goods, quantity and address all given, no order file appears without the
    // confirming key.
    EXPECT_FALSE(dir.exists("dinggou.dat"));
  }
}

}  // namespace
