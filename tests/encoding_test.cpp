// The program on terminals that speak UTF-8, as nearly every terminal does: GBK shown as UTF-8,
// typed UTF-8 taken as GBK; and variable text on any terminal, its control bytes made visible.

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "goods/gbk.h"
#include "tests/expected.h"
#include "tests/harness.h"

namespace {

using goods::gbk;

using expected::esc;
using expected::menu;
using harness::on_terminal;
using harness::PtyRun;
using harness::utf8_of;
using harness::WorkDir;

class Utf8Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = harness::no_terminal_tests()) GTEST_SKIP() << why;
    if (utf8_of("a").empty()) GTEST_SKIP() << "this C library cannot convert GBK to UTF-8";
  }
};

harness::Process in_locale(const std::vector<std::string>& locale) {
  harness::Process process;
  process.locale = locale;
  return process;
}

const harness::Process utf8_locale = in_locale({"LANG=C.UTF-8"});

// Sends `keys`, then waits until `shown` (GBK) is on the UTF-8 screen, the terminal in the
// program's key mode.
[[nodiscard]] bool go_to(PtyRun& run, const std::string& keys, const std::string& shown) {
  run.send(keys);
  return run.wait_for(on_terminal(utf8_of(shown))) && run.wait_for_key_mode(true);
}

// The locale's character set, looked up as usual (LC_ALL, then LC_CTYPE, then LANG), decides;
// for a locale that is not installed, its name.
TEST_F(Utf8Terminal, TheLocaleDecidesTheEncoding) {
  struct Case {
    std::vector<std::string> locale;
    bool utf8;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8"}, true},
      {{"LC_CTYPE=C.UTF-8", "LANG=C"}, true},
      {{"LC_ALL=C.UTF-8", "LANG=C"}, true},
      {{"LC_ALL=C", "LANG=C.UTF-8"}, false},
      {{"LANG=C"}, false},
      // Named but not installed here: the name decides.
      {{"LANG=zh_CN.UTF-8"}, true},
      {{"LANG=en_US.utf8"}, true},
      {{"LC_CTYPE=UTF-8"}, true},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=de_DE.Utf-8@euro"}, true},
      {{"LANG=zh_CN.GB18030"}, false},
      {{"LANG=zh_CN.GBK"}, false},
      {{"LANG=utf8x"}, false},
  };
  for (const Case& c : cases) {
    const auto shown = [&](const std::string& gbk_text) {
      return on_terminal(c.utf8 ? utf8_of(gbk_text) : gbk_text);
    };
    const std::string pen = shown(gbk<"钢笔">);  // as typed, in the terminal's encoding
    WorkDir dir;
    PtyRun run(dir, in_locale(c.locale));
    ASSERT_TRUE(run.wait_for(shown(menu)) && run.wait_for_key_mode(true)) << c.locale[0];
    run.send("2");
    ASSERT_TRUE(run.wait_for(shown(expected::name_prompt)) && run.wait_for_key_mode(true));
    run.send(pen + "\n");
    ASSERT_TRUE(run.wait_for(shown(expected::proceed)) && run.wait_for_key_mode(true));
    run.send(esc);
    ASSERT_TRUE(run.wait_for(shown("\n" + menu)) && run.wait_for_key_mode(true));
    run.send("0");
    const harness::Outcome end = run.finish();
    EXPECT_SAME_BYTES(end.output, shown(menu + expected::name_prompt) + pen + "\r\n" +
                                      shown(expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                                            expected::name_count(1) + expected::proceed + "\n" +
                                            menu + expected::farewell))
        << c.locale[0];
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
  }
}

// Widths count GBK bytes, so that a Chinese character takes the two columns it takes on screen:
// converted back, the screen is what a pipe gets. The long line of prompts makes the output fill
// its buffer; wherever the buffer ends, inside a character or not, the character is whole.
TEST_F(Utf8Terminal, ScreensConvertedBackAreWhatAPipeGets) {
  for (int not_goods = 0; not_goods < 9; ++not_goods) {
    std::string line;
    for (int i = 0; i < not_goods; ++i) line += "0 ";
    line += "1";
    for (int i = 0; i < 400; ++i) line += " x";
    line += "\n";
    WorkDir dir;
    // The typed line is echoed as it is typed, on one row.
    PtyRun run(dir, utf8_locale, {.columns = 1000});
    ASSERT_TRUE(go_to(run, "", menu));
    ASSERT_TRUE(go_to(run, "1", expected::proceed));
    ASSERT_TRUE(go_to(run, "x", expected::number_prompt));
    ASSERT_TRUE(go_to(run, line, expected::rows[0]));
    run.send("\x04");  // the end of input
    std::string screen = run.finish().output;
    std::erase(screen, '\r');
    screen.erase(screen.find(line), line.size());  // the terminal's echo of the typed line
    WorkDir pipe_dir;
    EXPECT_SAME_BYTES(harness::gbk_of(screen), harness::run_script(pipe_dir, "1x" + line).output)
        << not_goods;
  }
}

