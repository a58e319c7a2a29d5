// The program on a pseudo-terminal: key reads without echo, typed lines through the program's
// own editor, keys of several bytes, and the settings given back on every way out, stops and
// continues included.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/screen_model.h"

namespace {

using encoding::gbk;

using harness::on_terminal;
using harness::PtyRun;
using harness::WorkDir;

const std::string menu_prompt = gbk<" 请选择 0~3:">;

// The terminal tests need a pseudo-terminal; some machines give none.
class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = harness::no_terminal_tests()) GTEST_SKIP() << why;
  }
};

// Waits for the main menu's key read.
[[nodiscard]] bool at_menu(PtyRun& run) {
  return run.wait_for(on_terminal(expected::menu)) && run.wait_for_key_mode(true);
}

// Sends `keys`, then waits until `shown` appears, the terminal in the program's key mode, which
// it keeps while the program runs: keys and lines alike are read in it.
[[nodiscard]] bool go_to(PtyRun& run, const std::string& keys, const std::string& shown) {
  run.send(keys);
  return run.wait_for(on_terminal(shown)) && run.wait_for_key_mode(true);
}

// The run ends at the farewell with nothing else shown (but the menu's question shown again, if
// given), and the terminal as it was.
void expect_only_menu_and_farewell(PtyRun& run, const std::string& shown_again = "") {
  const harness::Outcome end = run.finish();
  EXPECT_SAME_BYTES(end.output,
                    on_terminal(expected::menu) + shown_again + on_terminal(expected::farewell));
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
}

// What the terminal was last asked of pastes in `output`: to mark them, not to, or nothing.
std::string last_asking(const std::string& output) {
  const std::size_t at = output.rfind("\x1b[?2004");
  return at == std::string::npos ? "" : output.substr(at, expected::pastes_marked.size());
}

TEST_F(Terminal, KeysAreNotEchoed) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  run.send("5x9\x1b[A0");
  expect_only_menu_and_farewell(run);
}

// The typical run: typed lines show as the terminal echoes them, keys do not.
TEST_F(Terminal, TypedLinesAreEchoedAndSettingsComeBack) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  const std::string steps[][2] = {
      {"2", expected::name_prompt},       {gbk<"钢笔\n">, expected::proceed},
      {"x", expected::number_prompt},     {"1\n", expected::quantity_prompt(300)},
      {"5\n", expected::address_prompt},  {"addr\n", expected::address_echo("addr")},
      {"x", expected::continue_question}, {"N", expected::confirm_question},
      {"Y", expected::closing},           {"x", menu_prompt},
  };
  for (const auto& [keys, shown] : steps) {
    ASSERT_TRUE(run.wait_for_key_mode(true)) << keys;
    run.send(keys);
    ASSERT_TRUE(run.wait_for(on_terminal(shown))) << keys;
  }
  ASSERT_TRUE(run.wait_for_key_mode(true));
  run.send("0");
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.output.find(on_terminal(expected::name_prompt + expected::typed_line(gbk<"钢笔">) +
                                        expected::name_echo(gbk<"钢笔">) + expected::rows[0])),
            std::string::npos);
  EXPECT_NE(end.output.find(on_terminal(expected::number_prompt + expected::typed_line("1") +
                                        expected::rows[0] + expected::quantity_prompt(300) +
                                        expected::typed_line("5"))),
            std::string::npos);
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

// An arrow key or one GBK character is one key press, also when the rest of an escape sequence
// comes a few milliseconds after its ESC, or a trail byte looks like ASCII ("N"); a lone ESC is
// ESC, and acts at once.
TEST_F(Terminal, KeysOfSeveralBytesAreOneKeyPress) {
  struct Case {
    std::string first, rest;  // the rest sent a few milliseconds later, if any
  };
  const Case cases[] = {{"\x1b[A", ""},   {"\x1bOP", ""}, {"\x1b[15~", ""}, {"\xb8\xd6", ""},
                        {"\x81\x40", ""}, {"\x81N", ""},  {"\x1b", "[A"},   {"\x1b[", "B"}};
  for (const Case& c : cases) {
    WorkDir dir;
    PtyRun run(dir);
    ASSERT_TRUE(at_menu(run));
    ASSERT_TRUE(go_to(run, "1", expected::proceed));
    run.send(c.first);
    if (!c.rest.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      run.send(c.rest);
    }
    ASSERT_TRUE(run.wait_for(on_terminal("\n" + expected::number_prompt)));
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("1\n");
    // Nothing of the key is left to spoil the number.
    ASSERT_TRUE(run.wait_for(on_terminal(expected::typed_line("1") + expected::rows[0])))
        << testing::PrintToString(c.first + c.rest);
  }
}

