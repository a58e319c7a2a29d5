// The lock file's line, which names the copy that holds the folder, and what a copy makes of
// the line it finds: where the lock reaches every copy, and where it does not (a second view of
// the folder, another machine). What stands at the lock file's name, and every refusal with its
// true cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "system/lock_line.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/tmux.h"

namespace {

using encoding::gbk;
using harness::WorkDir;

const std::string order_pen = gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed + "NYx0";
const std::string menu_and_farewell = expected::menu + expected::farewell;

std::string host_name() {
  char name[256] = {};
  (void)::gethostname(name, sizeof name - 1);
  return name;
}

// When the process started, in clock ticks after boot: the 22nd field of its stat.
std::string start_of(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n) {
  }
  return field;
}

// A process number that no process has: a child's, once it has gone.
pid_t gone_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  (void)::waitpid(child, nullptr, 0);
  return child;
}

std::string line(const std::string& build, const std::string& process, const std::string& started,
                 const std::string& host, const std::string& user = "li",
                 const std::string& since = "2027-01-02T08:30:00Z", const std::string& where = "") {
  return "dinggou " + build + " " + process + " " + started + " " + since + " " + host + " " +
         where + user + "\n";
}
std::string line(const std::string& build, long process, const std::string& started,
                 const std::string& host, const std::string& user = "li") {
  return line(build, std::to_string(process), started, host, user);
}

// The boot this runs in, as the kernel names it.
std::string this_boot() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(file, boot);
  return boot;
}

// The number of the tests' pid namespace, the program's too.
std::string this_pid_namespace() {
  struct stat status = {};
  return ::stat("/proc/self/ns/pid", &status) == 0 ? std::to_string(status.st_ino) : "";
}

