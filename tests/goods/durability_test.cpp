// The data files as a script or a shop's shared folder sees them: killed at any step of a
// recording, each file holds its old bytes or its new ones; links and FIFOs at the names are
// replaced, never written through or waited on; one copy of the program to a folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/reasons.h"

namespace {

using encoding::gbk;
using harness::Tmpfs;
using harness::WorkDir;

const std::string order_pen = gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed + "NYx0";

// Every name in the folder and its bytes.
std::string snapshot(const WorkDir& dir) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    all += name + "=" + (entry.is_regular_file() ? dir.read(name) : "(not a file)") + ";";
  }
  return all;
}

// Killed at each of its file and output calls in turn, from start-up to the end of an order,
// the program leaves each name with the bytes it had or the bytes it was given, and no
// ".new" file that the next start does not remove.
TEST(Durability, KilledAtEveryStepEachFileIsOldOrNew) {
  const std::string old_catalogue = expected::catalogue_file(3, 7);
  const std::string old_order = expected::order_file(2, 9);
  const std::set<std::string> catalogues = {old_catalogue, expected::catalogue_file(),
                                            expected::catalogue_file(1, 5)};
  const std::set<std::string> orders = {old_order, expected::order_file(1, 5)};
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  int steps = 0;
  // strace counts each call on its own: walk each one through all its invocations.
  for (const char* call : {"openat", "write", "fsync", "close", "rename", "unlink"}) {
    for (int step = 1;; ++step) {
      const std::string when =
          std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(step);
      harness::Process traced;
      traced.wrapper = harness::under_strace({"-e", std::string("trace=") + call, "-e", when});
      WorkDir dir;
      dir.write("shangpin.dat", old_catalogue);
      dir.write("dinggou.dat", old_order);
      const harness::Outcome end = harness::run_script(dir, order_pen, traced);
      EXPECT_EQ(catalogues.count(dir.read("shangpin.dat")), 1u) << call << " " << step;
      EXPECT_EQ(orders.count(dir.read("dinggou.dat")), 1u) << call << " " << step;
      if (end.signal != SIGKILL) break;  // the whole session went by
      ++steps;
      // What the next start finds: a leftover is removed, the files are as they were left.
      harness::run_script(dir, "0");
      EXPECT_FALSE(dir.exists("shangpin.dat.new") || dir.exists("dinggou.dat.new")) << step;
    }
  }
  EXPECT_GT(steps, 40) << "the session made fewer calls than it must";
  std::printf("killed at each of %d steps\n", steps);
}

// The faults that no step can hold, as the system raises them again at once.
bool fault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

// Every signal whose default action ends a process, sent while an order is recorded (once the
// order line has taken its name), acts once both files are written: never an order line
// recorded and its count not booked. A fault the system sends (as strace's injection does) acts
// at once, but the files are each old or new and the lock file goes all the same.
TEST(Durability, EveryEndingSignalWhileRecordingWaitsForBothFiles) {
  for (const int signal : harness::ending_signals()) {
    SCOPED_TRACE(harness::signal_name(signal));
    if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
    harness::Process traced;
    traced.wrapper =
        harness::under_strace({"-P", "dinggou.dat.new", "-e", "trace=rename", "-e",
                               "inject=rename:signal=" + std::to_string(signal) + ":when=1"});
    WorkDir dir;
    const harness::Outcome end = harness::run_script(dir, order_pen, traced);
    // strace, which the program runs under, passes on how it ended as an exit status.
    EXPECT_TRUE(end.signal == signal || end.exit_code == 128 + signal)
        << end.signal << " " << end.exit_code;
    EXPECT_EQ(end.output.find(expected::list_header), std::string::npos) << "it went on";
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
    if (fault(signal)) continue;
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  }
}

// The same signals at the menu, on pipes: each ends the program, which takes its lock file
// with it; one ignored when the program starts stays ignored.
TEST(Durability, EveryEndingSignalAtTheMenuTakesTheLockFile) {
  if (harness::windows_program()) GTEST_SKIP() << "a Windows program gets no POSIX signals";
  for (const int signal : harness::ending_signals()) {
    SCOPED_TRACE(harness::signal_name(signal));
    WorkDir dir;
    harness::PipeRun run(dir);
    ASSERT_TRUE(run.wait_for(expected::menu));
    ASSERT_TRUE(dir.exists(".dinggou.lock"));
    ::kill(run.pid(), signal);
    const harness::Outcome end = run.finish();
    EXPECT_EQ(end.signal, signal);
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
  }
  // The faults aside: a sanitizer's runtime takes them over before the program starts, ignored
  // or not, to report them.
  harness::Process process;
  for (const int signal : harness::ending_signals()) {
    if (!fault(signal)) process.ignored.push_back(signal);
  }
  WorkDir dir;
  harness::PipeRun run(dir, process);
  ASSERT_TRUE(run.wait_for(expected::menu));
  for (const int signal : process.ignored) ::kill(run.pid(), signal);
  run.send("0");
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_SAME_BYTES(end.output, expected::menu + expected::farewell);
}

