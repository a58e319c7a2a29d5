// The Windows program in a console: the one wine gives it inside a real terminal, here tmux,
// whose screen the test reads; and wine's own console window under Xvfb, driven by xdotool,
// read from the files and the processes the program leaves. Runs when the tests run the Windows
// program (DINGGOU_TEST_PROGRAM set to dinggou.exe) and the tools are there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/tmux.h"

namespace {

using harness::output_of;
using harness::quoted;
using harness::Tmux;
using harness::utf8_of;
using harness::WorkDir;

// The Windows form of a path on the machine's root, which wine calls drive Z:.
std::string windows_path(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return "Z:" + path;
}

class WineConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!harness::windows_program()) {
      GTEST_SKIP() << "a test of the Windows program: set DINGGOU_TEST_PROGRAM to dinggou.exe";
    }
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux here (Debian: tmux)";
  }

  // The program in wine's console, between two reports of the console's code page.
  std::string console_command(const WorkDir& dir) const {
    const char* prefix = std::getenv("WINEPREFIX");
    return "cd " + quoted(dir.path()) + " && env LANG=C.UTF-8 WINEDEBUG=-all " +
           (prefix != nullptr ? "WINEPREFIX=" + quoted(prefix) + " " : std::string()) +
           "wine cmd /c " + quoted("chcp & " + windows_path(harness::program()) + " & chcp");
  }
};

// ESC alone at a key read acts as it is pressed: the menu comes back with no other key pressed.
TEST_F(WineConsole, EscapeAtAKeyReadActsAtOnce) {
  WorkDir dir;
  Tmux console(console_command(dir));
  const std::string menu_prompt = utf8_of(encoding::gbk<" 请选择 0~3:">);
  ASSERT_TRUE(console.wait_for(menu_prompt));
  console.press("1");
  ASSERT_TRUE(console.wait_for(utf8_of(expected::proceed)));
  console.press("Escape");
  EXPECT_TRUE(console.wait_for(menu_prompt)) << console.screen();
  console.press("0");
  EXPECT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 谢谢使用，再见！">)));
}

// The menu shows in code page 936, keys are read without Enter, typed Chinese is found, an
// order is recorded, and the console's code page is the user's again after the program.
TEST_F(WineConsole, TypicalRunInCodePage936) {
  WorkDir dir;
  Tmux console(console_command(dir));
  ASSERT_TRUE(console.wait_for("Active code page: "));
  const std::string before = console.screen();
  const std::size_t page_at = before.find("Active code page: ");
  const std::string page = before.substr(page_at, before.find('\n', page_at) - page_at);
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<"欢迎使用商品订购系统">)));
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 请选择 0~3:">)));
  console.press("2");  // no Enter
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 请输入你要查找的名称 :">)));
  console.text("钢笔");
  console.press("Enter");
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 您所查找的 钢笔">)));
  ASSERT_TRUE(console.wait_for(
      utf8_of(encoding::gbk<"   1 钢笔       aa             2000.00 上海    300    0">)));
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 共有 1条记录 !">)));
  const std::pair<const char*, std::string> steps[] = {
      {"x", utf8_of(encoding::gbk<" 请输入您想订购商品的编号 :">)},
      {"1 Enter", utf8_of(encoding::gbk<" 还剩 300件，请输入您的订购数量 :">)},
      {"5 Enter", utf8_of(encoding::gbk<" 请输入您的邮寄地址 :">)},
      {"addr Enter", utf8_of(encoding::gbk<" 确认请按任意键，重输请按 ESC">)},
      {"x", utf8_of(encoding::gbk<" 继续订购吗 ?(Y/N)">)},
      {"N", utf8_of(encoding::gbk<" 确认订购 ?(Y/N)">)},
      {"Y", utf8_of(encoding::gbk<" 您已完成订购，您所订购商品会尽快寄给您，谢谢惠顾 !">)},
      {"x", utf8_of(encoding::gbk<" 请选择 0~3:">)},
      {"0", utf8_of(encoding::gbk<" 谢谢使用，再见！">)},
  };
  for (const auto& [keys, shown] : steps) {
    console.press(keys);
    ASSERT_TRUE(console.wait_for(shown)) << keys << "\n" << console.screen();
  }
  EXPECT_TRUE(console.wait_for(page)) << "the code page after the program: " << console.screen();
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
}

