// One copy of the program to a folder, in every folder where a lock can be had: one the user
// may write but not read, one shared by two users, one where a lock on the folder itself fails;
// and said on standard error where no lock can be had at all. The claim's lock file is there
// while the program runs, and gone after it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"
#include "tests/harness/reasons.h"

namespace {

using encoding::gbk;
using harness::WorkDir;

// The refusal of a second copy while a first holds the folder: another copy, named as the lock
// file's line names it.
std::string refused_in(const WorkDir& dir) {
  return expected::another_copy_named(expected::copy_in(dir.read(".dinggou.lock")));
}
const std::string order_pen = gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed + "NYx0";

harness::Process as(int user) {
  harness::Process process;
  process.user = user;
  return process;
}

// A first copy runs in the folder; a second, started meanwhile, is refused and touches
// nothing; the first then records an order there and ends, its lock file gone with it.
void expect_one_copy(const WorkDir& dir, const harness::Process& first,
                     const harness::Process& second) {
  harness::PipeRun running(dir, first);
  ASSERT_TRUE(running.wait_for(expected::menu));
  const std::string refused = refused_in(dir);
  const harness::Outcome other = harness::run_script(dir, "0", second, {.error_captured = true});
  EXPECT_EQ(other.exit_code, 1);
  EXPECT_EQ(other.output, "");
  EXPECT_SAME_BYTES(other.error, refused);
  running.send(order_pen);
  const harness::Outcome end = running.finish();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.output.find(expected::recorded), std::string::npos) << "the order was not booked";
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
}

// The mode of what stands at `name` in `dir`, 0 for nothing.
mode_t mode_of(const WorkDir& dir, const char* name) {
  struct stat status = {};
  return ::lstat(dir.path(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(Claim, ASecondCopyIsRefusedWhereverALockCanBeHad) {
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    mode_t mode;
    int owner, first, second;  // users; -1: the tests' own (root)
    int umask = 022;           // the first copy's
  };
  const Case cases[] = {
      {"a folder of one's own", 0700, -1, -1, -1},
      // Its owner may make files in it, not list it: no lock on the folder itself.
      {"a folder its owner may write but not read", 0300, harness::nobody, harness::nobody,
       harness::nobody},
      // The other user may not read the folder, nor write the lock file root made.
      {"a folder two users share, root's copy first", 0733, -1, -1, harness::nobody},
      {"a folder two users share, the other's copy first", 0733, -1, harness::nobody, -1},
      // A umask that lets no one else read what the first copy makes.
      {"a shared folder, the first copy's umask 077", 0733, -1, -1, harness::nobody, 077},
      {"a shared folder, the other's umask 077", 0733, -1, harness::nobody, -1, 077},
      {"a folder everyone may write, umask 077", 0777, -1, -1, harness::nobody, 077},
      {"a sticky folder everyone may write, umask 077", 01777, -1, harness::nobody, -1, 077},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    if (c.owner >= 0) {
      ASSERT_EQ(::chown(dir.path().c_str(), c.owner, c.owner), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
    harness::Process first = as(c.first);
    first.umask = c.umask;
    expect_one_copy(dir, first, as(c.second));
  }
}

// The lock file holds nothing: every user may read it, whatever the umask, so that every copy
// may lock it.
TEST(Claim, TheLockFileIsReadableByEveryUser) {
  if (harness::windows_program()) GTEST_SKIP() << "no permission bits on Windows";
  WorkDir dir;
  harness::Process process;
  process.umask = 077;
  harness::PipeRun running(dir, process);
  ASSERT_TRUE(running.wait_for(expected::menu));
  EXPECT_EQ(mode_of(dir, ".dinggou.lock"), 0644u);
  running.send("0");
  EXPECT_EQ(running.finish().exit_code, 0);
}

// A lock file that another user's copy made, which no one else may open (the Windows program
// under a wine server whose umask is 077, a copy of old): its copy may be running, and nothing
// tells that it is not, so it is never taken for a left-over nor removed. The refusal says whose
// it is and who may remove it: the user, where the folder lets them, or its owner.
TEST(Claim, ALockFileThatCannotBeReadIsNeverTaken) {
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  const std::string line = "dinggou windows 32 134435978591180370 2027-01-05T04:44:19Z VM root\n";
  for (const mode_t folder : {mode_t{0777}, mode_t{0733}, mode_t{01777}}) {
    SCOPED_TRACE(folder);
    WorkDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), folder), 0);
    dir.write(".dinggou.lock", line);
    ASSERT_EQ(::chmod(dir.path(".dinggou.lock").c_str(), 0600), 0);
    const harness::Outcome run =
        harness::run_script(dir, order_pen, as(harness::nobody), {.error_captured = true});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_SAME_BYTES(run.error, expected::lock_file_unreadable("root", folder != 01777));
    EXPECT_FALSE(dir.exists("shangpin.dat"));
    EXPECT_EQ(mode_of(dir, ".dinggou.lock"), 0600u);
    EXPECT_SAME_BYTES(dir.read(".dinggou.lock"), line);
  }
}

// A folder its user may not write: one message says so and what to do, with the dialogue's own
// words, and no warning about locks.
TEST(Claim, AFolderThatCannotBeWritten) {
  if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  WorkDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const harness::Outcome run =
      harness::run_script(dir, "0", as(harness::nobody), {.error_captured = true});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "cannot open file\n");
  EXPECT_EQ(run.error, expected::unwritable("Permission denied"));
}

