// The data files gone wrong: made unwritable, full, removed, cut short, grown or edited by hand,
// before the program starts or while it waits at a prompt. For each: what is shown, the exit
// status, what the files hold, and that an order is booked once, or not at all, never twice.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/reasons.h"

namespace {

using encoding::gbk;

using expected::esc;
using expected::menu;
using harness::WorkDir;

struct Fault {
  const char* what;
  std::function<void(const WorkDir&)> before = nullptr;  // before the program starts, if set
  bool posix_only = false;            // a fault the Windows program cannot meet (a FIFO)
  long file_size_limit = -1;          // from the start (see harness::Process)
  long file_size_limit_at_edit = -1;  // set where `edit` would be
  // The program runs under strace with these arguments, if set; {dir} stands for its directory.
  std::vector<std::string> strace = {};
  std::string lead = "";  // typed first
  std::string at = "";    // then, once this is shown: `edit`
  std::function<void(const WorkDir&)> edit = nullptr;
  std::string script = "";  // then the rest
  std::string output = "";
  std::string error = "";  // on standard error: the system's reason, where a file failed
  int exit_code = 0;
  std::optional<std::string> catalogue =
      std::nullopt;  // the files' bytes; nullopt: not a file one can read
  std::optional<std::string> order = std::nullopt;
  std::function<void(const WorkDir&)> after = nullptr;  // more to check at the end, if set
};

void make_directory(const WorkDir& dir, const char* name) {
  std::remove(dir.path(name).c_str());
  ASSERT_EQ(::mkdir(dir.path(name).c_str(), 0755), 0);
}

bool is_regular_file(const WorkDir& dir, const char* name) {
  struct stat status = {};
  return ::stat(dir.path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The catalogue file as start-up writes it, with goods number 1 changed by `change`.
std::string with_pen(const std::function<void(expected::Goods&)>& change) {
  expected::Goods pen = expected::catalogue[0];
  change(pen);
  return expected::record(pen) + expected::catalogue_file().substr(88);
}

TEST(FileFaults, EveryFaultShownAndNoOrderBookedTwice) {
  // The system's words for the reasons shown on standard error: wine's for the Windows program.
  const bool windows = harness::windows_program();
  const std::string too_large = windows ? "General failure" : "File too large";
  const std::string search_pen = gbk<"2钢笔\nx">;
  const auto searched_pen = [](int ordered) {
    return expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
           expected::row_with_ordered(0, ordered) + expected::name_count(1) + expected::proceed +
           "\n";
  };
  // At the end of each run a search shows what memory holds of goods number 1.
  const std::string search_again = gbk<"2钢笔\n"> + esc + "0";
  const auto searched_again = [&](int ordered) {
    return searched_pen(ordered) + menu + expected::farewell;
  };
  const std::string listed = expected::list_header +
                             gbk<"   1 钢笔       aa            2000.00 上海      5\n"> +
                             expected::confirm_question + expected::closing + menu;
  const expected::Line pen = expected::entered(0, 0, 5);
  const std::string order_pen = search_pen + pen.typed + "NYx" + search_again;

  const std::string unterminated(24, 'N');
  const std::string pen_unterminated = with_pen([&](expected::Goods& g) { g.name = unterminated; });
  const std::string row_unterminated =
      "   1 " + unterminated + " aa             2000.00 " + gbk<"上海"> + "    300    0\n\n";
  const std::string row_unterminated_5 =
      row_unterminated.substr(0, row_unterminated.size() - 6) + "   5\n\n";
  std::string order_unterminated = expected::order_file(1, 5);
  order_unterminated.replace(4, 24, unterminated);

  const std::string pen_7 = expected::catalogue_file(1, 7);
  const expected::Line pen_after_7 = expected::entered(0, 7, 5);
  const std::string ordered_after_7 = expected::menu + searched_pen(7) + pen_after_7.shown +
                                      expected::recorded + listed + searched_again(12);

  const std::string int32_max_pen =
      with_pen([](expected::Goods& g) { g.stock = 2147483647, g.ordered = -1; });
  const auto int32_max_row = [](const char* ordered) {
    return std::string("   1 ") + gbk<"钢笔"> + "       aa             2000.00 " + gbk<"上海"> +
           "  2147483647 " + ordered + "\n\n";
  };
  const std::string short_9 = expected::for_records(expected::write_error, 9);
  const std::string not_recorded = expected::continue_question + expected::list_header +
                                   expected::confirm_question + expected::closing + menu +
                                   searched_again(0);

  const Fault faults[] = {
      {.what = "catalogue file a directory at start-up",
       .before = [](auto& d) { make_directory(d, "shangpin.dat"); },
       .script = "1",
       .output = "cannot open file\n",
       .error = expected::not_moved("shangpin.dat", windows ? "Access denied" : "Is a directory"),
       .exit_code = 1},
      // 100 bytes: the first record goes whole, the second in part, the rest not at all; as
      // a full disk.
      {.what = "catalogue file short at start-up",
       .file_size_limit = 100,
       .script = order_pen,
       .output = expected::for_records("file write error\n", 9) + menu + searched_pen(0) +
                 pen.shown + expected::success + short_9 + expected::continue_question + listed +
                 searched_again(5),
       .error = expected::not_written("shangpin.dat", too_large) +
                expected::not_written("shangpin.dat", too_large),
       .exit_code = 1,  // the dialogue goes on, as its texts have it, and the run fails
       .order = expected::order_file(1, 5)},
      {.what = "order file a directory at recording",
       .before = [](auto& d) { make_directory(d, "dinggou.dat"); },
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::cannot_open +
                 expected::continue_question + expected::list_header + expected::confirm_question +
                 expected::closing + menu + searched_again(0),
       .error = expected::not_moved("dinggou.dat", windows ? "Access denied" : "Is a directory"),
       .catalogue = expected::catalogue_file()},
      {.what = "order file short at recording",
       .file_size_limit_at_edit = 50,
       .at = menu,
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::write_error + not_recorded,
       .error = expected::not_written("dinggou.dat", too_large),
       .catalogue = expected::catalogue_file()},
      {.what = "order file not closed at recording",
       .strace = {"-P", "{dir}/dinggou.dat.new", "-e", "trace=close", "-e",
                  "inject=close:error=EIO:when=1"},
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::write_error + not_recorded,
       .error = expected::not_written("dinggou.dat", "Input/output error"),
       .catalogue = expected::catalogue_file()},
      {.what = "order file's write refused at recording (a full disk)",
       .strace = {"-P", "{dir}/dinggou.dat.new", "-e", "trace=write", "-e",
                  "inject=write:error=ENOSPC:when=1"},
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::write_error + not_recorded,
       .error = expected::not_written("dinggou.dat", "No space left on device"),
       .catalogue = expected::catalogue_file()},
      {.what = "order file not put in place at recording",
       .strace = {"-P", "dinggou.dat.new", "-e", "trace=rename", "-e",
                  "inject=rename:error=EIO:when=1"},
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::cannot_open + not_recorded,
       .error = expected::not_moved("dinggou.dat", "Input/output error"),
       .catalogue = expected::catalogue_file()},
      {.what = "order file not synced at recording",
       .strace = {"-P", "{dir}/dinggou.dat.new", "-e", "trace=fsync", "-e",
                  "inject=fsync:error=EIO:when=1"},
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::write_error + not_recorded,
       .error = expected::not_written("dinggou.dat", "Input/output error"),
       .catalogue = expected::catalogue_file()},
      // A name taken after the start, when a leftover would have been removed: the program
      // makes its new file exclusively, never through what stands there.
      {.what = "a file at the order file's new name",
       .at = menu,
       .edit = [](auto& d) { d.write("dinggou.dat.new", "theirs"); },
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::cannot_open + not_recorded,
       .error = expected::taken("dinggou.dat.new", "a file"),
       .catalogue = expected::catalogue_file(),
       .after = [](auto& d) { EXPECT_EQ(d.read("dinggou.dat.new"), "theirs"); }},
      {.what = "a FIFO at the order file's new name",
       .posix_only = true,
       .at = menu,
       .edit = [](auto& d) { ASSERT_EQ(::mkfifo(d.path("dinggou.dat.new").c_str(), 0644), 0); },
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::cannot_open + not_recorded,
       .error = expected::taken("dinggou.dat.new", "a special file"),
       .catalogue = expected::catalogue_file(),
       .after = [](auto& d) { EXPECT_EQ(d.read("dinggou.dat.new"), "(no regular file)"); }},
      {.what = "a write of the order line interrupted, then tried again",
       .strace = {"-P", "{dir}/dinggou.dat.new", "-e", "trace=write", "-e",
                  "inject=write:error=EINTR:when=1"},
       .script = order_pen,
       .output =
           menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5),
       .catalogue = expected::catalogue_file(1, 5),
       .order = expected::order_file(1, 5)},
      // Once the new file has the name, the order is booked, whatever the folder's sync says.
      {.what = "the folder's sync fails after the rename",
       .strace = {"-P", "{dir}", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"},
       .script = order_pen,
       .output =
           menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5),
       .catalogue = expected::catalogue_file(1, 5),
       .order = expected::order_file(1, 5)},
      // Some file systems cannot sync a folder at all: they keep its names by other means.
      {.what = "a folder whose sync is not supported",
       .strace = {"-P", "{dir}", "-e", "trace=fsync", "-e", "inject=fsync:error=EINVAL"},
       .script = order_pen,
       .output =
           menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5),
       .catalogue = expected::catalogue_file(1, 5),
       .order = expected::order_file(1, 5)},
      {.what = "order file a FIFO",
       .before = [](auto& d) { ASSERT_EQ(::mkfifo(d.path("dinggou.dat").c_str(), 0644), 0); },
       .posix_only = true,
       .script = order_pen,
       .output =
           menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5),
       .catalogue = expected::catalogue_file(1, 5),
       .order = expected::order_file(1, 5)},
      // Once the goods are found: a file that reads as zeros would spoil any later scan.
      {.what = "catalogue file short after an order",
       .file_size_limit_at_edit = 100,
       .lead = search_pen + "1\n",
       .at = expected::quantity_prompt(300),
       .script = "5\naddr\nxNYx" + search_again,
       .output = menu + searched_pen(0) + pen.shown + expected::success + short_9 +
                 expected::continue_question + listed + searched_again(5),
       .error = expected::not_written("shangpin.dat", too_large),
       .catalogue = expected::catalogue_file(),
       .order = expected::order_file(1, 5)},
      {.what = "catalogue file not synced after an order",
       .strace = {"-P", "{dir}/shangpin.dat.new", "-e", "trace=fsync", "-e",
                  "inject=fsync:error=EIO:when=1"},  // start-up's write is not synced
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::success + expected::write_error +
                 expected::continue_question + listed + searched_again(5),
       .error = expected::not_written("shangpin.dat", "Input/output error"),
       .catalogue = expected::catalogue_file(),
       .order = expected::order_file(1, 5)},
      {.what = "catalogue file a directory at recording",
       .at = menu,
       .edit = [](auto& d) { make_directory(d, "shangpin.dat"); },
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::success + expected::cannot_open +
                 expected::continue_question + listed + searched_again(5),
       .error = expected::not_moved("shangpin.dat", windows ? "Access denied" : "Is a directory"),
       .order = expected::order_file(1, 5)},
      // The file still reads as before the order: the next search must keep the count booked.
      {.what = "catalogue file not replaced at the rewrite",
       .strace = {"-P", "shangpin.dat.new", "-e", "trace=rename,renameat,renameat2", "-e",
                  "inject=rename,renameat,renameat2:error=EACCES:when=2"},
       .script = order_pen,
       .output = menu + searched_pen(0) + pen.shown + expected::success + expected::cannot_open +
                 expected::continue_question + listed + searched_again(5),
       .error = expected::not_moved("shangpin.dat", "Permission denied"),
       .catalogue = expected::catalogue_file(),
       .order = expected::order_file(1, 5)},
      {.what = "catalogue file removed",
       .at = menu,
       .edit = [](auto& d) { std::remove(d.path("shangpin.dat").c_str()); },
       .script = order_pen,
       .output =
           menu + searched_pen(0) + pen.shown + expected::recorded + listed + searched_again(5),
       .catalogue = expected::catalogue_file(1, 5),
       .order = expected::order_file(1, 5)},
      {.what = "catalogue file cut short",
       .at = menu,
       .edit = [&](auto& d) { d.write("shangpin.dat", pen_7.substr(0, 9 * 88 + 40)); },
       .script = search_pen + pen_after_7.typed + "NYx" + search_again,
       .output = ordered_after_7,
       .catalogue = expected::catalogue_file(1, 12),
       .order = expected::order_file(1, 5)},
      {.what = "catalogue file grown",
       .at = menu,
       .edit = [&](auto& d) { d.write("shangpin.dat", pen_7 + "and more than ten records"); },
       .script = search_pen + pen_after_7.typed + "NYx" + search_again,
       .output = ordered_after_7,
       .catalogue = expected::catalogue_file(1, 12),
       .order = expected::order_file(1, 5)},
      {.what = "a name without its terminator",
       .at = menu,
       .edit = [&](auto& d) { d.write("shangpin.dat", pen_unterminated); },
       .script = "3aa\nx1\n5\naddr\nxNYx3aa\n" + esc + "0",
       .output = menu + expected::model_prompt + expected::model_echo("aa") + row_unterminated +
                 expected::model_count(1) + expected::proceed + "\n" + expected::number_prompt +
                 row_unterminated + expected::quantity_prompt(300) + expected::address_prompt +
                 expected::address_echo("addr") + "\n" + expected::recorded +
                 expected::list_header + "   1 " + unterminated + " aa            2000.00 " +
                 gbk<"上海"> + "      5\n" + expected::confirm_question + expected::closing + menu +
                 expected::model_prompt + expected::model_echo("aa") + row_unterminated_5 +
                 expected::model_count(1) + expected::proceed + "\n" + menu + expected::farewell,
       .catalogue = with_pen([&](expected::Goods& g) {
         g.name = unterminated;
         g.ordered = 5;
       }),
       .order = order_unterminated},
      {.what = "a negative count of units ordered",
       .at = menu,
       .edit = [](auto& d) { d.write("shangpin.dat", expected::catalogue_file(1, -5)); },
       .script = search_pen + expected::entered(0, -5, 5).typed + "NYx" + search_again,
       .output = menu + searched_pen(-5) + expected::entered(0, -5, 5).shown + expected::recorded +
                 listed + searched_again(0),
       .catalogue = expected::catalogue_file(1, 0),
       .order = expected::order_file(1, 5)},
      // 2147483648 units are left: held to the int32 range, never wrapped round.
      {.what = "counts at the int32 limits",
       .at = menu,
       .edit = [&](auto& d) { d.write("shangpin.dat", int32_max_pen); },
       .script = "1x1\n2147483647\naddr\nxNYx",
       .output = menu + expected::browse() + "\n" + expected::number_prompt +
                 int32_max_row("  -1") + expected::quantity_prompt(2147483647) +
                 expected::address_prompt + expected::address_echo("addr") + "\n" +
                 expected::recorded + expected::list_header + "   1 " + gbk<"钢笔"> +
                 "       aa            2000.00 " + gbk<"上海"> + "  2147483647\n" +
                 expected::confirm_question + expected::closing,
       .catalogue =
           with_pen([](expected::Goods& g) { g.stock = 2147483647, g.ordered = 2147483646; }),
       .order = expected::order_file(1, 2147483647)},
      {.what = "more units ordered than in stock",
       .at = menu,
       .edit = [](auto& d) { d.write("shangpin.dat", expected::catalogue_file(3, 150)); },
       .script = "1x3\nx0",
       .output = menu + expected::browse() + "\n" + expected::number_prompt +
                 expected::row_with_ordered(2, 150) + expected::sold_out + menu +
                 expected::farewell,
       .catalogue = expected::catalogue_file(3, 150)},
  };
  std::string rows_not_run;
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    if (fault.posix_only && harness::windows_program()) {
      rows_not_run += std::string("\n  ") + fault.what + ": no such thing on Windows";
      continue;
    }
    WorkDir dir;
    harness::Process process;
    if (!fault.strace.empty()) {
      std::vector<std::string> arguments = fault.strace;
      for (std::string& argument : arguments) {
        if (argument.starts_with("{dir}")) argument.replace(0, 5, dir.path());
      }
      if (const char* why = harness::no_strace()) {
        rows_not_run += std::string("\n  ") + fault.what + ": " + why;
        continue;
      }
      process.wrapper = harness::under_strace(arguments);
    }
    if (fault.before) fault.before(dir);
    process.file_size_limit = fault.file_size_limit;
    process.file_size_limited_later = fault.file_size_limit_at_edit >= 0;
    harness::PipeRun run(dir, process, {.error_captured = true});
    run.send(fault.lead);
    if (!fault.at.empty()) {
      ASSERT_TRUE(run.wait_for(fault.at));
      if (fault.edit) fault.edit(dir);
      if (fault.file_size_limit_at_edit >= 0) run.limit_file_size(fault.file_size_limit_at_edit);
    }
    run.send(fault.script);
    const harness::Outcome end = run.finish();
    EXPECT_SAME_BYTES(end.output, fault.output);
    EXPECT_SAME_BYTES(end.error, fault.error);
    EXPECT_EQ(end.exit_code, fault.exit_code);
    if (fault.catalogue) {
      EXPECT_SAME_BYTES(dir.read("shangpin.dat"), *fault.catalogue);
    } else {
      EXPECT_FALSE(is_regular_file(dir, "shangpin.dat"));
    }
    if (fault.order) {
      EXPECT_SAME_BYTES(dir.read("dinggou.dat"), *fault.order);
    } else {
      EXPECT_FALSE(is_regular_file(dir, "dinggou.dat"));
    }
    if (fault.after) fault.after(dir);
  }
  if (!rows_not_run.empty()) GTEST_SKIP() << "the other rows passed; not run:" << rows_not_run;
}