// What is typed is converted line by line before any word is taken from it; the terminal's
// erase key takes a whole character; what follows the line is a key press as before.
TEST_F(Utf8Terminal, TypedWordsAreTakenAsGbk) {
  struct Case {
    std::string typed;  // UTF-8
    std::string shown;  // GBK, after the word is read
  };
  const std::string pen_found = expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                                expected::name_count(1) + expected::proceed;
  const Case cases[] = {
      {"钢笔\n", pen_found},
      {"钢笔笔\x7f\n", pen_found},  // DEL: the terminal's erase key
      {"😀笔\n", expected::name_echo(gbk<"?笔">) + expected::name_count(0)},
      {"钢笔\x1b[A\x1b[15~\x1bOP\n", pen_found},  // keys that edit nothing are never text
      {"钢笔\nx", pen_found + "\n" + expected::number_prompt},
  };
  for (const Case& c : cases) {
    WorkDir dir;
    PtyRun run(dir, utf8_locale);
    ASSERT_EQ(run.initial_settings().c_cc[VERASE], '\x7f');
    ASSERT_TRUE(go_to(run, "", menu));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send(c.typed);
    EXPECT_TRUE(run.wait_for(on_terminal(utf8_of(c.shown)))) << testing::PrintToString(c.typed);
  }
}

// Key reads are as before: a character pressed, however many UTF-8 bytes it takes, is one key,
// and none of it is left for the number typed next.
TEST_F(Utf8Terminal, ACharacterAtAKeyReadIsOneKeyPress) {
  for (const std::string key : {"钢", "😀", "é"}) {
    WorkDir dir;
    PtyRun run(dir, utf8_locale);
    ASSERT_TRUE(go_to(run, "", menu));
    ASSERT_TRUE(go_to(run, "1", expected::proceed));
    ASSERT_TRUE(go_to(run, key, "\n" + expected::number_prompt));
    run.send("1\n");
    EXPECT_TRUE(run.wait_for(on_terminal(utf8_of("1\n" + expected::rows[0])))) << key;
  }
}

// A record's text field may hold any bytes (an edited catalogue file), and a word read from a
// pipe an arrow key's: on a terminal control bytes show as ^X, and the columns count what is
// shown; a pipe gets the bytes as they are.
TEST(ControlBytes, ShownInCaretNotationOnATerminalOnly) {
  expected::Goods pen = expected::catalogue[0];
  pen.name = "a\x1b[2J\x7f";
  const std::string file = expected::record(pen) + expected::catalogue_file().substr(88);
  const std::string script = "3aa\x1b[A\nx3aa\n";
  const std::string row_end =
      "aa             2000.00 " + std::string(gbk<"上海">) + "    300    0\n\n";
  const std::string raw = expected::model_echo("aa\x1b[A") + expected::model_count(0) +
                          expected::no_records + menu + expected::model_prompt +
                          expected::model_echo("aa") + "   1 a\x1b[2J\x7f     " + row_end;

  WorkDir pipe_dir;
  const harness::Outcome piped = harness::run_edited(
      pipe_dir, menu, [&] { pipe_dir.write("shangpin.dat", file); }, script);
  EXPECT_NE(piped.output.find(expected::model_prompt + raw), std::string::npos);

  if (const char* why = harness::no_terminal_tests()) GTEST_SKIP() << why;
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(run.wait_for(on_terminal(menu)) && run.wait_for_key_mode(true));
  dir.write("shangpin.dat", file);
  run.send("3");
  ASSERT_TRUE(run.wait_for(on_terminal(expected::model_prompt)) && run.wait_for_key_mode(true));
  run.send("aa\x1b[A\n");  // on a terminal the arrow key edits the line, and is never text
  EXPECT_TRUE(run.wait_for(on_terminal(expected::model_echo("aa") + "   1 a^[[2J^?   " + row_end)));
}

