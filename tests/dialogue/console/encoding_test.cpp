// The program on terminals that speak UTF-8, as nearly every terminal does: GBK shown as UTF-8,
// typed UTF-8 taken as GBK; and variable text on any terminal, its control bytes made visible.

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"

namespace {

using encoding::gbk;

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
      // Neither installed: the first that is set names the locale.
      {{"LC_ALL=xx_XX.UTF-8", "LC_CTYPE=xx_XX.GBK"}, true},
      {{"LC_ALL=xx_XX.GBK", "LC_CTYPE=xx_XX.UTF-8"}, false},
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
    EXPECT_SAME_BYTES(end.output, shown(menu + expected::name_prompt) + expected::pastes_marked +
                                      pen + "\r\n" + expected::pastes_unmarked +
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
    // And the editor's asking around each typed line, the number's and the quantity's.
    for (const std::string& asking : {expected::pastes_marked, expected::pastes_unmarked}) {
      for (int line_read = 0; line_read < 2; ++line_read) {
        ASSERT_NE(screen.find(asking), std::string::npos);
        screen.erase(screen.find(asking), asking.size());
      }
    }
    WorkDir pipe_dir;
    EXPECT_SAME_BYTES(harness::gbk_of(screen), harness::run_script(pipe_dir, "1x" + line).output)
        << not_goods;
  }
}

// What is typed is taken as GBK, each character as the editor gets it; the terminal's erase key
// takes back a whole character; what follows the line is a key press as before.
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
      // Full-width punctuation, as an input method gives it.
      {"钢笔，\n", expected::name_echo(gbk<"钢笔，">) + expected::name_count(0)},
      // What is not UTF-8 is a '?' a character, which never pairs with what follows; the erase
      // key takes it back as one.
      {"\xE9"
       "a\n",
       expected::name_echo(gbk<"?a">) + expected::name_count(0)},
      {"\xE9钢笔\n", expected::name_echo(gbk<"?钢笔">) + expected::name_count(0)},
      {"\xE0\x80\x80\n", expected::name_echo(gbk<"???">) + expected::name_count(0)},
      {"钢笔\xE9\x7f\n", pen_found},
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
    EXPECT_TRUE(run.wait_for(on_terminal(utf8_of(expected::typed_line("1") + expected::rows[0]))))
        << key;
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
  const auto edit = [&] { pipe_dir.write("shangpin.dat", file); };
  const harness::Outcome piped = harness::run_edited(pipe_dir, menu, edit, script);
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

// Where the output goes to a file, lines are read in the terminal's own line mode, which
// echoes them there and gives them to the program whole, UTF-8 to be converted. A session
// sends `typed` at the menu (a key, then a line), goes on to number entry and ends the input
// there; what the file holds.
std::string in_line_mode(const std::string& first, const std::string& then) {
  WorkDir dir;
  PtyRun run(dir, utf8_locale, {.output_to_file = true});
  if (!run.wait_for_key_mode(true)) return "(no key read at the menu)";
  run.send(first);
  if (!then.empty()) {
    if (!run.wait_for_key_mode(false)) return "(no line read)";
    run.send(then);
  }
  if (!run.wait_for_key_mode(true)) return "(no key read after the search)";
  run.send("x");
  if (!run.wait_for_key_mode(false)) return "(no number read)";
  run.send("\x04");  // the end of input, in line mode
  run.finish();
  return dir.read("output");
}

// In the terminal's own line mode too, what is not UTF-8 is a '?' a character.
TEST_F(Utf8Terminal, InvalidBytesInTheTerminalsLineMode) {
  for (const auto& [typed, word] : {std::pair<std::string, std::string>{"\xE9"
                                                                        "a\n",
                                                                        gbk<"?a">},
                                    {"\xED\xA0\x80\xF4\x90\x80\x80\xC0\x80\n", "?????????"},
                                    {"\x80笔\n", gbk<"?笔">}}) {
    WorkDir dir;
    PtyRun run(dir, utf8_locale, {.output_to_file = true});
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("2");
    ASSERT_TRUE(run.wait_for_key_mode(false));
    run.send(typed);
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("x0");  // nothing found: a key for the menu, then leave
    run.finish();
    EXPECT_NE(dir.read("output").find(expected::name_echo(word) + expected::name_count(0)),
              std::string::npos)
        << testing::PrintToString(typed);
  }
}

const std::string pen_found_then_end =
    menu + expected::name_prompt + expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
    expected::name_count(1) + expected::proceed + "\n" + expected::number_prompt + "\n";