// A key that sends no character (Left) is a key press all the same: at the proceed prompt it
// orders, as any key but ESC does.
TEST_F(WineConsole, AKeyWithoutACharacter) {
  WorkDir dir;
  Tmux console(console_command(dir));
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 请选择 0~3:">)));
  console.press("1");
  ASSERT_TRUE(console.wait_for(utf8_of(encoding::gbk<"共有 10条记录 !">)));
  console.press("Left");
  EXPECT_TRUE(console.wait_for(utf8_of(encoding::gbk<" 请输入您想订购商品的编号 :">)))
      << console.screen();
}

// ---- the claim of a folder, however the folder is spelled

class WineClaim : public testing::Test {
 protected:
  void SetUp() override {
    if (!harness::windows_program()) {
      GTEST_SKIP() << "a test of the Windows program: set DINGGOU_TEST_PROGRAM to dinggou.exe";
    }
  }
};

// The exit status of the program started in `folder`, another of the folder's names.
int status_in(const std::string& folder) {
  const std::string command = "cd / && " + harness::with_programs_environment() + "wine cmd /c " +
                              quoted("cd /d " + folder + " & " + windows_path(harness::program())) +
                              " </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A second copy is refused in the same folder reached by its short name or by a second drive
// letter (as subst or a mapped drive gives it): the claim is the folder's own file.
TEST_F(WineClaim, TheSameFolderByAnotherNameIsRefused) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "no WINEPREFIX: no drive letter of the test's own";
  // The folder in one of the test's own, so that the listing holds it alone, whatever else
  // the system's temporary folder holds.
  WorkDir parent;
  WorkDir dir(parent.path());
  // The short name, as wine's cmd lists it: "DING~ABC" for "dinggou-test-...". The folders are
  // reached through cmd too: where it lists nothing, the test says so.
  const std::filesystem::path path(dir.path());
  const std::string listing =
      output_of("cd / && " + harness::with_programs_environment() + "wine cmd /c " +
                quoted("dir /x " + windows_path(parent.path())) + " </dev/null 2>&1");
  const std::size_t at = listing.find(path.filename().string());
  if (at == std::string::npos) GTEST_SKIP() << "wine's cmd lists no folder here: " << listing;
  harness::PipeRun first(dir);
  ASSERT_TRUE(first.wait_for(expected::menu));
  const std::size_t end = listing.find_last_not_of(' ', at - 1);
  const std::size_t begin = listing.find_last_of(' ', end);
  const std::string short_name = listing.substr(begin + 1, end - begin);
  const std::filesystem::path drive = std::filesystem::path(prefix) / "dosdevices" / "y:";
  std::filesystem::remove(drive);
  std::filesystem::create_directory_symlink(dir.path(), drive);
  for (const std::string& folder :
       {windows_path(path.parent_path()) + "\\" + short_name, std::string("Y:\\")}) {
    EXPECT_EQ(status_in(folder), 1) << folder;
  }
  std::filesystem::remove(drive);
  first.send("0");
  EXPECT_SAME_BYTES(first.finish().output, expected::menu + expected::farewell);
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
}

// The refusal of a copy while another holds the folder: named as the lock file's line names it.
std::string refused_in(const WorkDir& dir) {
  return expected::another_copy_named(expected::copy_in(dir.read(".dinggou.lock")));
}

// A copy started as `second` in `dir`, where `first` runs at its menu, is refused and touches
// nothing; the first then leaves, and its lock file goes with it.
void expect_second_refused(const WorkDir& dir, harness::PipeRun& first,
                           const harness::Process& second) {
  const std::string refused = refused_in(dir);
  const harness::Outcome other = harness::run_script(dir, "0", second, {.error_captured = true});
  EXPECT_EQ(other.exit_code, 1);
  EXPECT_EQ(other.output, "");
  EXPECT_SAME_BYTES(other.error, refused);
  first.send("0");
  EXPECT_SAME_BYTES(first.finish().output, expected::menu + expected::farewell);
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
}

// The program built for this system and the Windows program meet each other's claim in one
// folder, whichever starts first: wine makes the Windows program's lock a POSIX record lock,
// which the other's open file description lock meets.
TEST_F(WineClaim, TheProgramForLinuxAndTheWindowsProgramRefuseEachOther) {
  harness::Process here, windows;
  here.built_here = true;
  for (const bool linux_first : {true, false}) {
    SCOPED_TRACE(linux_first ? "the program for Linux first" : "the Windows program first");
    WorkDir dir;
    harness::PipeRun first(dir, linux_first ? here : windows);
    ASSERT_TRUE(first.wait_for(expected::menu));
    expect_second_refused(dir, first, linux_first ? windows : here);
  }
}

