// Start-up, the main menu and the end of a run, on pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/reasons.h"

namespace {

using encoding::gbk;
using harness::run_script;
using harness::WorkDir;

TEST(StartUp, WritesTheBuiltInCatalogue) {
  WorkDir dir;
  run_script(dir, "0");
  const std::string file = dir.read("shangpin.dat");
  ASSERT_EQ(file.size(), 880u);
  EXPECT_EQ(file, expected::catalogue_file());
  EXPECT_EQ(file.substr(9 * 88, 4), std::string("\x0A\0\0\0", 4));
  EXPECT_FALSE(dir.exists("dinggou.dat"));
}

TEST(StartUp, OverwritesAnOlderCatalogueFile) {
  WorkDir dir;
  dir.write("shangpin.dat", expected::catalogue_file(1, 5) + "and more than ten records");
  run_script(dir, "0");
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
}

// Only "0" to "3" do anything at the menu; "0" ends the run whatever follows.
TEST(StartUp, MenuThenFarewellOnZero) {
  for (const std::string script : {"0", "0123", "456789aZ\x1b\n \t\x7f\xb8\xd6\xff/0"}) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, script);
    EXPECT_SAME_BYTES(run.output, expected::menu + expected::farewell)
        << testing::PrintToString(script);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(StartUp, EndOfInputAtTheMenuEndsWithALineBreak) {
  for (const char* script : {"", "4x"}) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, script);
    EXPECT_SAME_BYTES(run.output, expected::menu + "\n") << script;
    EXPECT_EQ(run.exit_code, 0) << script;
  }
}