// The signals whose default lets a process go on (SIGCHLD, SIGURG, SIGWINCH, SIGCONT, as the
// system has them), sent at the menu: the program goes on as if none had come, its lock held.
TEST(Durability, SignalsThatEndNothingLeaveTheProgramRunning) {
  if (harness::windows_program()) GTEST_SKIP() << "a Windows program gets no POSIX signals";
  ASSERT_FALSE(harness::passing_signals().empty());
  WorkDir dir;
  harness::PipeRun run(dir);
  ASSERT_TRUE(run.wait_for(expected::menu));
  for (const int signal : harness::passing_signals()) ::kill(run.pid(), signal);
  // Browse, shown once every signal has come (each met before the program reads on).
  run.send("1");
  ASSERT_TRUE(run.wait_for(expected::browse()));
  EXPECT_TRUE(dir.exists(".dinggou.lock")) << "the claim was let go";
  run.send(expected::esc + "0");
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_SAME_BYTES(
      end.output, expected::menu + expected::browse() + "\n" + expected::menu + expected::farewell);
}

// The process that `traced` (strace) runs, once it has started it.
pid_t traced_child(pid_t traced) {
  pid_t child = -1;
  (void)harness::within_limit([&] {
    std::ifstream children("/proc/" + std::to_string(traced) + "/task/" + std::to_string(traced) +
                           "/children");
    return static_cast<bool>(children >> child);
  });
  return child;
}

// Ctrl-Z while an order is recorded waits as the ending signals do: the program stops once
// both files are written and the user has been told, and goes on from there after fg. (The
// order of events is strace's: the first rename is start-up's.)
TEST(Durability, AStopWhileRecordingWaitsForTheOutcome) {
  WorkDir dir;
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  harness::Process traced;
  traced.own_group = true;
  traced.wrapper = harness::under_strace({"-o", dir.path("calls"), "-e", "trace=rename,write", "-e",
                                          "inject=rename:signal=TSTP:when=2"});
  harness::PipeRun run(dir, traced);
  run.send(gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed);
  const std::string stop = "--- stopped by SIGTSTP ---";
  ASSERT_TRUE(
      harness::within_limit([&] { return dir.read("calls").find(stop) != std::string::npos; }));
  const std::string calls = dir.read("calls");
  const std::size_t order_line = calls.find("rename(\"dinggou.dat.new\"");
  const std::size_t catalogue = calls.find("rename(\"shangpin.dat.new\"", order_line);
  const std::size_t told = calls.find("write(1,", catalogue);
  ASSERT_NE(order_line, std::string::npos) << calls;
  EXPECT_LT(told, calls.find(stop)) << "it stopped before the outcome was written and shown";
  const pid_t program = traced_child(run.pid());
  ASSERT_GT(program, 0);
  ::kill(program, SIGCONT);
  run.send("NYx0");
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.output.find(expected::recorded), std::string::npos);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
}

// A signal held while an order is recorded acts once the user has been told what came of it:
// both files written and the success shown, whichever of the two files' syncs it came at.
TEST(Durability, AHeldSignalActsOnceTheOutcomeIsShown) {
  const std::string shown = expected::menu + expected::name_prompt +
                            expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                            expected::name_count(1) + expected::proceed + "\n" +
                            expected::entered(0, 0, 5).shown + expected::success;
  for (const char* file : {"dinggou.dat.new", "shangpin.dat.new"}) {
    SCOPED_TRACE(file);
    WorkDir dir;
    if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
    harness::Process traced;
    traced.wrapper = harness::under_strace(
        {"-P", dir.path(file), "-e", "trace=fsync", "-e", "inject=fsync:signal=TERM:when=1"});
    const harness::Outcome end = harness::run_script(dir, order_pen, traced);
    EXPECT_TRUE(end.signal == SIGTERM || end.exit_code == 128 + SIGTERM) << end.exit_code;
    EXPECT_SAME_BYTES(end.output, shown);
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  }
}