// The system's reason in the user's language: the C library's Chinese, or Windows' (wine's),
// inside the brackets without the system's full stop, English or Chinese.
TEST(FileFaults, TheSystemsReasonInTheUsersLanguage) {
  const bool windows = harness::windows_program();
  const std::string around = gbk<"dinggou：无法用 shangpin.dat.new 替换 shangpin.dat（">;
  struct Case {
    const char* locale;
    std::string error;
  };
  const Case cases[] = {
      {"C", expected::not_moved("shangpin.dat", windows ? "Access denied" : "Is a directory")},
      {"zh_CN.GBK",
       around +
           (windows ? gbk<"访问被拒绝">
                    : harness::chinese_reason(EISDIR, "zh_CN.GBK", gbk<"是一个目录">)) +
           gbk<"）\n">},
      // Where the locale is only named, the program's own words.
      {"zh_XX.GBK", around + (windows ? gbk<"访问被拒绝"> : gbk<"是一个目录">)+gbk<"）\n">},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    WorkDir dir;
    make_directory(dir, "shangpin.dat");
    harness::Process process{.locale = {std::string("LANG=") + c.locale}};
    const harness::Outcome run = harness::run_script(dir, "0", process, {.error_captured = true});
    EXPECT_EQ(run.output, "cannot open file\n");
    EXPECT_SAME_BYTES(run.error, c.error);
    EXPECT_EQ(run.exit_code, 1);
  }
}