// An answer as the program writes it to a pipe or a file: its lines end in CR LF on Windows,
// as text files there do.
std::string answered(const std::string& text) {
  if (!harness::windows_program()) return text;
  std::string lines;
  for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

const std::string version = "dinggou " DINGGOU_VERSION
                            "\n"
                            "Copyright (C) 2026 the dinggou developers\n"
                            "Licence MIT: <https://opensource.org/license/mit>\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

// Arguments are answered at once, and nothing else is done: no file is touched, nothing read.
TEST(StartUp, ArgumentsAreAnsweredAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output_begins, error;
    int exit_code;
    std::vector<std::string> locale = {"LC_ALL=C"};
  };
  // In Chinese where the locale names it, in its encoding (the Windows program's off its
  // console: the code page of Chinese Windows).
  const std::string unknown_in_chinese = gbk<"dinggou：无法识别的参数“-x”（用 --help 查看用法）\n">;
  const Case cases[] = {
      {{"-x"}, "", unknown_in_chinese, 2, {"LANG=zh_CN.GBK"}},
      {{"-x"},
       "",
       harness::windows_program() ? unknown_in_chinese : harness::utf8_of(unknown_in_chinese),
       2,
       {"LANG=zh_CN.UTF-8"}},
      {{"--help"}, answered("Usage: dinggou\n"), "", 0},
      {{"-h"}, answered("Usage: dinggou\n"), "", 0},
      {{"--version"}, answered(version), "", 0},
      {{"--version"},
       answered(gbk<"dinggou " DINGGOU_VERSION "\n"
                    "版权所有 (C) 2026 dinggou 开发者\n"
                    "许可证：MIT <https://opensource.org/license/mit>\n"
                    "本软件是自由软件：您可以自由地修改和重新发布它。\n"
                    "在法律允许的范围内，本软件不提供任何担保。\n">),
       "",
       0,
       {"LANG=zh_CN.GBK"}},
      {{"--verbose"}, "", "dinggou: unknown argument '--verbose' (try --help)\n", 2},
      {{"0"}, "", "dinggou: unknown argument '0' (try --help)\n", 2},
      {{"x", "--help"}, "", "dinggou: unknown argument 'x' (try --help)\n", 2},
      // After an option, the next argument is one too many, an option or not.
      {{"--help", "more"}, "", "dinggou: extra argument 'more' (try --help)\n", 2},
      {{"-h", "x"}, "", "dinggou: extra argument 'x' (try --help)\n", 2},
      {{"--version", "x"}, "", "dinggou: extra argument 'x' (try --help)\n", 2},
      {{"--help", "--version"}, "", "dinggou: extra argument '--version' (try --help)\n", 2},
      {{"--version", "--help"}, "", "dinggou: extra argument '--help' (try --help)\n", 2},
      {{"-h", "-h"}, "", "dinggou: extra argument '-h' (try --help)\n", 2},
      {{"-h", "-h"},
       "",
       gbk<"dinggou：多余的参数“-h”（用 --help 查看用法）\n">,
       2,
       {"LANG=zh_CN.GBK"}},
  };
  // As Windows programs are asked for help; elsewhere a word like any other.
  const Case slash = harness::windows_program()
                         ? Case{{"/?"}, answered("Usage: dinggou\n"), "", 0}
                         : Case{{"/?"}, "", "dinggou: unknown argument '/?' (try --help)\n", 2};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(slash);
  // Control bytes of an argument never reach the terminal raw (a title set, the colours
  // changed, the line cut): each is shown as ^X, DEL as ^?, in every language.
  const std::string controls = "\x1b]0;x\a\x1b[31mred\r\n\x7f";
  const std::string shown = "^[]0;x^G^[[31mred^M^J^?";
  all.push_back({{controls}, "", "dinggou: unknown argument '" + shown + "' (try --help)\n", 2});
  all.push_back(
      {{"--version", controls}, "", "dinggou: extra argument '" + shown + "' (try --help)\n", 2});
  all.push_back({{controls},
                 "",
                 gbk<"dinggou：无法识别的参数“"> + shown + gbk<"”（用 --help 查看用法）\n">,
                 2,
                 {"LANG=zh_CN.GBK"}});
  // An argument is shown as it was typed, in the user's encoding already, however long: the
  // message's own words converted around it.
  if (!harness::windows_program()) {
    std::string long_word;
    for (int i = 0; i < 400; ++i) long_word += harness::utf8_of(gbk<"钢">);
    for (const std::string& word : {harness::utf8_of(gbk<"钢笔">), long_word}) {
      all.push_back({{word},
                     "",
                     harness::utf8_of(gbk<"dinggou：无法识别的参数“">) + word +
                         harness::utf8_of(gbk<"”（用 --help 查看用法）\n">),
                     2,
                     {"LANG=zh_CN.UTF-8"}});
    }
  }
  for (const Case& c : all) {
    WorkDir dir;
    harness::Process process;
    process.arguments = c.arguments;
    process.locale = c.locale;
    const harness::Outcome run = run_script(dir, "1", process, {.error_captured = true});
    const std::string named = c.arguments[0];
    EXPECT_TRUE(run.output.starts_with(c.output_begins)) << named << ": " << run.output;
    if (c.output_begins.empty() || c.output_begins.starts_with("dinggou ") ||
        c.arguments[0] == "--version") {
      EXPECT_SAME_BYTES(run.output, c.output_begins) << named;
    }
    EXPECT_SAME_BYTES(run.error, c.error) << named;
    EXPECT_EQ(run.exit_code, c.exit_code) << named;
    EXPECT_FALSE(dir.exists("shangpin.dat")) << named;
    EXPECT_FALSE(dir.exists("dinggou.dat")) << named;
  }
}