// ESC and a key typed ahead together (a slow link delivers them at once) are two keys: back to
// the menu, then the choice made there.
TEST_F(Terminal, EscapeThenAKeyAreTwoKeys) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "1", expected::proceed));
  ASSERT_TRUE(go_to(run,
                    "\x1b"
                    "2",
                    "\n" + expected::menu + expected::name_prompt));
  run.send("\x04");
  EXPECT_EQ(run.finish().exit_code, 0);
}

TEST_F(Terminal, LoneEscapeIsEscape) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "1", expected::proceed));
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(go_to(run, "\x1b", "\n" + expected::menu));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(500))
      << "a lone ESC waits too long for the rest of an escape sequence";
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 0);
}

// Every signal whose default action ends the program ends it as it ends any program, at a key
// read or while a line is edited, and the terminal is the user's again and the folder's lock
// file gone; one that was ignored when the program started stays ignored.
TEST_F(Terminal, EverySignalGivesTheSettingsBack) {
  struct Case {
    const char* keys;  // typed, or nullptr: then sent by kill
    int signal;
  };
  // The keys the terminal makes signals of, and every signal the system ends a process by.
  std::vector<Case> cases = {{"\x03", SIGINT}, {"\x1c", SIGQUIT}};
  for (const int signal : harness::ending_signals()) cases.push_back({nullptr, signal});
  for (const bool editing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(harness::signal_name(c.signal) + (editing ? ", editing a line" : ""));
      WorkDir dir;
      PtyRun run(dir);
      ASSERT_TRUE(at_menu(run));
      if (editing) {
        ASSERT_TRUE(go_to(run, "2ab", expected::name_prompt + expected::pastes_marked + "ab"));
      }
      if (c.keys != nullptr) {
        run.send(c.keys);
      } else {
        ::kill(run.program(), c.signal);
      }
      const harness::Outcome end = run.finish();
      EXPECT_EQ(end.signal, c.signal);
      EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
      EXPECT_EQ(last_asking(end.output), editing ? expected::pastes_unmarked : "");
      EXPECT_FALSE(dir.exists(".dinggou.lock")) << "the claim outlives the program";
    }
  }
  WorkDir dir;
  harness::Process process;
  process.ignored = {SIGUSR1, SIGALRM};
  PtyRun run(dir, process);
  ASSERT_TRUE(at_menu(run));
  ::kill(run.program(), SIGUSR1);
  ::kill(run.program(), SIGALRM);
  run.send("0");
  expect_only_menu_and_farewell(run);
}

// A paste at the address prompt, two lines of a clipboard marked by the terminal as a paste,
// waits in the line for Enter: the address is not taken, nor is the confirmation answered, until
// the user does so.
TEST_F(Terminal, APasteWaitsForEnter) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "1", expected::proceed));
  ASSERT_TRUE(go_to(run, "x", expected::number_prompt));
  ASSERT_TRUE(go_to(run, "1\n", expected::quantity_prompt(300)));
  ASSERT_TRUE(go_to(run, "5\n", expected::address_prompt + expected::pastes_marked));
  run.send("\x1b[200~" + std::string(gbk<"上海路\r\n1号">) + "\x1b[201~");
  ASSERT_TRUE(run.wait_for(gbk<"上海路  1号">));  // CR and LF, each a blank
  EXPECT_EQ(run.output().find(expected::address_echo(gbk<"上海路">)), std::string::npos);
  EXPECT_EQ(last_asking(run.output()), expected::pastes_marked);
  ASSERT_TRUE(go_to(run, "\n", expected::address_echo(gbk<"上海路">)));
  EXPECT_EQ(last_asking(run.output()), expected::pastes_unmarked);  // at the key read
  EXPECT_FALSE(dir.exists("dinggou.dat"));
  ASSERT_TRUE(go_to(run, "x", expected::continue_question));
  ASSERT_TRUE(go_to(run, "N", expected::confirm_question));
  run.send("Y");
  EXPECT_EQ(run.finish().exit_code, 0);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