// A burst typed at a key read: the key read takes one key press, and the rest is a typed line,
// converted as one.
TEST_F(Utf8Terminal, ABurstAtTheMenuIsOneKeyAndALine) {
  WorkDir dir;
  PtyRun run(dir, utf8_locale);
  ASSERT_TRUE(go_to(run, "", menu));
  run.send("2" + utf8_of(gbk<"钢笔">) + "\n");
  EXPECT_TRUE(
      run.wait_for(on_terminal(utf8_of(expected::name_echo(gbk<"钢笔">) + expected::rows[0]))));
}

// A typed line is converted whole, however long: 钢笔 after a kilobyte and more of blanks,
// wherever a smaller piece of the line would end.
TEST_F(Utf8Terminal, ALongTypedLineIsConvertedWhole) {
  for (int blanks = 1020; blanks < 1028; ++blanks) {
    WorkDir dir;
    PtyRun run(dir, utf8_locale);
    ASSERT_TRUE(go_to(run, "", menu));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send(std::string(blanks, ' ') + utf8_of(gbk<"钢笔">) + "\n");
    EXPECT_TRUE(
        run.wait_for(on_terminal(utf8_of(expected::name_echo(gbk<"钢笔">) + expected::rows[0]))))
        << blanks;
  }
}

// A byte pair that is no GBK character (an edited file) shows as '?' and the byte after it,
// also where the output buffer ends between the two; every character after them is whole.
TEST_F(Utf8Terminal, AnInvalidPairAtTheEdgeOfTheOutputBuffer) {
  expected::Goods pen = expected::catalogue[0];
  pen.name =
      "aaaaaaaaaa\x81"
      "0";  // 0x81 0x30 is no GBK character
  const std::string file = expected::record(pen) + expected::catalogue_file().substr(88);
  // 292 number prompts of 28 bytes, then the row: 0x81 is the last byte of the first 8192.
  std::string line;
  for (int i = 0; i < 292; ++i) line += "0 ";
  line += "1\n";
  ASSERT_EQ(expected::number_prompt.size(), 28u);
  WorkDir dir;
  PtyRun run(dir, utf8_locale);
  ASSERT_TRUE(go_to(run, "", menu));
  ASSERT_TRUE(go_to(run, "1", expected::proceed));
  dir.write("shangpin.dat", file);
  ASSERT_TRUE(go_to(run, "x", expected::number_prompt));
  run.send(line);
  std::string row = "   1 aaaaaaaaaa?0 aa             2000.00 " + utf8_of(gbk<"上海">) +
                    "    300    0\r\n\r\n" + utf8_of(expected::quantity_prompt(300));
  ASSERT_TRUE(run.wait_for(row));
  std::string prompts;
  for (int i = 0; i < 292; ++i) prompts += on_terminal(utf8_of(expected::number_prompt));
  const std::string& screen = run.output();
  ASSERT_GE(screen.size(), prompts.size() + row.size());
  EXPECT_SAME_BYTES(screen.substr(screen.size() - prompts.size() - row.size()), prompts + row);
}

// Each stream is decided on its own: a pipe into a UTF-8 terminal's output, a terminal's keys
// into a file.
TEST_F(Utf8Terminal, MixedStreams) {
  {
    WorkDir dir;
    PtyRun run(dir, utf8_locale, {.input_piped = true});
    run.send("0");
    EXPECT_SAME_BYTES(run.finish().output, on_terminal(utf8_of(menu + expected::farewell)));
  }
  {
    WorkDir dir;
    PtyRun run(dir, utf8_locale, {.output_to_file = true});
    // The terminal echoes the typed line itself: the editor's echo would go into the file.
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("2");
    ASSERT_TRUE(run.wait_for_key_mode(false));
    run.send("aa\n");
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("x0");
    EXPECT_EQ(run.finish().exit_code, 0);
    EXPECT_SAME_BYTES(dir.read("output"), menu + expected::name_prompt + expected::name_echo("aa") +
                                              expected::name_count(0) + expected::no_records +
                                              menu + expected::farewell);
  }
}

}  // namespace