// Two copies of the Windows program under two wine servers (another TMPDIR finds another):
// the second is refused and leaves the first's lock file where it is.
TEST_F(WineClaim, TwoWineServersOneFolder) {
  WorkDir dir, other_tmp;
  // Where wine cannot start even its own cmd under a second server (wine 10 aborts there with
  // "free(): invalid pointer", whatever it runs), the fault is wine's, not the program's.
  const std::string probe =
      output_of("cd / && TMPDIR=" + quoted(other_tmp.path()) + " " +
                harness::with_programs_environment() + "TMPDIR=" + quoted(other_tmp.path()) +
                " wine cmd /c echo wine-runs </dev/null 2>&1; TMPDIR=" + quoted(other_tmp.path()) +
                " wineserver -k 2>/dev/null");
  if (probe.find("wine-runs") == std::string::npos) {
    GTEST_SKIP() << "wine itself fails under a second server here, running its own cmd: " << probe;
  }
  harness::PipeRun first(dir);
  ASSERT_TRUE(first.wait_for(expected::menu));
  harness::Process elsewhere;
  elsewhere.environment = {"TMPDIR=" + other_tmp.path()};
  const std::string refused = refused_in(dir);
  for (int copy = 0; copy < 2; ++copy) {
    const harness::Outcome other =
        harness::run_script(dir, "0", elsewhere, {.error_captured = true});
    EXPECT_EQ(other.exit_code, 1);
    EXPECT_SAME_BYTES(other.error, refused);
    EXPECT_TRUE(dir.exists(".dinggou.lock"));
  }
  first.send("0");
  EXPECT_SAME_BYTES(first.finish().output, expected::menu + expected::farewell);
  (void)!std::system(("TMPDIR=" + quoted(other_tmp.path()) + " wineserver -k 2>/dev/null").c_str());
}

// A wine of the user nobody's own, in a prefix of its own made for the test: what another user
// of the machine runs the Windows program in. Its server goes at the end.
class NobodysWine {
 public:
  NobodysWine() {
    if (::geteuid() != 0) {
      why_not_ = "not root: the program cannot be run as another user";
      return;
    }
    if (::chown(home_.path().c_str(), harness::nobody, harness::nobody) != 0) {
      why_not_ = "no home of nobody's own can be made";
      return;
    }
    const std::string made = output_of(as_nobody() + "wineboot -i </dev/null 2>&1 >/dev/null; " +
                                       as_nobody() + "wine cmd /c echo wine-runs </dev/null 2>&1");
    if (made.find("wine-runs") == std::string::npos)
      why_not_ = "wine does not run as nobody: " + made;
  }
  ~NobodysWine() { (void)!std::system((as_nobody() + "wineserver -k 2>/dev/null").c_str()); }
  const std::string& why_not() const { return why_not_; }
  // The program run as nobody in this wine.
  harness::Process process() const {
    harness::Process process;
    process.user = harness::nobody;
    process.environment = {"HOME=" + home_.path(), "WINEPREFIX=" + home_.path("wine")};
    return process;
  }

 private:
  std::string as_nobody() const {
    return "cd / && setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "
           "HOME=" +
           quoted(home_.path()) + " WINEPREFIX=" + quoted(home_.path("wine")) +
           " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ";
  }
  WorkDir home_;
  std::string why_not_;
};

// A lock file another user made that this user may not open (the Windows program's own under a
// wine server whose umask was 077, before it let everyone read it): its copy may be running, so
// the Windows program refuses, as the program for Linux does, never runs beside it, and leaves
// the file as it found it.
TEST_F(WineClaim, ALockFileThatCannotBeReadIsNeverTaken) {
  const NobodysWine wine;
  if (!wine.why_not().empty()) GTEST_SKIP() << wine.why_not();
  WorkDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string line = "dinggou windows 32 134435978591180370 2027-01-05T04:44:19Z VM root\n";
  dir.write(".dinggou.lock", line);
  ASSERT_EQ(::chmod(dir.path(".dinggou.lock").c_str(), 0600), 0);
  const harness::Outcome run =
      harness::run_script(dir, "1x1\n5\naddr\nxNY", wine.process(), {.error_captured = true});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_SAME_BYTES(run.error, expected::lock_file_unreadable("another user", true));
  EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), line);
  EXPECT_FALSE(dir.exists("shangpin.dat"));
}