// The user's inputrc may be anything: a FIFO that nobody writes, a folder, a file far larger than
// is read, files that $include each other, one the user may not read. What may be read is read,
// nothing is waited on, and the line is edited all the same. Ctrl-B is backward-word where the
// file binds it, backward-char where not: "abcd", Ctrl-B, "x" gives "xabcd" or "abcxd".
TEST_F(Terminal, AnInputrcOfAnyKind) {
  WorkDir files;
  const std::string binding = "\"\\C-b\": backward-word\n";
  ASSERT_EQ(::mkfifo(files.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(files.path("folder").c_str(), 0700), 0);
  files.write("huge", std::string(5 << 20, '#') + "\n" + binding);
  files.write("a", "$include " + files.path("b") + "\n" + binding);
  files.write("b", "$include " + files.path("a") + "\n");
  files.write("closed", binding);
  ASSERT_EQ(::chmod(files.path("closed").c_str(), 0), 0);
  ::chmod(files.path("").c_str(), 0755);  // for a test run as another user
  struct Case {
    const char* file;
    bool bound;
  };
  const Case cases[] = {{"fifo", false},
                        {"folder", false},
                        {"huge", false},
                        {"a", true},
                        {"closed", ::access(files.path("closed").c_str(), R_OK) == 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WorkDir dir;
    PtyRun run(dir, {.environment = {"INPUTRC=" + files.path(c.file)}});
    ASSERT_TRUE(at_menu(run));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send("abcd\x02x\n");
    EXPECT_TRUE(run.wait_for(on_terminal(expected::name_echo(c.bound ? "xabcd" : "abcxd"))));
    run.send(
        "\x1b"
        "0");
    EXPECT_EQ(run.finish().exit_code, 0);
  }
}

// Output to a pipe whose reader has gone (dinggou | head -c 10, run on a terminal): SIGPIPE
// ends the program, and the terminal it reads keys from is given back.
TEST_F(Terminal, OutputToAPipeThatClosesGivesTheSettingsBack) {
  WorkDir dir;
  PtyRun run(dir, {}, {.output_to_closed_pipe = true});
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.signal, SIGPIPE);
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
}

// After Ctrl-Z and fg at a line being edited, the prompt and what was typed are shown again,
// and the line goes on.
TEST_F(Terminal, StopAndContinueWhileEditing) {
  WorkDir dir;
  PtyRun run(dir, {}, {.job_control = true});
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2ab", expected::name_prompt + expected::pastes_marked + "ab"));
  run.send("\x1a");
  ASSERT_TRUE(run.wait_stopped());
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
  ASSERT_TRUE(run.wait_for(expected::pastes_unmarked));  // given back with the settings
  ::kill(run.program(), SIGCONT);
  ASSERT_TRUE(
      run.wait_for(expected::pastes_marked + "\r" + expected::name_prompt.substr(1) + "ab\x1b[J"));
  ASSERT_TRUE(go_to(run, "c\n", expected::name_echo("abc")));
  run.send("x0");
  EXPECT_EQ(run.finish().exit_code, 0);
}

// Ctrl-Z gives the terminal back before the program stops; SIGCONT takes the key read back, as
// often as the user stops it at the same key read, and shows its question again.
TEST_F(Terminal, StopAndContinueAtAKeyRead) {
  WorkDir dir;
  PtyRun run(dir, {}, {.job_control = true});
  ASSERT_TRUE(at_menu(run));
  const std::string shown_again = "\r" + menu_prompt + "\x1b[K";
  for (int stop = 0; stop < 2; ++stop) {
    run.send("\x1a");
    ASSERT_TRUE(run.wait_stopped()) << "stop " << stop;
    EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
    ::kill(run.program(), SIGCONT);
    ASSERT_TRUE(run.wait_for(shown_again));
    ASSERT_TRUE(run.wait_for_key_mode(true));
  }
  run.send("x0");
  expect_only_menu_and_farewell(run, shown_again + shown_again);
}

TEST_F(Terminal, SignalAtALineReadEndsTheProgram) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "3", expected::model_prompt));
  run.send("a\x03");
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.signal, SIGINT);
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
}