// `when` as the lock file's line writes it.
std::string utc(std::time_t when) {
  char text[32];
  std::tm parts{};
  ::gmtime_r(&when, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// ---- the line itself

TEST(LockLine, ReadBackAsWritten) {
  struct Case {
    goods::LockOwner owner;
    const char* text;
  };
  const Case cases[] = {
      {{"windows", 4294967295ull, 133801234567890123ull, "2027-01-02T08:30:00Z", "SHOP-PC", "", 0,
        "Li Ming"},
       "dinggou windows 4294967295 133801234567890123 2027-01-02T08:30:00Z SHOP-PC Li Ming\n"},
      {{"linux", 4711, 123456789, "2027-01-02T08:30:00Z", "shophost",
        "0a4e7c5f-3f1d-4c4b-9d3e-2b7e1d6a9c01", 4026531836ull, "li"},
       "dinggou linux 4711 123456789 2027-01-02T08:30:00Z shophost "
       "boot:0a4e7c5f-3f1d-4c4b-9d3e-2b7e1d6a9c01 pidns:4026531836 li\n"},
      {{"linux", 7, 8, "2027-01-02T08:30:00Z", "h", "", 4026532000ull, "li"},
       "dinggou linux 7 8 2027-01-02T08:30:00Z h pidns:4026532000 li\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[goods::lock_line_size];
    const std::size_t size = goods::write_lock_line(c.owner, text);
    EXPECT_EQ(std::string(text, size), c.text);
    goods::LockOwner read{};
    ASSERT_TRUE(goods::read_lock_line(text, size, read));
    EXPECT_STREQ(read.build, c.owner.build);
    EXPECT_EQ(read.process, c.owner.process);
    EXPECT_EQ(read.started, c.owner.started);
    EXPECT_STREQ(read.since, c.owner.since);
    EXPECT_STREQ(read.host, c.owner.host);
    EXPECT_STREQ(read.boot, c.owner.boot);
    EXPECT_EQ(read.pid_namespace, c.owner.pid_namespace);
    EXPECT_STREQ(read.user, c.owner.user);
  }
}

// A process number past what 64 bits hold is no process's: held at the largest, never taken
// modulo 2^64 for a small one (2^64 + 1 would be process 1).
TEST(LockLine, AProcessNumberPastSixtyFourBits) {
  for (const char* number : {"18446744073709551617", "99999999999999999999999999"}) {
    SCOPED_TRACE(number);
    const std::string text = line("linux", number, "1", "h");
    goods::LockOwner read{};
    ASSERT_TRUE(goods::read_lock_line(text.data(), text.size(), read));
    EXPECT_EQ(read.process, ~0ull);
  }
}

// Whatever is not such a line names no one: the file is taken over as an empty one is.
TEST(LockLine, WhatIsNoLineNamesNoOne) {
  const std::string long_host(64, 'h');
  const std::string not_lines[] = {
      "",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host li",  // no line feed: not written whole
      "dinggoo linux 1 2 2027-01-02T08:30:00Z host li\n",
      "dinggou linux x 2 2027-01-02T08:30:00Z host li\n",
      "dinggou linux 1 2\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host \n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z " + long_host + " li\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host l\ti\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host boot:" + std::string(40, 'b') + " li\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host pidns:x li\n",
      "dinggou linux 1 2 2027-01-02T08:30:00Z host boot:b pidns:1\n",
  };
  for (const std::string& text : not_lines) {
    SCOPED_TRACE(text);
    goods::LockOwner owner{};
    EXPECT_FALSE(goods::read_lock_line(text.data(), text.size(), owner));
  }
}

// ---- the line in the folder

// The copy that holds the folder names itself: this build, its process and when it started,
// since when, this host, its user.
TEST(LockFile, TheCopyThatHoldsTheFolderNamesItself) {
  if (harness::windows_program()) GTEST_SKIP() << "the Windows program's numbers are wine's";
  WorkDir dir;
  const std::time_t before = std::time(nullptr);
  harness::PipeRun run(dir);
  ASSERT_TRUE(run.wait_for(expected::menu));
  const std::time_t after = std::time(nullptr);
  const std::string held = dir.read(".dinggou.lock");
  const std::string since = held.size() > 40 ? held.substr(held.find('Z') - 19, 20) : "";
  EXPECT_SAME_BYTES(held, "dinggou linux " + std::to_string(run.pid()) + " " + start_of(run.pid()) +
                              " " + since + " " + host_name() + " boot:" + this_boot() +
                              " pidns:" + this_pid_namespace() + " " + harness::user_name() + "\n");
  std::tm utc{};
  ASSERT_NE(::strptime(since.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc), nullptr) << since;
  const std::time_t at = ::timegm(&utc);
  EXPECT_TRUE(at >= before && at <= after) << since;
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 0);
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
}

// Either build says when it claimed the folder as the same UTC time of day and date: the time
// the test saw, within the start. (Year, month and day in that order: the fifth of January is
// not the first of May.)
TEST(LockFile, TheClaimsTimeIsTheTimeItWasMade) {
  WorkDir dir;
  const std::time_t before = std::time(nullptr);
  harness::PipeRun run(dir);
  ASSERT_TRUE(run.wait_for(expected::menu));
  const std::time_t after = std::time(nullptr);
  const std::string since = expected::copy_in(dir.read(".dinggou.lock")).since;
  std::tm parts{};
  const char* end = ::strptime(since.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
  ASSERT_TRUE(end != nullptr && *end == '\0') << since;
  const std::time_t at = ::timegm(&parts);
  EXPECT_TRUE(at >= before && at <= after)
      << since << " not within " << utc(before) << " and " << utc(after);
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 0);
}

// A lock file whose lock is free, as a copy in a second view of the folder or on another
// machine finds it: what its line names decides.
TEST(LockFile, ALineWhoseLockIsFree) {
  if (harness::windows_program()) GTEST_SKIP() << "the lines name processes of this system";
  const std::string here = host_name();
  const pid_t tests = ::getpid();
  const std::string tests_start = start_of(tests);
  const std::string ours = std::to_string(tests), gone = std::to_string(gone_process());
  const std::string long_ago = "2000-01-01T00:00:00Z", now = utc(std::time(nullptr));
  const std::string this_one = "boot:" + this_boot() + " pidns:" + this_pid_namespace() + " ";
  const std::string another_boot =
      "boot:00000000-0000-0000-0000-000000000000 pidns:" + this_pid_namespace() + " ";
  const std::string another_namespace = "boot:" + this_boot() + " pidns:1 ";
  const std::string at_2027 = "2027-01-02T08:30:00Z";
  struct Case {
    const char* what;
    std::string line;
    std::string error;  // empty: taken over, and the run goes on
    const char* locale = "LC_ALL=C";
  };
  const Case cases[] = {
      {"a live copy on this host", line("linux", tests, tests_start, here),
       expected::another_copy_named({ours, here, "linux", "li", at_2027})},
      {"a live copy of this boot and pid namespace",
       line("linux", ours, tests_start, here, "li", at_2027, this_one),
       expected::another_copy_named({ours, here, "linux", "li", at_2027})},
      {"a copy that has gone", line("linux", gone_process(), "12345", here), ""},
      {"a process that has its number now, started later", line("linux", tests, "1", here), ""},
      {"a process number out of range", line("linux", 99999999999, "1", here), ""},
      {"a process number past 64 bits, 2^64 + 1 (not process 1)",
       line("linux", "18446744073709551617", "0", here), ""},
      // A start of 0 tells no process from another: that one is said to be there, unseen.
      {"process 1 with no start", line("linux", 1, "0", here),
       expected::copy_unseen({"1", here, "linux", "li", at_2027})},
      // Never looked for here: its number is another table's, here a process that has gone.
      {"another pid namespace of this boot",
       line("linux", gone, "12345", here, "li", at_2027, another_namespace),
       expected::named_elsewhere(here, "linux, another pid namespace", "li", at_2027)},
      {"another boot, written before this one began",
       line("linux", ours, tests_start, here, "li", long_ago, another_boot), ""},
      {"another boot, written since this one began: another machine of this name",
       line("linux", gone, "12345", here, "li", now, another_boot),
       expected::named_elsewhere(here, "linux, another machine of that name", "li", now)},
      {"another host", line("linux", tests, tests_start, "till-2"),
       expected::named_elsewhere("till-2", "linux", "li", at_2027)},
      {"the other build on this host", line("windows", 1234, "133801234567890123", here, "Li Ming"),
       expected::named_elsewhere(here, "windows", "Li Ming", at_2027)},
      {"another host, in Chinese", line("linux", 7, "1", "till-2"),
       gbk<"dinggou：据 .dinggou.lock 记载，别处有一个 dinggou 正在使用这个目录：\n"
           "  主机 till-2（linux），用户 li，开始于 2027-01-02T08:30:00Z；\n"
           "  如果它已不再运行，请删除 .dinggou.lock，再启动 dinggou\n">,
       "LANG=zh_CN.GBK"},
      // The names as the system gave them, in UTF-8, converted for the user's terminal; a
      // control byte never reaches it raw, nor a byte that begins no character.
      {"a user in UTF-8, for a UTF-8 terminal", line("linux", 7, "1", "till-2", "李小龙"),
       harness::utf8_of(
           gbk<"dinggou：据 .dinggou.lock 记载，别处有一个 dinggou 正在使用这个目录：\n"
               "  主机 till-2（linux），用户 李小龙，开始于 2027-01-02T08:30:00Z；\n"
               "  如果它已不再运行，请删除 .dinggou.lock，再启动 dinggou\n">),
       "LANG=zh_CN.UTF-8"},
      {"a user in UTF-8, for a GBK terminal", line("linux", 7, "1", "till-2", "李小龙"),
       gbk<"dinggou：据 .dinggou.lock 记载，别处有一个 dinggou 正在使用这个目录：\n"
           "  主机 till-2（linux），用户 李小龙，开始于 2027-01-02T08:30:00Z；\n"
           "  如果它已不再运行，请删除 .dinggou.lock，再启动 dinggou\n">,
       "LANG=zh_CN.GBK"},
      {"a DEL, a C1 control and a stray byte in the user",
       line("linux", 7, "1", "till-2", "l\x7fi\xc2\x9bx\xffy"),
       expected::named_elsewhere("till-2", "linux", "l^?i?x?y", at_2027)},
      {"a copy of old, which wrote nothing", "", ""},
      {"something else", "not a line\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    dir.write(".dinggou.lock", c.line);
    harness::Process process;
    process.locale = {c.locale};
    const harness::Outcome run = harness::run_script(dir, "0", process, {.error_captured = true});
    EXPECT_SAME_BYTES(run.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_SAME_BYTES(run.output, menu_and_farewell);
      EXPECT_FALSE(dir.exists(".dinggou.lock"));
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.output, "");
      EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), c.line) << "the line was changed";
      EXPECT_FALSE(dir.exists("shangpin.dat"));
    }
  }
}