// Under a wine server whose umask is 077, the lock file the Windows program makes is still one
// every user may read, so that another user's copy of the program for Linux, in a folder everyone
// may write, finds the folder taken and is refused: never two copies booking in one folder.
TEST_F(WineClaim, TheLockFileIsReadableWhateverTheUmask) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: the program cannot be run as another user";
  WorkDir dir, other_tmp;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  harness::Process narrow;  // a server of its own, started by this wine with this umask
  narrow.umask = 077;
  narrow.environment = {"TMPDIR=" + other_tmp.path()};
  const std::string probe =
      output_of("cd / && umask 077 && " + harness::with_programs_environment() + "TMPDIR=" +
                quoted(other_tmp.path()) + " wine cmd /c echo wine-runs </dev/null 2>&1");
  if (probe.find("wine-runs") == std::string::npos) {
    GTEST_SKIP() << "wine itself fails under a second server here, running its own cmd: " << probe;
  }
  harness::PipeRun first(dir, narrow);
  ASSERT_TRUE(first.wait_for(expected::menu));
  struct stat status = {};
  ASSERT_EQ(::stat(dir.path(".dinggou.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0044, 0044u) << std::oct << status.st_mode;
  EXPECT_EQ(status.st_mode & 0002, 0u) << std::oct << status.st_mode;
  harness::Process other;
  other.built_here = true;
  other.user = harness::nobody;
  expect_second_refused(dir, first, other);
  (void)!std::system(("TMPDIR=" + quoted(other_tmp.path()) + " wineserver -k 2>/dev/null").c_str());
}

// The Windows program names itself in the lock file, as the program for Linux does, with its
// own process numbers; the line a copy finds decides as on Linux: one of a Windows process that
// has gone is taken over, one of the other build refused, whichever build finds it.
TEST_F(WineClaim, TheLockFilesLineBetweenTheBuilds) {
  std::string host;  // this computer's name, as the Windows program has it
  {
    WorkDir dir;
    harness::PipeRun run(dir);
    ASSERT_TRUE(run.wait_for(expected::menu));
    const std::string line = dir.read(".dinggou.lock");
    std::istringstream fields(line);
    std::string tag, build, process, started, since;
    fields >> tag >> build >> process >> started >> since >> host;
    EXPECT_EQ(tag + " " + build, "dinggou windows") << line;
    EXPECT_EQ(process.find_first_not_of("0123456789"), std::string::npos) << line;
    EXPECT_EQ(started.find_first_not_of("0123456789"), std::string::npos) << line;
    EXPECT_EQ(since.size(), 20u) << line;
    EXPECT_FALSE(host.empty()) << line;
    EXPECT_TRUE(line.ends_with("\n")) << line;
    run.send("0");
    EXPECT_EQ(run.finish().exit_code, 0);
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
  }
  const std::string gone_here =
      "dinggou windows 99999988 133801234567890123 2027-01-02T08:30:00Z " + host + " Li Ming\n";
  const std::string windows_line =
      "dinggou windows 99999988 133801234567890123 2027-01-02T08:30:00Z SHOP-PC Li Ming\n";
  const std::string linux_line =
      "dinggou linux " + std::to_string(::getpid()) + " 1 2027-01-02T08:30:00Z shophost li\n";
  harness::Process here;
  here.built_here = true;
  struct Case {
    const char* what;
    const harness::Process& process;
    std::string line, error;
  };
  const Case cases[] = {
      {"a Windows process here that has gone, for the Windows program", {}, gone_here, ""},
      {"a Windows copy elsewhere, for the Windows program",
       {},
       windows_line,
       expected::named_elsewhere("SHOP-PC", "windows", "Li Ming", "2027-01-02T08:30:00Z")},
      {"a Linux copy, for the Windows program",
       {},
       linux_line,
       expected::named_elsewhere("shophost", "linux", "li", "2027-01-02T08:30:00Z")},
      {"a Windows copy, for the program for Linux", here, windows_line,
       expected::named_elsewhere("SHOP-PC", "windows", "Li Ming", "2027-01-02T08:30:00Z")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    dir.write(".dinggou.lock", c.line);
    const harness::Outcome run = harness::run_script(dir, "0", c.process, {.error_captured = true});
    EXPECT_SAME_BYTES(run.error, c.error);
    EXPECT_EQ(run.exit_code, c.error.empty() ? 0 : 1);
    if (!c.error.empty()) {
      EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), c.line);
    }
  }
}

// A folder at the lock file's name: an empty one is removed and the folder claimed; one with
// files in it is said to be there, and the program never runs unclaimed beside it.
TEST_F(WineClaim, AFolderAtTheLockFilesName) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "with a file in it");
    WorkDir dir;
    std::filesystem::create_directory(dir.path(".dinggou.lock"));
    if (!empty) dir.write(".dinggou.lock/kept", "kept");
    const harness::Outcome run = harness::run_script(dir, "0", {}, {.error_captured = true});
    if (empty) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.error, "");
      EXPECT_FALSE(dir.exists(".dinggou.lock"));
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.output, "");
      EXPECT_SAME_BYTES(run.error, expected::folder_at_lock_name);
      EXPECT_FALSE(dir.exists("shangpin.dat"));
    }
  }
}