// A fault that another process sends while an order is recorded (kill, sigqueue, tgkill: SIGSEGV
// and the others a processor raises) is held as every ending signal is: both files are written
// and the outcome shown before it acts. The program is stopped at the order line's sync, the
// fault sent, and the program continued: the fault reaches it inside the step.
TEST(Durability, ASentFaultWaitsForBothFiles) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  const std::string shown = expected::menu + expected::name_prompt +
                            expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                            expected::name_count(1) + expected::proceed + "\n" +
                            expected::entered(0, 0, 5).shown + expected::success;
  enum class Sender { kill, queue, thread };
  struct Case {
    int signal;
    Sender sender;
  };
  std::vector<Case> cases;
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    for (const Sender sender : {Sender::kill, Sender::queue, Sender::thread}) {
      cases.push_back({signal, sender});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(harness::signal_name(c.signal) + (c.sender == Sender::kill    ? " by kill"
                                                   : c.sender == Sender::queue ? " by sigqueue"
                                                                               : " by tgkill"));
    WorkDir dir;
    harness::Process traced;
    traced.wrapper =
        harness::under_strace({"-o", dir.path("calls"), "-P", dir.path("dinggou.dat.new"), "-e",
                               "trace=fsync", "-e", "inject=fsync:signal=STOP:when=1"});
    harness::PipeRun run(dir, traced);
    run.send(order_pen);
    ASSERT_TRUE(harness::within_limit(
        [&] { return dir.read("calls").find("--- stopped by SIGSTOP ---") != std::string::npos; }));
    const pid_t program = traced_child(run.pid());
    ASSERT_GT(program, 0);
    switch (c.sender) {
      case Sender::kill: ASSERT_EQ(::kill(program, c.signal), 0); break;
      case Sender::queue: ASSERT_EQ(::sigqueue(program, c.signal, sigval{7}), 0); break;
      case Sender::thread: ASSERT_EQ(::syscall(SYS_tgkill, program, program, c.signal), 0); break;
    }
    ::kill(program, SIGCONT);
    const harness::Outcome end = run.finish();
    EXPECT_TRUE(end.signal == c.signal || end.exit_code == 128 + c.signal) << end.exit_code;
    EXPECT_SAME_BYTES(end.output, shown);
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
  }
}