// The terminal's own settings as the program finds them: an UTF-8 erase flag a GBK terminal
// inherits from the UTF-8 one around it (luit, a GBK window of screen), which the line editor
// does not need (it takes back whole GBK characters, as its in-process tests show); the echo
// turned off (stty -echo), which it keeps: typed lines are edited and taken, never shown. The
// settings are the user's, and stay as they were found.
TEST_F(Terminal, TheTerminalsSettingsAsFound) {
  struct Case {
    const char* what;
    harness::Pty pty;
    bool echoed;
  };
  const Case cases[] = {{"an inherited UTF-8 erase flag", {.utf8_erase = true}, true},
                        {"the echo off", {.echo = false}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    PtyRun run(dir, {}, c.pty);
    ASSERT_EQ((run.initial_settings().c_iflag & IUTF8) != 0, c.pty.utf8_erase);  // the premises
    ASSERT_EQ((run.initial_settings().c_lflag & ECHO) != 0, c.echoed);
    ASSERT_TRUE(at_menu(run));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send(gbk<"钢笔笔\x7f\n">);
    ASSERT_TRUE(run.wait_for(on_terminal(expected::name_echo(gbk<"钢笔">) + expected::rows[0])));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(on_terminal("\n" + expected::menu)));
    run.send("0");
    const harness::Outcome end = run.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
    if (c.echoed) continue;
    EXPECT_SAME_BYTES(end.output,
                      on_terminal(expected::menu + expected::name_prompt + expected::pastes_marked +
                                  expected::pastes_unmarked + expected::name_echo(gbk<"钢笔">) +
                                  expected::rows[0] + expected::name_count(1) + expected::proceed +
                                  "\n" + expected::menu + expected::farewell));
  }
}

// After a continue at the name prompt with "ab" typed: the prompt and "ab" are shown again, the
// `rest` typed gives the word "abc", the menu is left, and the settings given back are `at_end`.
void goes_on_after_the_continue(PtyRun& run, const char* rest, const termios& at_end) {
  ASSERT_TRUE(run.wait_for("\r" + expected::name_prompt.substr(1) + "ab\x1b[J"));
  ASSERT_TRUE(go_to(run, rest, expected::name_echo("abc")));
  run.send(
      "\x1b"
      "0");
  EXPECT_EQ(run.finish().exit_code, 0);
  EXPECT_TRUE(harness::same_settings(run.settings(), at_end));
}

// Settings changed while the program is stopped (stty erase '#' at the shell) are taken after
// the continue: the new erase key erases, and those settings are the ones given back at the end.
TEST_F(Terminal, SettingsChangedWhileStoppedAreTaken) {
  WorkDir dir;
  PtyRun run(dir, {}, {.job_control = true});
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2ab", expected::name_prompt + expected::pastes_marked + "ab"));
  ::kill(run.program(), SIGSTOP);
  ASSERT_TRUE(run.wait_stopped());
  termios changed = run.initial_settings();
  changed.c_cc[VERASE] = '#';
  run.set_settings(changed);
  ::kill(run.program(), SIGCONT);
  goes_on_after_the_continue(run, "d#c\n", changed);
}

// A continue that comes while the shell has the terminal, with its line editor's settings on it
// (bg, or kill -CONT from another window): the program takes none of them for the user's and
// changes nothing; the whole job waits, stopped, for fg, as at a background start. After fg the
// line echoes, and the settings given back at the end are those from before the start.
TEST_F(Terminal, AContinueInTheBackground) {
  WorkDir dir;
  PtyRun run(dir, {}, {.job_control = true});
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2ab", expected::name_prompt + expected::pastes_marked + "ab"));
  run.send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.wait_stopped());
  run.shell_takes_terminal();
  ASSERT_TRUE(harness::within_limit([&] { return run.settings().c_cc[VLNEXT] == 0; }));
  const termios shells = run.settings();
  ::kill(run.program(), SIGCONT);
  ASSERT_TRUE(run.wait_stopped()) << "the job did not wait for fg";
  EXPECT_TRUE(harness::same_settings(run.settings(), shells)) << "the shell's settings changed";
  run.shell_gives_foreground();
  goes_on_after_the_continue(run, "c\n", run.initial_settings());
}