// The help in the user's language, in the locale's encoding whatever the stream: Chinese where
// the locale names Chinese (UTF-8 in a UTF-8 locale, to a pipe as to a terminal; GBK in a GBK
// one; the Windows program's off its console, the code page of Chinese Windows), English
// elsewhere. LC_ALL comes before LC_MESSAGES, and that before LANG.
TEST(StartUp, HelpInTheUsersLanguage) {
  struct Case {
    std::vector<std::string> locale;
    std::string first, last;  // lines, as GBK
  };
  // The manual is where the system keeps manuals; beside the Windows program, as text.
  const bool windows = harness::windows_program();
  const std::string english = answered("Usage: dinggou\n");
  const std::string english_end = answered(windows ? "The manual: manual.txt, beside dinggou.exe\n"
                                                   : "The manual: man dinggou\n");
  const std::string chinese = answered(gbk<"用法：dinggou\n">);
  const std::string chinese_end =
      answered(windows ? gbk<"完整的说明：dinggou.exe 所在文件夹中的手册.txt\n">
                       : gbk<"完整的说明：man dinggou\n">);
  const Case cases[] = {
      {{"LC_ALL=C"}, english, english_end},
      {{"LANG=en_US.UTF-8"}, english, english_end},
      {{"LANG=zh_CN.GBK"}, chinese, chinese_end},
      {{"LANG=zh_CN.UTF-8"}, chinese, chinese_end},
      {{"LANG=zh_TW.UTF-8"}, chinese, chinese_end},
      {{"LC_MESSAGES=zh_CN.UTF-8", "LANG=C"}, chinese, chinese_end},
      {{"LC_ALL=C", "LANG=zh_CN.UTF-8"}, english, english_end},
      {{"LC_ALL=C", "LC_MESSAGES=zh_CN.UTF-8"}, english, english_end},
      {{"LANG=zh"}, chinese, chinese_end},
      {{"LANG=zhx_YY"}, english, english_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale[0]);
    WorkDir dir;
    harness::Process process{.locale = c.locale, .arguments = {"--help"}};
    const harness::Outcome piped = run_script(dir, "", process, {.error_captured = true});
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.error, "");
    const bool utf8 = !windows && c.locale.back().find("UTF-8") != std::string::npos &&
                      c.locale.front() != "LC_ALL=C";
    const auto encoded = [&](const std::string& text) {
      return utf8 ? harness::utf8_of(text) : text;
    };
    EXPECT_TRUE(piped.output.starts_with(encoded(c.first))) << piped.output.substr(0, 40);
    EXPECT_TRUE(piped.output.ends_with(encoded(c.last)))
        << piped.output.substr(piped.output.size() - 40);
    // The keys that edit a line where it runs: a terminal's, or the Windows console's own.
    EXPECT_EQ(piped.output.find("Ctrl-U") != std::string::npos, !windows) << c.locale[0];
    EXPECT_EQ(piped.output.find("Ctrl-Z") != std::string::npos, windows) << c.locale[0];
    // Every way to ask for it is listed: /? among the options on Windows.
    EXPECT_EQ(piped.output.find("\n  /?  ") != std::string::npos, windows) << c.locale[0];
    // In Chinese, the folder is 目录 on Linux, as its programs say, and 文件夹 on Windows.
    if (c.first == chinese) {
      EXPECT_EQ(piped.output.find(encoded(gbk<"文件夹">)) != std::string::npos, windows);
      EXPECT_NE(piped.output.find(encoded(windows ? gbk<"（在启动程序时所在的文件夹中）">
                                                  : gbk<"（在启动程序时所在的目录中）">)),
                std::string::npos);
    }
    // Each row of its tables is a key, two blanks at least, and its text, as help2man reads a
    // table; a row that goes on from the one before starts with more blanks.
    std::istringstream lines(piped.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ') {
        EXPECT_NE(line.find("  ", 2), std::string::npos) << line;
      }
    }
    if (c.first == english) {  // an 80-column console wraps nothing
      for (std::size_t at = 0, end; (end = piped.output.find('\n', at)) != std::string::npos;
           at = end + 1) {
        const std::size_t cr = end > at && piped.output[end - 1] == '\r' ? 1 : 0;
        EXPECT_LE(end - at - cr, 79u) << piped.output.substr(at, end - at);
      }
    }
    if (harness::no_terminal_tests() != nullptr || harness::utf8_of("a").empty()) continue;
    harness::PtyRun on_terminal(dir, process);
    EXPECT_SAME_BYTES(on_terminal.finish().output, harness::on_terminal(piped.output));
  }
}