// A replaced file keeps the permission bits its owner gave it (the order file holds the latest
// order), exactly, whatever the umask, and from the open that makes its new file: no one who may
// not read the old file ever has the new one open. A file made new gets what the umask leaves.
TEST(Durability, ReplacedFilesKeepTheirPermissions) {
  if (harness::windows_program()) GTEST_SKIP() << "no permission bits on Windows";
  const auto mode = [](const WorkDir& dir, const char* name) {
    struct stat status = {};
    return ::stat(dir.path(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  };
  for (const int umask : {022, 077}) {
    SCOPED_TRACE(umask);
    WorkDir dir;
    dir.write("dinggou.dat", expected::order_file(2, 9));
    ASSERT_EQ(::chmod(dir.path("dinggou.dat").c_str(), 0600), 0);
    dir.write("shangpin.dat", expected::catalogue_file());
    ASSERT_EQ(::chmod(dir.path("shangpin.dat").c_str(), 0644), 0);
    if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
    harness::Process traced;
    traced.umask = umask;
    traced.wrapper = harness::under_strace({"-o", dir.path("calls"), "-P", "dinggou.dat.new", "-e",
                                            "trace=openat,open,creat,fchmod,chmod,fchmodat"});
    EXPECT_EQ(harness::run_script(dir, order_pen, traced).exit_code, 0);
    EXPECT_EQ(mode(dir, "dinggou.dat"), 0600u);
    EXPECT_EQ(mode(dir, "shangpin.dat"), 0644u);
    const std::string calls = dir.read("calls");
    EXPECT_NE(calls.find("O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0600)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("chmod"), std::string::npos) << calls;
  }
  WorkDir fresh;
  EXPECT_EQ(harness::run_script(fresh, order_pen).exit_code, 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode(fresh, "dinggou.dat"), 0666u & ~mask);
}

// Every start writes the same built-in catalogue: it is replaced whole, without a flush to the
// disk, so that a start costs what a start must.
TEST(Durability, NoFlushToTheDiskAtStartUp) {
  WorkDir dir;
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  harness::Process traced;
  traced.wrapper = harness::under_strace(
      {"-o", dir.path("calls"), "-e", "trace=fsync,fdatasync,sync,syncfs,sync_file_range"});
  EXPECT_SAME_BYTES(harness::run_script(dir, "0", traced).output,
                    expected::menu + expected::farewell);
  const std::string calls = dir.read("calls");
  EXPECT_EQ(calls.find("sync"), std::string::npos) << calls;
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
}

// A leftover at a new file's name, or at the lock file's, that is a link goes as a link: what
// it leads to stays, and orders are recorded after it. On a disk and on a tmpfs (the system's
// temporary folder on many machines), where wine names a file moved onto a name otherwise.
TEST(Durability, ALeftoverThatIsALinkGoesAsALink) {
  WorkDir outer;
  for (const bool on_tmpfs : {false, true}) {
    SCOPED_TRACE(on_tmpfs ? "on a tmpfs" : "on the disk");
    const Tmpfs tmpfs(on_tmpfs ? outer.path("tmpfs") : "", "size=1m");
    if (on_tmpfs && !tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not() << "; the disk passed";
    const std::string parent = on_tmpfs ? outer.path("tmpfs") : outer.path();
    WorkDir dir(parent), elsewhere(parent);
    elsewhere.write("target", "not the program's");
    for (const char* name : {"dinggou.dat.new", "shangpin.dat.new", ".dinggou.lock"}) {
      ASSERT_EQ(::symlink(elsewhere.path("target").c_str(), dir.path(name).c_str()), 0);
    }
    const harness::Outcome end =
        harness::run_script(dir, order_pen, {}, harness::Pipes{.error_captured = true});
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_NE(end.output.find(expected::recorded), std::string::npos) << "not booked";
    EXPECT_EQ(end.error, "");
    EXPECT_EQ(elsewhere.read("target"), "not the program's");
    for (const char* name : {"dinggou.dat.new", "shangpin.dat.new", ".dinggou.lock"}) {
      EXPECT_FALSE(dir.exists(name)) << name;
    }
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  }
}

// A link at a name is replaced by the program's own file, its target untouched, a dangling
// one not created; a FIFO at a name is replaced at a write and passed over by a scan.
TEST(Durability, LinksAndFifosAtTheNames) {
  for (const char* name : {"shangpin.dat", "dinggou.dat"}) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(name) + (dangling ? ", dangling link" : ", link"));
      WorkDir dir, elsewhere;
      const std::string target = elsewhere.path("target");
      if (!dangling) elsewhere.write("target", "not the program's");
      ASSERT_EQ(::symlink(target.c_str(), dir.path(name).c_str()), 0);
      const harness::Outcome end = harness::run_script(dir, order_pen);
      EXPECT_EQ(end.exit_code, 0);
      EXPECT_EQ(elsewhere.exists("target"), !dangling);
      if (!dangling) {
        EXPECT_EQ(elsewhere.read("target"), "not the program's");
      }
      struct stat status = {};
      ASSERT_EQ(::lstat(dir.path(name).c_str(), &status), 0);
      EXPECT_TRUE(S_ISREG(status.st_mode));
      EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
      EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
    }
  }
  // A FIFO put at the catalogue's name while the program waits: the search reads memory.
  if (harness::windows_program()) GTEST_SKIP() << "Windows has no FIFOs; the links passed";
  WorkDir dir;
  const harness::Outcome end = harness::run_edited(
      dir, expected::menu,
      [&] {
        std::filesystem::remove(dir.path("shangpin.dat"));
        ASSERT_EQ(::mkfifo(dir.path("shangpin.dat").c_str(), 0644), 0);
      },
      gbk<"2钢笔\n\x1b"
          "0">);
  EXPECT_SAME_BYTES(end.output, expected::menu + expected::name_prompt +
                                    expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                                    expected::name_count(1) + expected::proceed + "\n" +
                                    expected::menu + expected::farewell);
}

// A second copy started in a folder where one runs ends at once, says why, and touches
// nothing; once the first has ended, however it ended, the folder is free again.
TEST(Durability, OneCopyToAFolder) {
  WorkDir dir;
  dir.write("shangpin.dat.new", "left by a crash");
  dir.write("other.new", "not the program's");
  harness::PipeRun first(dir);
  ASSERT_TRUE(first.wait_for(expected::menu));
  EXPECT_FALSE(dir.exists("shangpin.dat.new")) << "a leftover stays";
  EXPECT_TRUE(dir.exists("other.new"));
  const std::string before = snapshot(dir);
  const harness::Outcome second = harness::run_script(dir, "0", {}, {.error_captured = true});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.output, "");
  EXPECT_SAME_BYTES(second.error,
                    expected::another_copy_named(expected::copy_in(dir.read(".dinggou.lock"))));
  EXPECT_SAME_BYTES(snapshot(dir), before);
  ::kill(first.pid(), SIGKILL);
  first.finish();
  const harness::Outcome third = harness::run_script(dir, "0");
  EXPECT_SAME_BYTES(third.output, expected::menu + expected::farewell);
  EXPECT_EQ(third.exit_code, 0);
}

// Fills the disk `dir` is on, a tmpfs of two pages.
void fill_disk(const WorkDir& dir) {
  std::ofstream filler(dir.path("filler"), std::ios::binary);
  const std::string page(4096, 'f');
  for (int i = 0; i < 4 && filler.write(page.data(), page.size()); ++i) {
  }
}

// What standard error says of a data file that a full disk would not take: in English, and in
// Chinese in the C library's words (the program's own where the locale is not installed), as
// UTF-8.
std::string full_disk_said(const char* locale, const std::string& name) {
  if (std::string(locale) == "C") return expected::not_written(name, "No space left on device");
  return harness::utf8_of(gbk<"dinggou：无法写入 "> + name + gbk<"（"> +
                          harness::chinese_reason(ENOSPC, locale, gbk<"设备上没有空间">) +
                          gbk<"）\n">);
}
// Runs `check` in English and in Chinese, each time in a folder on a tmpfs of two pages of its
// own; skips where no tmpfs can be mounted.
void in_each_language_on_a_small_disk(
    const std::function<void(const char* locale, const WorkDir& dir, const harness::Process&)>&
        check) {
  for (const char* locale : {"C", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(locale);
    WorkDir outer;
    const Tmpfs disk(outer.path("disk"), "size=8k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const WorkDir dir(outer.path("disk"));
    check(locale, dir, harness::Process{.locale = {std::string("LANG=") + locale}});
  }
}

// A real full disk at start-up: the catalogue's records cannot be written. The dialogue goes
// on as its texts have it, no catalogue file is left, and the run is a failure: the system's
// reason on standard error, exit status 1.
TEST(Durability, AFullDiskAtStartUp) {
  if (harness::windows_program()) GTEST_SKIP() << "wine keeps files of its own elsewhere";
  in_each_language_on_a_small_disk([](const char* locale, const WorkDir& dir,
                                      const harness::Process& process) {
    fill_disk(dir);
    const harness::Outcome end = harness::run_script(dir, "0", process, {.error_captured = true});
    EXPECT_SAME_BYTES(end.output, expected::for_records("file write error\n", 10) + expected::menu +
                                      expected::farewell);
    EXPECT_SAME_BYTES(end.error, full_disk_said(locale, "shangpin.dat"));
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_FALSE(dir.exists("shangpin.dat"));
    EXPECT_FALSE(dir.exists("shangpin.dat.new"));
  });
}

// A real full disk, filled while the program waits. The order line does not fit: nothing is
// booked, no success is shown, the older files stay, nothing is left, and standard error says
// why.
TEST(Durability, AFullDiskAtRecording) {
  if (harness::windows_program()) GTEST_SKIP() << "wine keeps files of its own elsewhere";
  in_each_language_on_a_small_disk(
      [](const char* locale, const WorkDir& dir, const harness::Process& process) {
        harness::PipeRun run(dir, process, {.error_captured = true});
        ASSERT_TRUE(run.wait_for(expected::menu));
        fill_disk(dir);
        const expected::Line pen = expected::entered(0, 0, 5);
        run.send(gbk<"2钢笔\nx"> + pen.typed + "NYx0");
        const harness::Outcome end = run.finish();
        EXPECT_SAME_BYTES(
            end.output, expected::menu + expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                            expected::rows[0] + expected::name_count(1) + expected::proceed + "\n" +
                            pen.shown + expected::write_error + expected::continue_question +
                            expected::list_header + expected::confirm_question + expected::closing +
                            expected::menu + expected::farewell);
        EXPECT_SAME_BYTES(end.error, full_disk_said(locale, "dinggou.dat"));
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
        EXPECT_FALSE(dir.exists("dinggou.dat"));
        EXPECT_FALSE(dir.exists("dinggou.dat.new"));
      });
}

}  // namespace