// A lock file left by a killed copy, its line naming a process that has gone: the copy that
// takes the folder over puts its own line there, the old one's to its last byte gone.
TEST(LockFile, ATakeOverPutsItsOwnLine) {
  WorkDir dir;
  const std::string someone = "someone-with-a-name-longer-than-the-tests-user-by-far-and-more";
  std::string old_line =
      line("linux", std::to_string(gone_process()), "12345", host_name(), someone,
           "2027-01-02T08:30:00Z", "boot:" + this_boot() + " pidns:" + this_pid_namespace() + " ");
  if (harness::windows_program()) {  // this computer as the Windows program names it
    harness::PipeRun first(dir);
    ASSERT_TRUE(first.wait_for(expected::menu));
    const std::string host = expected::copy_in(dir.read(".dinggou.lock")).host;
    first.send("0");
    EXPECT_EQ(first.finish().exit_code, 0);
    old_line = line("windows", "99999988", "133801234567890123", host, someone);
  }
  dir.write(".dinggou.lock", old_line);
  harness::PipeRun run(dir);
  ASSERT_TRUE(run.wait_for(expected::menu));
  const std::string held = dir.read(".dinggou.lock");
  const expected::Copy copy = expected::copy_in(held);
  if (harness::windows_program()) {
    EXPECT_EQ(copy.build, "windows") << held;
  } else {
    EXPECT_EQ(copy.process, std::to_string(run.pid())) << held;
    EXPECT_EQ(copy.user, harness::user_name()) << held;
  }
  EXPECT_EQ(held.find('\n'), held.size() - 1) << held;
  EXPECT_EQ(held.find("someone"), std::string::npos) << held;
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 0);
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
}