// A read of the catalogue that fails at a search's record k, for every k and the reasons a
// disk or a network folder gives: that slot keeps what memory holds, every other slot has its
// own record, standard error says why, and an order after it is booked from what the file holds.
TEST(FileFaults, ARecordThatCannotBeReadStaysInItsSlot) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  int in_file[10];
  for (int slot = 0; slot < 10; ++slot) in_file[slot] = slot + 1;
  struct Case {
    int read;  // the failing read of the catalogue, 1 for the first
    const char* error;
    const char* words;
  };
  std::vector<Case> cases;
  for (int read = 1; read <= 10; ++read) cases.push_back({read, "EIO", "Input/output error"});
  cases.push_back({7, "ENOSPC", "No space left on device"});
  cases.push_back({3, "EACCES", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.error) + " at the read of record " + std::to_string(c.read - 1));
    WorkDir dir;
    harness::Process process;
    process.wrapper = harness::under_strace(
        {"-P", dir.path("shangpin.dat"), "-e", "trace=pread64", "-e",
         "inject=pread64:error=" + std::string(c.error) + ":when=" + std::to_string(c.read)});
    harness::PipeRun run(dir, process, {.error_captured = true});
    ASSERT_TRUE(run.wait_for(menu));
    dir.write("shangpin.dat", expected::catalogue_file(in_file));
    // A search by name, back to the menu, and browse, which shows memory as the search left it.
    run.send(gbk<"2钢笔\n"> + esc + "1x10\n1\naddr\nxNYx");
    int shown[10];
    for (int slot = 0; slot < 10; ++slot) shown[slot] = slot == c.read - 1 ? 0 : slot + 1;
    const std::string browse = expected::browse_with_ordered(shown);
    const expected::Line bag = expected::entered(9, 10, 1);
    const harness::Outcome end = run.finish();
    EXPECT_SAME_BYTES(end.output, menu + expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                                      expected::row_with_ordered(0, shown[0]) +
                                      expected::name_count(1) + expected::proceed + "\n" + menu +
                                      browse + "\n" + bag.shown + expected::recorded +
                                      expected::list_header +
                                      gbk<"  10 书包       jj            1000.00 长沙      1\n"> +
                                      expected::confirm_question + expected::closing);
    EXPECT_SAME_BYTES(end.error,
                      std::string("dinggou: shangpin.dat could not be read (") + c.words +
                          ");\n  the goods it could not read are shown as this dinggou holds "
                          "them\n");
    int booked[10];
    for (int slot = 0; slot < 10; ++slot) booked[slot] = slot + 1;
    booked[9] = 11;
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(booked));
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(10, 1));
  }
}

