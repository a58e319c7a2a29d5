// Browse and the two searches, and what a search reads from the catalogue file.

#include <gtest/gtest.h>

#include <algorithm>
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

// 1 in 4 bytes, 钢笔 padded to 10, aa padded to 12, 2000.00 in 9, 上海 padded to 5, 300 in 5,
// 0 in 4, each after one space, then an empty line: 57 bytes.
TEST(ProductRow, GoodsNumberOneIsFiftySevenBytes) {
  const std::string row = std::string("   1") + " " + "\xB8\xD6\xB1\xCA      " + " " +
                          "aa          " + " " + "  2000.00" + " " + "\xC9\xCF\xBA\xA3 " + " " +
                          "  300" + " " + "   0" + "\n\n";
  ASSERT_EQ(row.size(), 57u);
  WorkDir dir;
  const harness::Outcome run = run_script(dir, "3aa\n");
  EXPECT_SAME_BYTES(run.output, menu + expected::model_prompt + expected::model_echo("aa") + row +
                                    expected::model_count(1) + expected::proceed + "\n");
}

TEST(Browse, ListsTheTenGoodsThenEscapeLeadsBack) {
  WorkDir dir;
  const harness::Outcome run = run_script(dir, "1" + esc + "0");
  EXPECT_SAME_BYTES(run.output, menu + expected::browse() + "\n" + menu + expected::farewell);
}

TEST(Browse, AnyOtherKeyLeadsToGoodsNumberEntry) {
  WorkDir dir;
  const harness::Outcome run = run_script(dir, "1 ");
  EXPECT_SAME_BYTES(run.output, menu + expected::browse() + "\n" + expected::number_prompt + "\n");
  EXPECT_EQ(run.exit_code, 0);
}

struct SearchCase {
  std::string script;  // the key at the menu, then the typed line
  std::string shown;   // echo, rows and count
};

// Plays `c`, then `keys`; returns the output after the menu and the search prompt, which it
// checks.
std::string search(const SearchCase& c, const std::string& keys) {
  WorkDir dir;
  const std::string& prompt = c.script[0] == '2' ? expected::name_prompt : expected::model_prompt;
  const harness::Outcome run = run_script(dir, c.script + keys);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_SAME_BYTES(run.output.substr(0, menu.size() + prompt.size()), menu + prompt);
  return run.output.substr(std::min(run.output.size(), menu.size() + prompt.size()));
}

TEST(Search, FindsWholeFieldsByteForByte) {
  const SearchCase found[] = {
      {gbk<"2钢笔\n">,
       expected::name_echo(gbk<"钢笔">) + expected::rows[0] + expected::name_count(1)},
      {"3aa\n", expected::model_echo("aa") + expected::rows[0] + expected::model_count(1)},
      {gbk<"2  笔记本  \n">,
       expected::name_echo(gbk<"笔记本">) + expected::rows[2] + expected::name_count(1)},
      {"3\n\n  jj\n", expected::model_echo("jj") + expected::rows[9] + expected::model_count(1)},
  };
  for (const SearchCase& c : found) {
    EXPECT_EQ(search(c, esc + "0"), c.shown + expected::proceed + "\n" + menu + expected::farewell)
        << testing::PrintToString(c.script);
  }
}

TEST(Search, FindsNothingThenAnyKeyLeadsBack) {
  const std::string long_word(70, 'a');
  const SearchCase none[] = {
      {"3AA\n", expected::model_echo("AA") + expected::model_count(0)},
      {gbk<"2笔\n">, expected::name_echo(gbk<"笔">) + expected::name_count(0)},
      {gbk<"2钢\n">, expected::name_echo(gbk<"钢">) + expected::name_count(0)},
      {"2aa\n", expected::name_echo("aa") + expected::name_count(0)},
      {gbk<"3钢笔\n">, expected::model_echo(gbk<"钢笔">) + expected::model_count(0)},
      // A long word is cut to 63 bytes, at a character boundary, and the rest of it dropped.
      {"2" + long_word + "\n",
       expected::name_echo(long_word.substr(0, 63)) + expected::name_count(0)},
      {"3a" + std::string(80, '\xB8') + "\n",
       expected::model_echo("a" + std::string(62, '\xB8')) + expected::model_count(0)},
  };
  for (const SearchCase& c : none) {
    EXPECT_EQ(search(c, esc + "0"), c.shown + expected::no_records + menu + expected::farewell)
        << testing::PrintToString(c.script);
  }
}