// A burst typed at a key read: the key read takes one key press, and the rest is a typed line,
// converted as one: by the editor, and in the terminal's line mode.
TEST_F(Utf8Terminal, ABurstAtTheMenuIsOneKeyAndALine) {
  const std::string burst = "2" + utf8_of(gbk<"钢笔">) + "\n";
  WorkDir dir;
  PtyRun run(dir, utf8_locale);
  ASSERT_TRUE(go_to(run, "", menu));
  run.send(burst);
  EXPECT_TRUE(
      run.wait_for(on_terminal(utf8_of(expected::name_echo(gbk<"钢笔">) + expected::rows[0]))));
  EXPECT_SAME_BYTES(in_line_mode(burst, ""), pen_found_then_end);
}

// A typed line is converted whole, however long: 钢笔 after a kilobyte and more of blanks,
// wherever a smaller piece of the line would end; by the editor and in line mode.
TEST_F(Utf8Terminal, ALongTypedLineIsConvertedWhole) {
  for (int blanks = 1020; blanks < 1028; ++blanks) {
    const std::string line = std::string(blanks, ' ') + utf8_of(gbk<"钢笔">) + "\n";
    WorkDir dir;
    PtyRun run(dir, utf8_locale);
    ASSERT_TRUE(go_to(run, "", menu));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send(line);
    EXPECT_TRUE(
        run.wait_for(on_terminal(utf8_of(expected::name_echo(gbk<"钢笔">) + expected::rows[0]))))
        << blanks;
    EXPECT_SAME_BYTES(in_line_mode("2", line), pen_found_then_end) << blanks;
  }
}

// A lead byte whose next byte is ASCII (an edited file) shows as '?', and that byte as itself; a
// pair of lead and trail bytes that is no character shows as "??", the two columns the program
// counts it, and its second byte never begins the next character, though it could (as glibc's
// iconv -c and the WHATWG decoder have it): also where the output buffer ends between the two.
// Every character after them is whole. The keys come on
// a pipe, all at once, so that the output after the menu goes out in whole buffers.
TEST_F(Utf8Terminal, AnInvalidPairAtTheEdgeOfTheOutputBuffer) {
  struct Case {
    std::string pair, shown;  // after the name's letters, and as the UTF-8 screen shows them
  };
  const Case cases[] = {
      {"\x81"
       "0",
       "?0"},  // 0x81 0x30 is no GBK character
      // 0xA2 0xA0 is no character either, though 0xA0 0x40 would be one (U+71D6).
      {"\xA2\xA0\x40", "??@"},
  };
  // Number prompts of 28 bytes and letters before the pair, so many that the pair's first byte
  // is the last of a buffer of 8192.
  ASSERT_EQ(expected::number_prompt.size(), 28u);
  const std::size_t before = expected::browse().size() + 1 + std::string("   1 ").size();
  std::size_t prompts = 0, letters = 1;
  while ((before + 28 * prompts + letters) % 8192 != 8191) {
    if (++letters > 20) letters = 1, ++prompts;
  }
  std::string line, shown_prompts;
  for (std::size_t i = 1; i < prompts; ++i) line += "0 ";
  line += "1\n";
  for (std::size_t i = 0; i < prompts; ++i) shown_prompts += expected::number_prompt;
  for (const Case& c : cases) {
    expected::Goods pen = expected::catalogue[0];
    pen.name = std::string(letters, 'a') + c.pair;
    WorkDir dir;
    PtyRun run(dir, utf8_locale, {.input_piped = true});
    ASSERT_TRUE(run.wait_for(on_terminal(utf8_of(menu))));
    dir.write("shangpin.dat", expected::record(pen) + expected::catalogue_file().substr(88));
    run.send("1x" + line);
    const std::string row_end = " aa             2000.00 " + std::string(gbk<"上海">) +
                                "    300    0\n\n" + expected::quantity_prompt(300);
    const std::string screen = on_terminal(utf8_of(expected::browse() + "\n" + shown_prompts +
                                                   "   1 " + std::string(letters, 'a'))) +
                               c.shown + on_terminal(utf8_of(row_end));
    ASSERT_TRUE(run.wait_for(on_terminal(utf8_of(expected::quantity_prompt(300)))))
        << testing::PrintToString(pen.name);
    EXPECT_SAME_BYTES(run.output().substr(on_terminal(utf8_of(menu)).size()), screen);
  }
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