// A lock on the folder that the lock file does not share is another program's: said so, and
// nothing touched.
TEST(Claim, AFolderLockedByAnotherProgram) {
  if (harness::windows_program()) GTEST_SKIP() << "a lock of the system under wine";
  WorkDir dir;
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);  // as `flock -n DIR command` holds it
  const harness::Outcome run = harness::run_script(dir, "0", {}, {.error_captured = true});
  ::close(folder);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "dinggou: this folder is locked by another program\n");
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
  EXPECT_FALSE(dir.exists("shangpin.dat"));
}

// The claim's messages are in the user's language, in the locale's encoding (on Windows, off
// the console, in the code page of Chinese Windows), with the system's word for a folder.
TEST(Claim, MessagesInTheUsersLanguage) {
  WorkDir dir;
  harness::PipeRun running(dir);
  ASSERT_TRUE(running.wait_for(expected::menu));
  const expected::Copy copy = expected::copy_in(dir.read(".dinggou.lock"));
  const std::string folder_in_use =
      harness::windows_program()
          ? gbk<"dinggou：另一个 dinggou 正在这个文件夹中运行，请等它退出后再启动\n">
          : gbk<"dinggou：另一个 dinggou 正在这个目录中运行，请等它退出后再启动\n">;
  const std::string chinese = folder_in_use + gbk<"  .dinggou.lock 记着：主机 "> + copy.host +
                              gbk<"（"> + copy.build + gbk<"）上用户 "> + copy.user + gbk<" 的 "> +
                              copy.process + gbk<" 号进程，\n  从 "> + copy.since + gbk<" 开始\n">;
  const std::string in_utf8 = harness::windows_program() ? chinese : harness::utf8_of(chinese);
  struct Case {
    const char* locale;
    std::string error;
  };
  const Case cases[] = {
      {"LC_ALL=C", expected::another_copy_named(copy)},
      {"LANG=zh_CN.GBK", chinese},
      {"LANG=zh_CN.UTF-8", in_utf8},
      {"LC_ALL=zh_TW.UTF-8", in_utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    harness::Process second;
    second.locale = {c.locale};
    const harness::Outcome other = harness::run_script(dir, "0", second, {.error_captured = true});
    EXPECT_EQ(other.exit_code, 1);
    EXPECT_SAME_BYTES(other.error, c.error);
  }
  running.send("0");
  EXPECT_EQ(running.finish().exit_code, 0);
}

// On NFS and elsewhere a lock on the folder itself may fail: the lock file still claims it.
TEST(Claim, ALockOnTheFolderThatFails) {
  for (const char* error : {"EBADF", "ENOLCK", "EOPNOTSUPP", "EINVAL"}) {
    SCOPED_TRACE(error);
    if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
    harness::Process traced;  // the first flock is the folder's
    traced.wrapper = harness::under_strace(
        {"-e", "trace=flock", "-e", std::string("inject=flock:error=") + error + ":when=1"});
    WorkDir dir;
    expect_one_copy(dir, traced, traced);
  }
}

// Where no lock works at all, the program runs unclaimed, and says so, with the system's
// reason in the user's language.
TEST(Claim, NoLockAtAll) {
  if (const char* why = harness::no_strace()) GTEST_SKIP() << why;
  struct Case {
    const char* locale;
    std::string error;
  };
  const Case cases[] = {
      {"C", expected::no_lock("No locks available")},
      {"zh_CN.GBK", gbk<"dinggou：这个目录无法加锁（"> +
                        harness::chinese_reason(ENOLCK, "zh_CN.GBK", gbk<"没有可用的锁">) +
                        gbk<"），\n  无法阻止另一个 dinggou 同时在这里运行\n">},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    harness::Process traced{.locale = {std::string("LANG=") + c.locale}};
    traced.wrapper =
        harness::under_strace({"-e", "trace=flock", "-e", "inject=flock:error=ENOLCK"});
    WorkDir dir;
    // What an interrupted run left goes as it goes where the claim holds: else no file is made.
    dir.write("shangpin.dat.new", "left");
    dir.write("dinggou.dat.new", "left");
    const harness::Outcome run =
        harness::run_script(dir, order_pen, traced, {.error_captured = true});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_SAME_BYTES(run.error, c.error);
    EXPECT_NE(run.output.find(expected::recorded), std::string::npos) << "not booked";
    EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
    EXPECT_FALSE(dir.exists(".dinggou.lock")) << "the lock file this copy made stays";
    EXPECT_FALSE(dir.exists("shangpin.dat.new") || dir.exists("dinggou.dat.new"));
  }
}

// The lock the Windows program takes under wine is a POSIX record lock on the lock file, which
// an open file description lock meets: held by another process, it refuses the program as the
// Windows program's own would.
TEST(Claim, ARecordLockOnTheLockFileRefuses) {
  if (harness::windows_program()) GTEST_SKIP() << "the Windows program's lock is tested under wine";
  WorkDir dir;
  const int fd = ::open(dir.path(".dinggou.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_len = 1;  // the one byte the Windows program locks
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &range), 0);
  const harness::Outcome run = harness::run_script(dir, "0", {}, {.error_captured = true});
  ::close(fd);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_SAME_BYTES(run.error, expected::another_copy_by_lock);
  EXPECT_FALSE(dir.exists("shangpin.dat"));
}

// The lock file is made while the program runs and removed when it ends; one left by a copy
// that was killed is taken over.
TEST(Claim, TheLockFileWhileTheProgramRuns) {
  if (harness::windows_program()) {
    GTEST_SKIP() << "the Windows program's lock file is its own, deleted as it is closed";
  }
  WorkDir dir;
  {
    harness::PipeRun run(dir);
    ASSERT_TRUE(run.wait_for(expected::menu));
    EXPECT_TRUE(dir.exists(".dinggou.lock"));
    run.send("0");
    EXPECT_EQ(run.finish().exit_code, 0);
    EXPECT_FALSE(dir.exists(".dinggou.lock"));
  }
  dir.write(".dinggou.lock", "");
  const harness::Outcome again = harness::run_script(dir, "0");
  EXPECT_SAME_BYTES(again.output, expected::menu + expected::farewell);
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_FALSE(dir.exists(".dinggou.lock"));
}

}  // namespace