// Two views of one folder whose locks do not meet (FUSE keeps them per mount, as a network
// folder may between machines): the line keeps the second copy out, in either order, and the
// first records its order as if alone.
TEST(LockFile, TwoViewsOfOneFolder) {
  if (harness::windows_program()) GTEST_SKIP() << "the lines name processes of this system";
  struct Case {
    const char* what;
    int first, second;  // 0: the folder itself; 1, 2: views of it
  };
  const Case cases[] = {
      {"the folder, then a view", 0, 1},
      {"a view, then the folder", 1, 0},
      {"one view, then another", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir outer;
    const WorkDir dir(outer.path());
    const harness::View one(dir.path(), outer.path("one"), harness::View::Kind::bindfs);
    if (!one.mounted()) GTEST_SKIP() << one.why_not();
    const harness::View two(dir.path(), outer.path("two"), harness::View::Kind::bindfs);
    ASSERT_TRUE(two.mounted()) << two.why_not();
    const WorkDir views[] = {{one.at(), WorkDir::Existing{}}, {two.at(), WorkDir::Existing{}}};
    const auto in = [&](int which) -> const WorkDir& {
      return which == 0 ? dir : views[which - 1];
    };
    harness::PipeRun first(in(c.first));
    ASSERT_TRUE(first.wait_for(expected::menu));
    const std::string refused =
        expected::another_copy_named(expected::copy_in(dir.read(".dinggou.lock")));
    const harness::Outcome second =
        harness::run_script(in(c.second), "0", {}, {.error_captured = true});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.output, "");
    EXPECT_SAME_BYTES(second.error, refused);
    first.send(order_pen);
    const harness::Outcome end = first.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
  }
}

// A first copy started in a folder, a second in another view of it (bindfs, whose locks do not
// meet the folder's): the second is refused with `error` (made from the line the first holds)
// and touches nothing, and the first records its order as if alone. Why the view cannot be had,
// or "" once that has been checked.
std::string expect_kept_out_through_a_view(
    const harness::Process& first_copy, const harness::Process& second_copy,
    const std::function<std::string(const expected::Copy&)>& error, mode_t folder_mode = 0755) {
  WorkDir outer;
  const WorkDir dir(outer.path());
  if (::chmod(outer.path().c_str(), 0755) != 0 || ::chmod(dir.path().c_str(), folder_mode) != 0) {
    return "the folders' modes cannot be set";
  }
  const harness::View view(dir.path(), outer.path("view"), harness::View::Kind::bindfs);
  if (!view.mounted()) return view.why_not();
  harness::PipeRun first(dir, first_copy);
  EXPECT_TRUE(first.wait_for(expected::menu));
  const std::string held = dir.read(".dinggou.lock");
  const harness::Outcome second = harness::run_script(WorkDir(view.at(), WorkDir::Existing{}), "0",
                                                      second_copy, {.error_captured = true});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.output, "");
  EXPECT_SAME_BYTES(second.error, error(expected::copy_in(held)));
  EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), held);
  first.send(order_pen);
  EXPECT_EQ(first.finish().exit_code, 0);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  return "";
}