// A folder the user may not write (C:\\Program Files, for most users; here a read-only view): the
// true cause, in the words of the program for Linux with the system's reason between them, and
// no word of locks.
TEST_F(WineClaim, AFolderThatCannotBeWritten) {
  WorkDir outer;
  const WorkDir dir(outer.path());
  const harness::View view(dir.path(), outer.path("view"), harness::View::Kind::read_only);
  if (!view.mounted()) GTEST_SKIP() << view.why_not();
  const harness::Outcome run = harness::run_script(WorkDir(view.at(), WorkDir::Existing{}), "0", {},
                                                   {.error_captured = true});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "cannot open file\n");
  const std::string said = expected::unwritable("#");  // the reason is the system's
  const std::size_t reason = said.find('#');
  EXPECT_TRUE(run.error.starts_with(said.substr(0, reason))) << run.error;
  EXPECT_TRUE(run.error.ends_with(said.substr(reason + 1))) << run.error;
  EXPECT_GT(run.error.size(), said.size()) << "no reason given";
}

// Ctrl-C (SIGINT, which wine makes the console's event) while an order is recorded, the
// program's streams on pipes: it still waits until both files are written and the outcome
// shown. Every sync is slowed by three seconds.
TEST_F(WineClaim, CtrlCWhileRecordingOnPipes) {
  if (std::system("command -v strace >/dev/null") != 0)
    GTEST_SKIP() << "no strace here (Debian: strace)";
  WorkDir dir;
  harness::Process slowed;
  slowed.wrapper = {"/usr/bin/strace",
                    "-f",
                    "--seccomp-bpf",  // only the syncs stop wine's processes
                    "-o",
                    "/dev/null",
                    "-e",
                    "trace=fsync",
                    "-e",
                    "inject=fsync:delay_enter=3000000"};
  harness::PipeRun run(dir, slowed);
  ASSERT_TRUE(run.wait_for(expected::menu));
  run.send("1x1\n5\naddr\nx");
  ASSERT_TRUE(harness::within_limit([&] { return dir.exists("dinggou.dat.new"); }));
  const pid_t program = dir.process("dinggou.exe");
  ASSERT_GT(program, 0);
  ::kill(program, SIGINT);
  const harness::Outcome end = run.finish();
  EXPECT_NE(end.output.find(expected::success), std::string::npos) << "the outcome was not shown";
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  EXPECT_FALSE(dir.exists("dinggou.dat.new"));
  EXPECT_FALSE(dir.exists(".dinggou.lock")) << "the claim outlives the program";
}

// ---- wine's own console window, under Xvfb, driven with xdotool

// An X server of the test's own, on a display it picks itself.
class Xvfb {
 public:
  Xvfb() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char number[16] = {};
    for (std::size_t got = 0; got + 1 < sizeof number;) {
      const ssize_t n = ::read(ready[0], number + got, 1);
      if (n <= 0 || number[got] == '\n') break;
      got += static_cast<std::size_t>(n);
    }
    ::close(ready[0]);
    if (number[0] != '\0') display_ = ":" + std::string(number, std::strcspn(number, "\n"));
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// True while a process of that name runs (a zombie has ended).
bool running(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size())
      continue;
    if (line.substr(open + 1, close - open - 1) == name && line[close + 2] != 'Z') return true;
  }
  return false;
}