// Something put at a new file's name while the program waits (a file, an empty folder, one
// with files in it), or left there before it starts (a folder, which start-up does not remove):
// it is never written through nor removed, and standard error names it as what stands in the
// way, never as a folder that takes no file.
TEST(FileFaults, SomethingAtANewFilesNameIsNamed) {
  const std::string order_refused = menu + expected::name_prompt +
                                    expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                                    expected::name_count(1) + expected::proceed + "\n" +
                                    expected::entered(0, 0, 5).shown + expected::cannot_open;

  struct Case {
    const char* what;
    const char* name;
    bool before_start;
    std::function<void(const WorkDir&)> put;
    std::string output, error;
  };
  const auto folder = [](const char* name, bool empty) {
    return [=](const WorkDir& d) {
      ASSERT_EQ(::mkdir(d.path(name).c_str(), 0755), 0);
      if (!empty) d.write(std::string(name) + "/kept", "kept");
    };
  };
  const Case cases[] = {
      {"a file at the order file's new name", "dinggou.dat.new", false,
       [](const WorkDir& d) { d.write("dinggou.dat.new", "theirs"); }, order_refused,
       expected::taken("dinggou.dat.new", "a file")},
      {"an empty folder there", "dinggou.dat.new", false, folder("dinggou.dat.new", true),
       order_refused, expected::taken("dinggou.dat.new", "a folder")},
      {"a folder with a file in it there", "dinggou.dat.new", false,
       folder("dinggou.dat.new", false), order_refused,
       expected::taken("dinggou.dat.new", "a folder")},
      {"a folder at the catalogue's new name at start-up", "shangpin.dat.new", true,
       folder("shangpin.dat.new", false), "cannot open file\n",
       expected::taken("shangpin.dat.new", "a folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    if (c.before_start) c.put(dir);
    harness::PipeRun run(dir, {}, {.error_captured = true});
    if (!c.before_start) {
      ASSERT_TRUE(run.wait_for(menu));
      c.put(dir);
      run.send(gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed + "NYx0");
    }
    const harness::Outcome end = run.finish();
    EXPECT_SAME_BYTES(end.output.substr(0, c.output.size()), c.output);
    EXPECT_SAME_BYTES(end.error, c.error);
    EXPECT_TRUE(dir.exists(c.name));
    EXPECT_FALSE(is_regular_file(dir, "dinggou.dat"));
  }
}

}  // namespace