// An answer that cannot be written (a full disk, a closed output) is a failure, said as the
// dialogue's is: the system's reason in the user's language, the C library's Chinese words
// where its locale is installed, the program's own where it is only named.
TEST(StartUp, AnAnswerThatCannotBeWritten) {
  if (harness::windows_program()) GTEST_SKIP() << "no /dev/full for the Windows program";
  struct Way {
    bool full;
    int error;
    std::string english, own_chinese;
  };
  const Way ways[] = {{true, ENOSPC, "No space left on device", gbk<"设备上没有空间">},
                      {false, EBADF, "Bad file descriptor", gbk<"文件描述符无效">}};
  for (const char* option : {"--help", "--version"}) {
    for (const Way& way : ways) {
      for (const char* locale : {"C", "zh_CN.GBK", "zh_CN.UTF-8", "zh_XX.UTF-8"}) {
        SCOPED_TRACE(std::string(option) + (way.full ? " to /dev/full" : " to a closed output") +
                     ", " + locale);
        WorkDir dir;
        harness::Process process{.locale = {std::string("LANG=") + locale}, .arguments = {option}};
        process.output_full = way.full;
        process.output_closed = !way.full;
        const harness::Outcome run = run_script(dir, "", process, {.error_captured = true});
        EXPECT_EQ(run.exit_code, 1);
        const std::string chinese = gbk<"dinggou：写入错误："> +
                                    harness::chinese_reason(way.error, locale, way.own_chinese) +
                                    "\n";
        const std::string said =
            std::string(locale) == "C"               ? "dinggou: write error: " + way.english + "\n"
            : std::string(locale).ends_with("UTF-8") ? harness::utf8_of(chinese)
                                                     : chinese;
        EXPECT_SAME_BYTES(run.error, said);
      }
    }
  }
  // LANGUAGE may ask the C library for another language first: its words are then no Chinese,
  // and the program's own say the reason.
  WorkDir dir;
  harness::Process process{.locale = {"LANG=zh_CN.UTF-8"}, .arguments = {"--version"}};
  process.environment = {"LANGUAGE=de"};
  process.output_closed = true;
  const harness::Outcome run = run_script(dir, "", process, {.error_captured = true});
  EXPECT_SAME_BYTES(run.error, harness::utf8_of(gbk<"dinggou：写入错误：文件描述符无效\n">));
}

// The dialogue's output that cannot be written (a full disk, a closed pipe whose SIGPIPE is
// ignored): the run goes on to its end, then says why on standard error and fails, as any
// program does whose output goes nowhere.
TEST(StartUp, ADialogueThatCannotBeWritten) {
  if (harness::windows_program()) GTEST_SKIP() << "no /dev/full for the Windows program";
  struct Case {
    std::vector<std::string> locale;
    std::string error;
  };
  const Case cases[] = {
      {{"LC_ALL=C"}, "dinggou: write error: No space left on device\n"},
      {{"LANG=zh_CN.GBK"}, gbk<"dinggou：写入错误：设备上没有空间\n">},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale[0]);
    WorkDir dir;
    harness::Process process{.locale = c.locale};
    process.output_full = true;
    const harness::Outcome run = run_script(dir, "0", process, {.error_captured = true});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_SAME_BYTES(run.error, c.error);
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
  }
}

// Output to a pipe that another program left non-blocking, read late: nothing is lost, the
// program waits for its reader as it waits for its input.
TEST(StartUp, NonBlockingOutputReadLate) {
  if (harness::windows_program()) GTEST_SKIP() << "the descriptor would be wine's";
  WorkDir dir;
  std::string script, output = expected::menu;
  for (int i = 0; i < 400; ++i) {
    script += "1\x1b";
    output += expected::browse() + "\n" + expected::menu;
  }
  script += "0";
  output += expected::farewell;
  harness::PipeRun run(dir, {.output_nonblocking = true});
  run.send(script);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the reader that falls behind
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_SAME_BYTES(end.output, output);
}

// A wait for a reader that a signal cuts short (poll interrupted, as by a change of the
// terminal's size) is waited again, never taken for a failed write. The output goes to a FIFO,
// whose name strace knows it by: its first write is refused as a full non-blocking pipe's, the
// wait after it interrupted.
TEST(StartUp, AWaitForTheReaderCutShortBySignal) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  WorkDir dir;
  const std::string fifo = dir.path("output");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  harness::Process process;
  process.wrapper = harness::under_strace(
      {"-P", fifo, "-e", "trace=write,poll", "-e", "inject=write:error=EAGAIN:when=1", "-e",
       "inject=poll:error=EINTR:when=1", "/bin/sh", "-c", "exec \"$0\" \"$@\" >" + fifo});
  const harness::Outcome end = run_script(dir, "0", process, {.error_captured = true});
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(reader);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.error, "");
  EXPECT_SAME_BYTES(output, expected::menu + expected::farewell);
}