// Ends every process whose environment names this X display.
void end_processes_on(const std::string& display) {
  const std::string wanted = "DISPLAY=" + display;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(file, variable, '\0')) {
      if (variable == wanted) {
        ::kill(std::stoi(pid), SIGKILL);
        break;
      }
    }
  }
}

// The program in wine's console window, started by a parent that notes the console's code
// pages before and after it ("before", "after" in its folder). The program runs under a name of
// its own, so that no other test's program is taken for it.
class WineWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!harness::windows_program()) {
      GTEST_SKIP() << "a test of the Windows program: set DINGGOU_TEST_PROGRAM to dinggou.exe";
    }
    parent_ = std::filesystem::path(harness::program()).parent_path() / "dinggou_window_parent.exe";
    if (!std::filesystem::exists(parent_)) GTEST_SKIP() << "no " << parent_ << " built beside it";
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "no " << tool << " here (Debian: xvfb, xdotool)";
      }
    }
    if (std::system("/usr/bin/python3 -c 'import Xlib' 2>/dev/null") != 0) {
      GTEST_SKIP() << "no python3-xlib here, to close the window as a window manager would "
                      "(Debian: python3-xlib)";
    }
    // One at a time: wine's desktop, which shows every window of the wine session, lives on
    // the X server of the first window opened.
    const std::string lock = harness::temporary_folder() + "/dinggou-wine-window.lock";
    lock_ = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) GTEST_SKIP() << "no lock for the window";
    xvfb_.emplace();
    if (xvfb_->display().empty()) GTEST_SKIP() << "Xvfb did not start";
    name_ = "dg" + std::to_string(::getpid()) + ".exe";
    std::filesystem::copy_file(harness::program(), dir_.path(name_));
    std::filesystem::copy_file(parent_, dir_.path("parent.exe"));
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string command =
        "cd " + quoted(dir_.path()) + " && env DISPLAY=" + xvfb_->display() + " WINEDEBUG=-all " +
        (prefix != nullptr ? "WINEPREFIX=" + quoted(prefix) + " " : std::string()) + wrapper() +
        "wine wineconsole " + (alone() ? name_ : "parent.exe " + name_) + " >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(harness::within_limit([&] {
      // Its title the program's path, then the program's name: both hold "dinggou".
      window_ = output_of(xdo("search --name dinggou"));
      return !window_.empty() && dir_.exists("shangpin.dat");
    })) << "no console window with the program in it";
    window_ = window_.substr(0, window_.find('\n'));
  }
  void TearDown() override {
    if (!name_.empty()) (void)!std::system(("pkill -KILL -x " + name_ + " 2>/dev/null").c_str());
    // Wine's desktop process lives on the X server of the first window it showed: it goes with
    // this one, so that the next test's wine starts one on its own.
    if (xvfb_) end_processes_on(xvfb_->display());
    xvfb_.reset();
    if (lock_ >= 0) ::close(lock_);
  }

  // A command that wine and the program run under, if any.
  virtual std::string wrapper() const { return ""; }
  // Whether the program has its console window to itself, as after a double click, without
  // the parent.
  virtual bool alone() const { return false; }

  std::string xdo(const std::string& arguments) const {
    return "DISPLAY=" + xvfb_->display() + " xdotool " + arguments + " 2>/dev/null";
  }
  // Key presses into the window, as xdotool names them.
  void press(const std::string& names) const {
    (void)!std::system(xdo("windowfocus --sync " + window_ + " key --delay 50 " + names).c_str());
  }
  [[nodiscard]] bool program_ends() const {
    return harness::within_limit([&] { return !running(name_.substr(0, 15)); });
  }
  // Whether it ends within `ms` milliseconds.
  [[nodiscard]] bool program_ends_within(int ms) const {
    for (int waited = 0; waited < ms; waited += 10) {
      if (!running(name_.substr(0, 15))) return true;
      ::usleep(10000);
    }
    return false;
  }

  int lock_ = -1;
  std::optional<Xvfb> xvfb_;
  WorkDir dir_;
  std::filesystem::path parent_;
  std::string name_, window_;
};

// ESC at a key read goes back to the menu: were it lost, the keys after it would order goods
// number 7, not 1.
TEST_F(WineWindow, EscapeAtAKeyRead) {
  press("1 Escape 3 7 Return x 1 x 1 Return 5 Return a d d r Return x N Y");
  ASSERT_TRUE(program_ends());
  EXPECT_SAME_BYTES(dir_.read("dinggou.dat"), expected::order_file(1, 5));
}