// With the output a pipe (dinggou | tee log) the program reads its keys from the terminal in
// key mode and its lines in the terminal's own line mode: a key changed by stty while it is
// stopped at a line (a key only, no flag) is the user's from then on, not undone when the next
// key read and the next line come, nor at the end.
TEST_F(Terminal, AKeyChangedWhileStoppedWithTheOutputAPipe) {
  WorkDir dir;
  PtyRun run(dir, {}, {.job_control = true, .output_to_file = true});
  const auto in_output = [&](const std::string& text) {
    return harness::within_limit(
        [&] { return dir.read("output").find(text) != std::string::npos; });
  };
  ASSERT_TRUE(in_output(expected::menu));
  run.send("2");
  ASSERT_TRUE(run.wait_for_key_mode(false));
  ::kill(run.program(), SIGSTOP);
  ASSERT_TRUE(run.wait_stopped());
  termios changed = run.initial_settings();
  changed.c_cc[VKILL] = '#';
  run.set_settings(changed);
  ::kill(run.program(), SIGCONT);
  run.send("zz\n");  // nothing found: a key, then the menu's key read
  ASSERT_TRUE(in_output(expected::name_count(0)));
  run.send("x");
  ASSERT_TRUE(run.wait_for_key_mode(true));
  run.send("2");
  ASSERT_TRUE(run.wait_for_key_mode(false));
  run.send(
      "xx#ab\n\x1b"
      "0");
  EXPECT_EQ(run.finish().exit_code, 0);
  EXPECT_NE(dir.read("output").find(expected::name_echo("ab")), std::string::npos)
      << "the changed key was undone";
  EXPECT_TRUE(harness::same_settings(run.settings(), changed));
}

// Keys typed ahead after the one that ends the program stay for the shell: a key read takes one
// byte at a time, at the menu and in a line alike.
TEST_F(Terminal, KeysTypedAheadStayForTheShell) {
  for (const char* keys : {"0ls\n", "2\x04ls\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(keys)));
    WorkDir dir;
    PtyRun run(dir);
    ASSERT_TRUE(at_menu(run));
    run.send(keys);
    EXPECT_EQ(run.finish().exit_code, 0);
    EXPECT_EQ(run.left_for_the_shell(), "ls\n");
  }
}

// A key the user has switched off (stty eof undef, erase undef...) is no key: NUL, which the
// slot then holds, neither ends the input nor erases.
TEST_F(Terminal, KeysSwitchedOffAreNoKeys) {
  WorkDir dir;
  PtyRun run(dir, {}, {.keys_undefined = true});
  ASSERT_EQ(run.initial_settings().c_cc[VEOF], _POSIX_VDISABLE);  // the premise
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
  run.send(std::string("\0a\0b\0\n", 7));
  EXPECT_TRUE(run.wait_for(on_terminal(expected::name_echo("ab") + expected::name_count(0))));
}

// On a dumb terminal (TERM=dumb: Emacs' shell, a serial console) the program edits the line
// itself, as readline does there, and draws it with carriage returns, blanks and backspaces
// alone: no escape sequence is ever written. The erase key takes a Chinese character's two
// columns, Left moves; the screen shows the line as it is, the cursor at its place.
TEST_F(Terminal, ADumbTerminalGetsNoEscapeSequences) {
  WorkDir dir;
  PtyRun run(dir, {.environment = {"TERM=dumb"}});
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
  const std::string typed = gbk<"钢笔笔">;
  run.send(typed +
           "\x7f"
           "x");
  ASSERT_TRUE(run.wait_for("x"));
  harness::ScreenModel screen(80);
  screen.feed(run.output());
  EXPECT_EQ(screen.cursor_row(), expected::name_prompt.substr(1) + gbk<"钢笔x">);
  EXPECT_EQ(screen.x(), static_cast<int>(expected::name_prompt.size()) - 1 + 5);
  run.send("\n");
  ASSERT_TRUE(run.wait_for(on_terminal(expected::name_echo(gbk<"钢笔x">))));
  run.send(
      "\x1b"
      "2aa\x1b[Dx");
  ASSERT_TRUE(run.wait_for("x"));
  harness::ScreenModel moved(80);
  moved.feed(run.output());
  EXPECT_EQ(moved.cursor_row(), expected::name_prompt.substr(1) + "axa");
  EXPECT_EQ(moved.x(), static_cast<int>(expected::name_prompt.size()) - 1 + 2);
  run.send(
      "\n\x1b"
      "0");
  const harness::Outcome end = run.finish();
  EXPECT_NE(end.output.find(on_terminal(expected::name_echo("axa"))), std::string::npos);
  EXPECT_EQ(end.output.find('\x1b'), std::string::npos) << testing::PrintToString(end.output);
  EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings()));
}