// Another user's copy in one view of a folder, this user's in another, where locks do not
// meet: the line names a process this user may not signal (kill says EPERM), which is there all
// the same, and the second copy is refused. Under a /proc that hides other users' processes
// (hidepid), the process cannot be seen at all: the second copy says so, and is refused.
TEST(LockFile, AnotherUsersCopyInAnotherView) {
  if (harness::windows_program()) GTEST_SKIP() << "the lines name processes of this system";
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  harness::Process other, hidden;
  other.user = harness::nobody;
  hidden.wrapper = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                    "mount -t proc -o hidepid=2 proc /proc && exec setpriv --reuid=65534 "
                    "--regid=65534 --clear-groups \"$0\" \"$@\""};
  hidden.wrapper_changes_user = true;
  {
    SCOPED_TRACE("seen");
    const std::string why =
        expect_kept_out_through_a_view({}, other, expected::another_copy_named, 0777);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  SCOPED_TRACE("under a /proc that hides it");
  if (::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "no unshare here (Debian: util-linux)";
  EXPECT_EQ(expect_kept_out_through_a_view({}, hidden, expected::copy_unseen, 0777), "");
}

// One host, two numberings of processes: a copy in a pid namespace of its own (as in a
// container), with a /proc of its own or the host's, in one view of a folder, another copy in a
// second view, where locks do not meet. Neither judges the other's process by its own table:
// the second is refused, named as a copy elsewhere, in either order.
TEST(LockFile, ACopyInAPidNamespaceOfItsOwn) {
  if (harness::windows_program()) GTEST_SKIP() << "the lines name processes of this system";
  if (::geteuid() != 0) GTEST_SKIP() << "not root: no pid namespace can be made";
  if (::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "no unshare here (Debian: util-linux)";
  const std::string refused = harness::output_of("/usr/bin/unshare --pid --fork /bin/true 2>&1");
  if (!refused.empty()) GTEST_SKIP() << "no pid namespace here: " << refused;
  harness::Process plain, with_proc, without_proc;
  with_proc.wrapper = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc"};
  without_proc.wrapper = {"/usr/bin/unshare", "--pid", "--fork"};
  struct Case {
    const char* what;
    const harness::Process& first;
    const harness::Process& second;
  };
  const Case cases[] = {
      {"the first in a namespace with its own /proc", with_proc, plain},
      {"the first in a namespace with the host's /proc", without_proc, plain},
      {"the second in a namespace of its own", plain, with_proc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why =
        expect_kept_out_through_a_view(c.first, c.second, [](const expected::Copy& copy) {
          return expected::named_elsewhere(copy.host, "linux, another pid namespace", copy.user,
                                           copy.since);
        });
    if (!why.empty()) GTEST_SKIP() << why;
  }
}

// A copy on another host, as far as its line tells (a host name of its own, by unshare -u),
// in a second view: the copy here cannot ask after its process, and says whose it is.
TEST(LockFile, ACopyOnAnotherHost) {
  if (harness::windows_program()) GTEST_SKIP() << "the lines name processes of this system";
  if (::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "no unshare here (Debian: util-linux)";
  if (::geteuid() != 0)
    GTEST_SKIP() << "not root: no host name of its own can be given (unshare -u)";
  WorkDir outer;
  const WorkDir dir(outer.path());
  const harness::View view(dir.path(), outer.path("view"), harness::View::Kind::bindfs);
  if (!view.mounted()) GTEST_SKIP() << view.why_not();
  harness::Process elsewhere;
  elsewhere.wrapper = {"/usr/bin/unshare", "-u", "/bin/sh", "-c",
                       "hostname till-2 && exec \"$0\" \"$@\""};
  harness::PipeRun first(dir, elsewhere);
  ASSERT_TRUE(first.wait_for(expected::menu));
  const std::string line = dir.read(".dinggou.lock");
  ASSERT_NE(line.find(" till-2 boot:"), std::string::npos) << line;
  const std::string since = line.substr(line.find('Z') - 19, 20);
  const harness::Outcome second = harness::run_script(WorkDir(view.at(), WorkDir::Existing{}), "0",
                                                      {}, {.error_captured = true});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_SAME_BYTES(second.error,
                    expected::named_elsewhere("till-2", "linux", harness::user_name(), since));
  EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), line);
  first.send("0");
  EXPECT_EQ(first.finish().exit_code, 0);
}

// The user the line names, as the user database has it: /etc/passwd read as the C library reads
// it, line by line (another user's number within this one's is no match), blanks before a line
// passed over, a comment, NIS's lines and a line whose numbers are not whole numbers skipped, a
// last line without its newline and a user beyond the first 64 KiB found, a name in UTF-8 kept
// as it is; a number where no one has it, and where /etc/passwd is a FIFO that never speaks
// (the C library's answer waited for a moment, not for ever). In a mount namespace of its own,
// a passwd of the test's over the system's. (Each name as getent gives it.)
TEST(LockFile, TheUserAsTheUserDatabaseNamesIt) {
  if (harness::windows_program()) GTEST_SKIP() << "the Windows program asks Windows";
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  if (::access("/usr/bin/unshare", X_OK) != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "no unshare or setpriv here (Debian: util-linux)";
  // Only in a namespace whose mounts are its own (in a chroot, where / is no mount, unshare
  // cannot make them so): a passwd bound over the system's must never reach it.
  const std::string refused = harness::output_of("/usr/bin/unshare -m /bin/true 2>&1");
  if (!refused.empty()) GTEST_SKIP() << "no mount namespace of its own here: " << refused;
  const std::string many_users = [] {
    std::string lines;
    for (int i = 0; lines.size() < 70 * 1024; ++i)
      lines += "someone" + std::to_string(i) + ":x:" + std::to_string(20000 + i) + ":100::/:\n";
    return lines;
  }();
  struct Case {
    const char* what;
    std::string passwd;
    int user;
    std::string named;
  };
  const Case cases[] = {
      {"a number within another", "tilly:x:10000:100::/:\ntill:x:1000:100::/:\n", 1000, "till"},
      {"the longer number", "till:x:1000:100::/:\ntilly:x:10000:100::/:\n", 10000, "tilly"},
      {"a group's number is no user's", "grp:x:7:4242::/:\nmo:x:4242:7::/:\n", 4242, "mo"},
      {"the last line without its newline", "till:x:1000:100::/:\nlast:x:3000:100::/:", 3000,
       "last"},
      {"beyond the first 64 KiB", many_users + "far:x:3100:100::/:\n", 3100, "far"},
      {"no one's number", "till:x:1000:100::/:\n", 4321, "4321"},
      {"a comment above the line", "#olduser:x:1001:100::/:\nreal:x:1001:100::/:\n", 1001, "real"},
      {"blanks before the line", "   blanks:x:1002:100::/:\n", 1002, "blanks"},
      {"a tab before the line", "\ttab:x:1003:100::/:\n", 1003, "tab"},
      {"lines without a group", "nogid:x:1004\nnogid2:x:1004:\nreal:x:1004:100::/:\n", 1004,
       "real"},
      {"a blank and a plus sign before the number", "spaced:x: +1005:100::/:\n", 1005, "spaced"},
      {"something after the number", "junk:x:1007x:100::/:\nreal:x:1007:100::/:\n", 1007, "real"},
      {"NIS's lines", "+nis:x:1008:100::/:\n-minus:x:1008:100::/:\nreal:x:1008:100::/:\n", 1008,
       "real"},
      {"a number past 32 bits, not taken modulo 2^32",
       "big:x:4294968296:100::/:\nreal:x:1000:100::/:\n", 1000, "real"},
      {"a group past 32 bits", "w:x:2008:4294967296::/:\nreal:x:2008:100::/:\n", 2008, "real"},
      {"a negative group", "y:x:2006:-1::/:\nreal:x:2006:100::/:\n", 2006, "real"},
      {"no field after the group", "short:x:1010:5\n", 1010, "short"},
      {"a name in UTF-8", "李小龙:x:1013:100::/:\n", 1013, "李小龙"},
      {"an empty name", ":x:1012:100::/:\n", 1012, "1012"},
      // As root: setpriv itself would wait on the FIFO.
      {"a FIFO that never speaks", "(a FIFO)", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    const std::string passwd = dir.path("passwd");
    if (c.passwd == "(a FIFO)") {
      ASSERT_EQ(::mkfifo(passwd.c_str(), 0644), 0);
    } else {
      dir.write("passwd", "root:x:0:0::/root:/bin/sh\n" + c.passwd);
      ASSERT_EQ(::chmod(passwd.c_str(), 0644), 0);  // every user's, whatever the umask
    }
    const std::string work = dir.path("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(::chown(work.c_str(), static_cast<uid_t>(c.user), 100), 0);
    const std::string id = std::to_string(c.user);
    harness::Process process;
    const std::string become =
        c.user == 0 ? "" : "setpriv --reuid=" + id + " --regid=100 --clear-groups ";
    process.wrapper = {
        "/usr/bin/unshare", "-m", "/bin/sh", "-c",
        "mount --bind " + passwd + " /etc/passwd && exec " + become + "\"$0\" \"$@\""};
    process.wrapper_changes_user = true;
    const WorkDir at(work, WorkDir::Existing{});
    harness::PipeRun run(at, process);
    ASSERT_TRUE(run.wait_for(expected::menu));
    const std::string line = at.read(".dinggou.lock");
    EXPECT_NE(line.find(" " + host_name() + " boot:"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" pidns:" + this_pid_namespace() + " " + c.named + "\n")) << line;
    run.send("0");
    EXPECT_EQ(run.finish().exit_code, 0);
  }
}

// ---- what stands at the lock file's name

// An empty folder there is removed and the folder claimed; one with files in it stays, and the
// copy says so and touches nothing: in a folder of one's own and in one its user may write but
// not read (where no lock on the folder itself stands beside the lock file's).
TEST(LockFile, AFolderAtItsName) {
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  for (const bool readable : {true, false}) {
    for (const bool empty : {true, false}) {
      SCOPED_TRACE(
          std::string(readable ? "a folder of one's own" : "a folder its user may not read") +
          (empty ? ", an empty folder at the name" : ", a folder with a file in it"));
      WorkDir dir;
      std::filesystem::create_directory(dir.path(".dinggou.lock"));
      if (!empty) dir.write(".dinggou.lock/kept", "kept");
      harness::Process process;
      if (!readable) {
        process.user = harness::nobody;
        ASSERT_EQ(::chown(dir.path().c_str(), harness::nobody, harness::nobody), 0);
        ASSERT_EQ(::chown(dir.path(".dinggou.lock").c_str(), harness::nobody, harness::nobody), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0300), 0);
      }
      harness::PipeRun first(dir, process, {.error_captured = true});
      if (empty) {
        ASSERT_TRUE(first.wait_for(expected::menu));
        const std::string refused =
            expected::another_copy_named(expected::copy_in(dir.read(".dinggou.lock")));
        const harness::Outcome second =
            harness::run_script(dir, "0", process, {.error_captured = true});
        EXPECT_EQ(second.exit_code, 1);
        EXPECT_SAME_BYTES(second.error, refused);
        first.send("0");
      }
      const harness::Outcome end = first.finish();
      if (empty) {
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(end.error, "");
        EXPECT_FALSE(dir.exists(".dinggou.lock"));
      } else {
        EXPECT_EQ(end.exit_code, 1);
        EXPECT_EQ(end.output, "");
        EXPECT_SAME_BYTES(end.error, expected::folder_at_lock_name);
        EXPECT_EQ(dir.read(".dinggou.lock/kept"), "kept");
        EXPECT_FALSE(dir.exists("shangpin.dat"));
      }
    }
  }
}

// Its permission bits are given in the open that makes it, whatever the umask: never a moment
// in which another user's copy could not open it.
TEST(LockFile, ItsBitsFromTheStart) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  WorkDir dir;
  harness::Process traced;
  traced.umask = 077;
  traced.wrapper =
      harness::under_strace({"-o", dir.path("calls"), "-e", "trace=openat,fchmod,chmod,fchmodat"});
  harness::PipeRun run(dir, traced);
  ASSERT_TRUE(run.wait_for(expected::menu));
  struct stat status = {};
  ASSERT_EQ(::stat(dir.path(".dinggou.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 0);
  const std::string calls = dir.read("calls");
  EXPECT_EQ(calls.find("chmod"), std::string::npos) << calls;
  EXPECT_NE(calls.find("\".dinggou.lock\", O_RDWR|O_CREAT|O_EXCL"), std::string::npos) << calls;
}

// ---- refusals and their causes

// A folder that takes no new file, for each cause: said on standard error with the system's
// reason, beside the dialogue's own words.
TEST(LockFile, AFolderThatTakesNoFileSaysWhy) {
  if (harness::windows_program()) GTEST_SKIP() << "wine keeps files of its own elsewhere";
  const std::string full = "No space left on device";
  struct Case {
    const char* what;
    const char* inodes;  // the tmpfs's, or nullptr for a read-only view
    std::string error;
  };
  const Case cases[] = {
      // The left-over lock file of a copy that ran while the folder was writable.
      {"a read-only view with a lock file left in it", nullptr,
       expected::unwritable("Read-only file system")},
      {"no inode left", "nr_inodes=2", expected::no_new_file(full)},
      {"one inode left, which the lock file takes", "nr_inodes=3", expected::no_new_file(full)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir outer;
    std::string options = std::string("size=64k,") + (c.inodes != nullptr ? c.inodes : "");
    const harness::Tmpfs disk(outer.path("disk"), options.c_str());
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const WorkDir dir(disk.at());
    if (c.inodes == nullptr) dir.write(".dinggou.lock", "");
    const harness::View read_only(dir.path(), outer.path("view"), harness::View::Kind::read_only);
    if (c.inodes == nullptr && !read_only.mounted()) GTEST_SKIP() << read_only.why_not();
    const WorkDir where(c.inodes == nullptr ? read_only.at() : dir.path(), WorkDir::Existing{});
    const harness::Outcome run = harness::run_script(where, "0", {}, {.error_captured = true});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "cannot open file\n");
    EXPECT_SAME_BYTES(run.error, c.error);
    EXPECT_FALSE(dir.exists("shangpin.dat.new"));
  }
}

// The folder removed while a copy waits at its menu: the order it takes is not booked, and
// standard error says why.
TEST(LockFile, TheFolderRemovedWhileACopyWaits) {
  if (harness::windows_program()) GTEST_SKIP() << "a folder in use cannot be removed on Windows";
  WorkDir outer;
  const WorkDir dir(outer.path());
  harness::PipeRun run(dir, {}, {.error_captured = true});
  ASSERT_TRUE(run.wait_for(expected::menu));
  std::filesystem::remove_all(dir.path());
  run.send(order_pen);
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.output.find(expected::cannot_open), std::string::npos);
  EXPECT_EQ(end.output.find(expected::recorded), std::string::npos) << "booked";
  EXPECT_SAME_BYTES(end.error, expected::folder_gone("No such file or directory"));
}

// Another user's link at the order file's new name, put there while the program runs, in a
// folder where the program's user may remove it: removed as start-up would, never written
// through, and the order goes on.
TEST(LockFile, AnotherUsersLinkTheFolderLetsGo) {
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  WorkDir dir, elsewhere;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  elsewhere.write("target", "not the program's");
  harness::Process process;
  process.user = harness::nobody;
  harness::PipeRun run(dir, process, {.error_captured = true});
  ASSERT_TRUE(run.wait_for(expected::menu));
  ASSERT_EQ(::symlink(elsewhere.path("target").c_str(), dir.path("dinggou.dat.new").c_str()), 0);
  run.send(order_pen);
  const harness::Outcome end = run.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.output.find(expected::recorded), std::string::npos) << "not booked";
  EXPECT_EQ(end.error, "");
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_EQ(elsewhere.read("target"), "not the program's");
}

}  // namespace