// Ctrl-Z, then Enter, on an empty line typed in the console's own line mode: the end of input,
// and the program ends, as Ctrl-D ends it on a terminal.
TEST_F(WineWindow, CtrlZThenEnterEndsTheInput) {
  press("2");
  press("ctrl+z Return");
  ASSERT_TRUE(program_ends());
  EXPECT_SAME_BYTES(dir_.read("shangpin.dat"), expected::catalogue_file());
}

// Ctrl-C ends the program, and the console has the code pages it had before.
TEST_F(WineWindow, CtrlCGivesTheCodePagesBack) {
  press("2");
  press("ctrl+c");
  ASSERT_TRUE(program_ends());
  ASSERT_TRUE(harness::within_limit([&] { return dir_.exists("after"); }));
  EXPECT_EQ(dir_.read("after"), dir_.read("before"));  // the title too
  EXPECT_FALSE(dir_.read("before").starts_with("936 936\n"))
      << "the test needs a console not in code page 936";
}

// While the program runs, the window's title is its name, not the path it was started by.
TEST_F(WineWindow, TheWindowsTitle) {
  EXPECT_TRUE(harness::within_limit([&] {
    return output_of(xdo("getwindowname " + window_)) == "dinggou 商品订购\n";
  })) << output_of(xdo("getwindowname " + window_));
  press("0");
  ASSERT_TRUE(program_ends());
}

// Closing the window (WM_DELETE_WINDOW, as a window manager's close button sends it) ends the
// program; nothing of it is left running.
TEST_F(WineWindow, ClosingTheWindowEndsTheProgram) {
  const std::string close =
      std::string(DINGGOU_SOURCE_DIR) + "/tools/close-window " + xvfb_->display() + " " + window_;
  ASSERT_EQ(std::system(close.c_str()), 0);
  EXPECT_TRUE(program_ends());
  EXPECT_SAME_BYTES(dir_.read("shangpin.dat"), expected::catalogue_file());
}

// Wine and the program under strace, each process's syncs of a file from its second on slowed
// by three seconds: the program's second is the catalogue's, after the order line is in place.
class WineWindowSlowSync : public WineWindow {
 protected:
  void SetUp() override {
    if (std::system("command -v strace >/dev/null") != 0)
      GTEST_SKIP() << "no strace here (Debian: strace)";
    WineWindow::SetUp();
  }
  std::string wrapper() const override {
    // Only the syncs stop the traced processes (seccomp): wine starts as fast as without it.
    return "strace -f --seccomp-bpf -o /dev/null -e trace=fsync "
           "-e inject=fsync:delay_enter=3000000:when=2+ ";
  }
};

// Ctrl-C while an order is recorded waits until both files are written: never the order line
// in place and its count not booked. (Wine itself ends a thread only once a slowed sync has
// returned and the step after it is done, so that a program that held nothing passes too; a
// program whose handler never let go would never end.)
TEST_F(WineWindowSlowSync, CtrlCWhileAnOrderIsRecorded) {
  press("1 x 1 Return 5 Return a d d r Return x");
  ASSERT_TRUE(harness::within_limit(
      [&] { return dir_.read("dinggou.dat") == expected::order_file(1, 5); }));
  press("ctrl+c");
  ASSERT_TRUE(program_ends());
  EXPECT_SAME_BYTES(dir_.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_SAME_BYTES(dir_.read("shangpin.dat"), expected::catalogue_file(1, 5));
}

// The program alone in a console window of its own, as a double click starts it: the window
// would close with the program.
class WineWindowOfItsOwn : public WineWindow {
 protected:
  bool alone() const override { return true; }
};

// The program asks for a key before its own window closes, so that its last words can be read;
// under a parent in the same console (cmd, as the other window tests have it), it does not.
TEST_F(WineWindowOfItsOwn, AKeyBeforeTheWindowCloses) {
  press("1 x 1 Return 5 Return a d d r Return x N Y");  // after browsing: the order ends the run
  ASSERT_TRUE(harness::within_limit(
      [&] { return dir_.read("dinggou.dat") == expected::order_file(1, 5); }));
  EXPECT_FALSE(program_ends_within(2000)) << "the window closed without a key";
  press("x");
  EXPECT_TRUE(program_ends());
}

}  // namespace