// A terminal whose size is not set says 0 columns: the width is COLUMNS then, as the shell has
// it. At 30 columns a line of 10 letters after the 23 columns of the prompt wraps: the seventh
// fills the row, and the cursor goes on to the next as readline takes it there.
TEST_F(Terminal, NoSizeThenColumns) {
  for (const char* columns : {"COLUMNS=30", "COLUMNS=200"}) {
    SCOPED_TRACE(columns);
    WorkDir dir;
    PtyRun run(dir, {.environment = {columns}}, {.columns = 0});
    ASSERT_TRUE(at_menu(run));
    ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
    run.send("xxxxxxxxxx\n");
    ASSERT_TRUE(run.wait_for(on_terminal(expected::name_echo("xxxxxxxxxx"))));
    EXPECT_EQ(run.output().find("xxxxxxx \rxxx") != std::string::npos,
              columns == std::string("COLUMNS=30"));
  }
}

// Ctrl-D in a line with text takes the character at the cursor, as readline's users know it;
// it never hands the line over.
TEST_F(Terminal, CtrlDInALineDeletes) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
  run.send(gbk<"钢笔\x01\x04z\n">);
  EXPECT_TRUE(run.wait_for(on_terminal(expected::name_echo(gbk<"z笔">) + expected::name_count(0))));
}

// On a GB18030 terminal a four-byte character takes the columns the terminal gives it: ä
// takes one, and its erase moves back one.
TEST_F(Terminal, AFourByteCharacterOfOneColumn) {
  WorkDir dir;
  PtyRun run(dir, {.locale = {"LANG=zh_CN.GB18030"}});
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
  run.send("\x81\x30\x8a\x31\x7f");
  EXPECT_TRUE(run.wait_for("\x81\x30\x8a\x31\b \b"));
}

// A writer that sends a byte at a time, with pauses (a serial line, a slow link): a character is
// one key all the same. On a GB18030 terminal ä at the menu is no 0 that ends the program; on a
// UTF-8 one 钢笔 typed so is found.
TEST_F(Terminal, ACharacterWhoseBytesComeApart) {
  const auto slowly = [](PtyRun& run, const std::string& bytes, int gap_us) {
    for (const char byte : bytes) {
      run.send(std::string(1, byte));
      ::usleep(static_cast<useconds_t>(gap_us));
    }
  };
  for (const int gap_us : {1000, 5000, 20000}) {
    SCOPED_TRACE(gap_us);
    WorkDir gb18030_dir;
    PtyRun gb18030(gb18030_dir, {.locale = {"LANG=zh_CN.GB18030"}});
    ASSERT_TRUE(at_menu(gb18030));
    slowly(gb18030, "\x81\x30\x8a\x31", gap_us);
    gb18030.send("2");
    EXPECT_TRUE(gb18030.wait_for(on_terminal(expected::name_prompt)));
    WorkDir utf8_dir;
    PtyRun utf8(utf8_dir, {.locale = {"LANG=C.UTF-8"}});
    ASSERT_TRUE(utf8.wait_for_key_mode(true));
    utf8.send("2");
    ASSERT_TRUE(utf8.wait_for(harness::utf8_of(on_terminal(expected::name_prompt))));
    slowly(utf8, "钢笔\n", gap_us);
    EXPECT_TRUE(utf8.wait_for(harness::utf8_of(on_terminal(expected::rows[0]))));
  }
}

// Ctrl-D at the start of a line is the end of input on a terminal.
TEST_F(Terminal, EndOfInputAtALineRead) {
  WorkDir dir;
  PtyRun run(dir);
  ASSERT_TRUE(at_menu(run));
  ASSERT_TRUE(go_to(run, "2", expected::name_prompt));
  run.send("\x04");
  const harness::Outcome end = run.finish();
  EXPECT_SAME_BYTES(end.output,
                    on_terminal(expected::menu + expected::name_prompt + expected::pastes_marked +
                                expected::pastes_unmarked + "\n"));
  EXPECT_EQ(end.exit_code, 0);
}

}  // namespace