// The key read takes what follows the line; the rest of the line waits for the next prompt,
// as far as 4096 bytes hold it once runs of blanks are one, and never with a word cut.
TEST(Search, WordFollowingOnTheLineStaysForTheNextPrompt) {
  const std::string found = menu + expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                            expected::rows[0] + expected::name_count(1) + expected::proceed + "\n" +
                            expected::number_prompt;
  for (const std::string& blanks :
       {std::string(" "), std::string(" \t "), std::string(5000, ' ')}) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, gbk<"2钢笔"> + blanks + "3\nx");
    EXPECT_SAME_BYTES(run.output, found + expected::rows[2] + expected::quantity_prompt(100) + "\n")
        << blanks.size() << " blanks";
  }
  std::string twelves;
  for (int i = 0; i < 2000; ++i) twelves += " 12";  // a word cut in two would give goods 1 or 2
  WorkDir dir;
  const harness::Outcome run = run_script(dir, gbk<"2钢笔"> + twelves + " 3\nx");
  ASSERT_SAME_BYTES(run.output.substr(0, found.size()), found);
  std::string rest = run.output.substr(found.size());
  int asked = 0;
  for (; rest.starts_with(expected::number_prompt); ++asked) {
    rest.erase(0, expected::number_prompt.size());
  }
  EXPECT_EQ(rest, "\n");
  EXPECT_GT(asked, 1300);  // all the twelves that 4096 bytes hold
}

TEST(Search, EndOfInputEndsWithALineBreak) {
  const std::string found = expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                            expected::name_count(1) + expected::proceed;
  const SearchCase ends[] = {
      {"2", ""},
      {"2  \n\n \t", ""},
      {gbk<"2钢笔\n">, found},
      {gbk<"2钢笔">, found},  // a last line without a line break is still taken
      {"3AA\n", expected::model_echo("AA") + expected::model_count(0) + expected::no_records},
  };
  for (const SearchCase& c : ends) {
    EXPECT_EQ(search(c, ""), c.shown + "\n") << testing::PrintToString(c.script);
  }
}

// ---- the catalogue file, edited while the program waits at the menu

TEST(SearchFile, TwoGoodsWithTheSameNameAreBothListed) {
  WorkDir dir;
  expected::Goods bookmark = expected::catalogue[3];
  bookmark.name = gbk<"钢笔">;
  std::string file = expected::catalogue_file();
  file.replace(3 * 88, 88, expected::record(bookmark));
  const harness::Outcome run = harness::run_edited(
      dir, menu, [&] { dir.write("shangpin.dat", file); }, gbk<"2钢笔\n"> + esc + "0");
  EXPECT_SAME_BYTES(
      run.output,
      menu + expected::name_prompt + expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
          gbk<"   4 钢笔       dd              500.00 重庆    500    0\n\n"> +
          expected::name_count(2) + expected::proceed + "\n" + menu + expected::farewell);
}

// 24 bytes of text and no terminator: shown and compared as 24 bytes, never more.
TEST(SearchFile, FieldWithoutTerminatorIsTwentyFourBytes) {
  WorkDir dir;
  const std::string name(24, 'N'), type(24, 'T');
  std::string file = expected::catalogue_file();
  file.replace(4, 24, name);
  file.replace(28, 24, type);
  const std::string row =
      "   1 " + name + " " + type + "   2000.00 " + gbk<"上海"> + "    300    0\n\n";
  const harness::Outcome run = harness::run_edited(
      dir, menu, [&] { dir.write("shangpin.dat", file); },
      "2" + name + "\n" + esc + "3" + type + "\n" + esc + "3" + type.substr(0, 23) + "\n" + esc +
          "0");
  EXPECT_SAME_BYTES(
      run.output, menu + expected::name_prompt + expected::name_echo(name) + row +
                      expected::name_count(1) + expected::proceed + "\n" + menu +
                      expected::model_prompt + expected::model_echo(type) + row +
                      expected::model_count(1) + expected::proceed + "\n" + menu +
                      expected::model_prompt + expected::model_echo(type.substr(0, 23)) +
                      expected::model_count(0) + expected::no_records + menu + expected::farewell);
}

// Every record the file holds whole is read into its slot; a record cut short, and every slot
// after it, keep what memory holds. Browse, which reads no file, then shows the slots.
TEST(SearchFile, FileCutShortAtEveryLength) {
  const int marked[10] = {11, 22, 33, 44, 55, 66, 77, 88, 99, 110};
  const std::string file = expected::catalogue_file(marked);
  for (std::size_t length = 0; length <= file.size(); ++length) {
    WorkDir dir;
    int ordered[10];
    for (int slot = 0; slot < 10; ++slot) {
      ordered[slot] = length >= 88u * (slot + 1) ? marked[slot] : 0;
    }
    const harness::Outcome run = harness::run_edited(
        dir, menu, [&] { dir.write("shangpin.dat", file.substr(0, length)); },
        "3zz\nx1" + esc + "0");
    ASSERT_SAME_BYTES(run.output, menu + expected::model_prompt + expected::model_echo("zz") +
                                      expected::model_count(0) + expected::no_records + menu +
                                      expected::browse_with_ordered(ordered) + "\n" + menu +
                                      expected::farewell)
        << "cut at " << length;
  }
}

}  // namespace