// Under a low limit on open files, so that a file left open by any visit would show: the last
// visits, and the order at the end, could no longer open theirs.
TEST(StartUp, ManyVisitsToTheMenuThenFarewellOnce) {
  WorkDir dir;
  std::string script, output;
  const std::string pen = expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                          expected::rows[0] + expected::name_count(1) + expected::proceed + "\n";
  const std::string none = expected::model_prompt + expected::model_echo("zz") +
                           expected::model_count(0) + expected::no_records;
  for (int i = 0; i < 1000; ++i) {
    script +=
        gbk<"1\x1b"
            "2钢笔\n\x1b"
            "3zz\nx">;
    output +=
        expected::menu + expected::browse() + "\n" + expected::menu + pen + expected::menu + none;
  }
  const expected::Line line = expected::entered(0, 0, 5);
  script += "1x" + line.typed + "NY";
  output += expected::menu + expected::browse() + "\n" + line.shown + expected::recorded +
            expected::list_header + gbk<"   1 钢笔       aa            2000.00 上海      5\n"> +
            expected::confirm_question + expected::closing;
  harness::Process few_files;
  few_files.open_files = harness::windows_program() ? 0 : 8;  // wine itself needs more
  const harness::Outcome run = run_script(dir, script, few_files);
  EXPECT_SAME_BYTES(run.output, output);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

// A parent may leave standard input non-blocking: the program still waits, it does not spin.
TEST(StartUp, NonBlockingInputIsWaitedFor) {
  if (harness::windows_program()) GTEST_SKIP() << "the process measured would be wine's";
  WorkDir dir;
  harness::PipeRun run(dir, {.input_nonblocking = true});
  ASSERT_TRUE(run.wait_for(expected::menu));
  const long before = run.cpu_ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(run.cpu_ticks() - before, 10) << "clock ticks used in half a second of waiting";
  run.send("0");
  EXPECT_SAME_BYTES(run.finish().output, expected::menu + expected::farewell);
}

// A standard stream closed when the program starts leads to /dev/null for the whole run, so
// that no file the program opens later (its folder, its lock file, a data file) takes its
// number and the dialogue's words. A closed output is an output that cannot be written: the
// run says so at its end, where it can, and fails.
TEST(StartUp, ClosedStreamsLeadToTheNullDevice) {
  if (harness::windows_program()) GTEST_SKIP() << "the descriptors would be wine's";
  struct Case {
    const char* what;
    harness::Process process;
    std::vector<int> closed;
  };
  const Case cases[] = {
      {"output closed", {.output_closed = true}, {1}},
      {"error closed", {.error_closed = true}, {2}},
      {"both closed", {.output_closed = true, .error_closed = true}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    harness::PipeRun run(dir, c.process, {.error_captured = true});
    run.send("2");  // the search holds the catalogue open while it waits for the word
    ASSERT_GT(run.wait_for_open(dir.path("shangpin.dat")), 2);
    for (const int fd : c.closed) {
      std::error_code error;
      const auto led_to = std::filesystem::read_symlink(
          "/proc/" + std::to_string(run.pid()) + "/fd/" + std::to_string(fd), error);
      EXPECT_EQ(led_to.string(), "/dev/null") << fd << " " << error.message();
    }
    run.send(gbk<"钢笔\nx0">);
    const harness::Outcome end = run.finish();
    EXPECT_EQ(end.exit_code, c.process.output_closed ? 1 : 0);
    EXPECT_SAME_BYTES(end.error, c.process.output_closed && !c.process.error_closed
                                     ? "dinggou: write error: Bad file descriptor\n"
                                     : "");
  }
}

}  // namespace