// A stop that cannot be carried out, or that the shell undid, never leaves the key read
// waiting in the wrong mode; a stop signal the parent ignored stays ignored.
TEST_F(Terminal, StopsThatDoNotStopAndSettingsChangedWhileStopped) {
  enum class Way { orphaned_ctrl_z, reset_while_stopped, ignored_ctrl_z };
  for (const Way way : {Way::orphaned_ctrl_z, Way::reset_while_stopped, Way::ignored_ctrl_z}) {
    SCOPED_TRACE(static_cast<int>(way));
    WorkDir dir;
    harness::Process process;
    process.stop_ignored = way == Way::ignored_ctrl_z;
    // Without a shell the program's process group is orphaned: the kernel does not stop it.
    PtyRun run(dir, process, {.job_control = way != Way::orphaned_ctrl_z});
    ASSERT_TRUE(at_menu(run));
    std::string shown_again;
    if (way == Way::reset_while_stopped) {
      ::kill(run.program(), SIGSTOP);
      ASSERT_TRUE(run.wait_stopped());
      run.set_settings(run.initial_settings());
      ::kill(run.program(), SIGCONT);
      shown_again = "\r" + menu_prompt + "\x1b[K";  // the question the key read waits on
      ASSERT_TRUE(run.wait_for(shown_again));
    } else if (way == Way::orphaned_ctrl_z) {
      // Nothing shows that the stop was tried and did not happen, but that the program waits
      // at its key read again: the next key must not come before its handler has run.
      ASSERT_TRUE(harness::within_limit([&] { return run.waiting_for_input(); }));
      const long waits = run.waits();
      run.send("\x1a");
      ASSERT_TRUE(
          harness::within_limit([&] { return run.waits() > waits && run.waiting_for_input(); }));
    } else {
      run.send("\x1a");  // the terminal sends the signal, which nothing receives
    }
    if (way == Way::ignored_ctrl_z) {
      std::ifstream status("/proc/" + std::to_string(run.program()) + "/status");
      std::string line;
      while (std::getline(status, line) && !line.starts_with("SigIgn:")) {
      }
      const unsigned long ignored = std::stoul(line.substr(7), nullptr, 16);
      EXPECT_TRUE(ignored & (1ul << (SIGTSTP - 1))) << line;
    }
    ASSERT_TRUE(run.wait_for_key_mode(true));
    run.send("0");  // a key, without Enter: read only in key mode
    expect_only_menu_and_farewell(run, shown_again);
  }
}

// The terminal calls of a short session ("0" at the menu): for each, whether it changes the
// settings.
std::vector<bool> terminal_calls() {
  WorkDir dir;
  harness::Process traced;
  traced.wrapper = harness::under_strace({"-o", dir.path("calls"), "-e", "trace=ioctl"});
  PtyRun run(dir, traced);
  if (!run.wait_for(on_terminal(expected::menu))) return {};
  run.send("0\n");
  run.finish();
  std::vector<bool> sets;
  std::istringstream calls(dir.read("calls"));
  for (std::string line; std::getline(calls, line);) {
    if (line.starts_with("ioctl(")) sets.push_back(line.find("TCSETS") != std::string::npos);
  }
  return sets;
}

// Wherever the terminal refuses a change of its settings, once or twice (key mode refused at
// the start, then another change), the program ends with the terminal as it found it; only a
// refused last call, which gives the settings back, cannot be helped.
TEST_F(Terminal, RefusedSettingsNeverLeaveTheTerminalChanged) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  const std::vector<bool> sets = terminal_calls();
  ASSERT_GE(sets.size(), 4u);
  std::size_t first_set = 0, last_set = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i] && first_set == 0) first_set = i + 1;
    if (sets[i]) last_set = i + 1;
  }
  std::vector<std::string> refusals;
  for (std::size_t call = 1; call < last_set; ++call) refusals.push_back(std::to_string(call));
  // Key mode refused at the start: each key read then asks for it and gives it back.
  for (std::size_t step = 1; step <= 6; ++step) {
    refusals.push_back(std::to_string(first_set) + "+" + std::to_string(step));
  }
  for (const std::string& when : refusals) {
    harness::Process traced;
    traced.wrapper =
        harness::under_strace({"-e", "trace=ioctl", "-e", "inject=ioctl:error=EIO:when=" + when});
    WorkDir dir;
    PtyRun run(dir, traced);
    ASSERT_TRUE(run.wait_for(on_terminal(expected::menu))) << when;
    run.send("0\n");  // the Enter, for a key read the terminal left in line mode
    const harness::Outcome end = run.finish();
    EXPECT_EQ(end.exit_code, 0) << when;
    EXPECT_TRUE(harness::same_settings(run.settings(), run.initial_settings())) << when;
  }
}
