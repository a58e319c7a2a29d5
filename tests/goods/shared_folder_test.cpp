// A folder that other users share (the system's temporary folder, a shop's common folder): the
// program trusts only its own user's files, makes none that others may read where the file it
// replaces let them not, and says whose file stands in its way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "encoding/gbk.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"

namespace {

using encoding::gbk;
using harness::WorkDir;

const std::string order_pen = gbk<"2钢笔\nx"> + expected::entered(0, 0, 5).typed + "NYx0";

class SharedFolder : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = harness::no_other_user()) GTEST_SKIP() << why;
  }

  // `name` in `dir` with `bytes`, the user nobody's, with `mode`.
  static void plant(const WorkDir& dir, const char* name, const std::string& bytes, mode_t mode) {
    dir.write(name, bytes);
    ASSERT_EQ(::chown(dir.path(name).c_str(), harness::nobody, harness::nobody), 0);
    ASSERT_EQ(::chmod(dir.path(name).c_str(), mode), 0);
  }

  static harness::Process with_umask_022() {
    harness::Process process;
    process.umask = 022;
    return process;
  }
};

struct Owned {
  uid_t owner;
  mode_t mode;
  bool operator==(const Owned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owned& o) {
  return out << "owner " << o.owner << ", mode 0" << std::oct << o.mode << std::dec;
}

Owned owned(const WorkDir& dir, const char* name) {
  struct stat status = {};
  if (::lstat(dir.path(name).c_str(), &status) != 0) return {0, 0};
  return {status.st_uid, status.st_mode & 07777};
}

std::string in_the_way(const char* name) {
  return expected::in_the_way(name, harness::user_name());
}

// Another user's files at the data files' names, in a folder where the program may replace
// them: they lend neither their permission bits nor, for the catalogue, their bytes.
TEST_F(SharedFolder, AnotherUsersFilesAreReplacedAsNew) {
  WorkDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  plant(dir, "dinggou.dat", expected::order_file(2, 9), 0666);
  plant(dir, "shangpin.dat", expected::catalogue_file(), 0666);
  const harness::Outcome run = harness::run_script(dir, order_pen, with_umask_022());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(owned(dir, "dinggou.dat"), (Owned{0, 0644}));
  EXPECT_EQ(owned(dir, "shangpin.dat"), (Owned{0, 0644}));
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
}

// A catalogue file that holds the built-in catalogue stays at start-up only where it is the
// user's own and no one else may write it: else its owner, or anyone, could change prices and
// stock under the program.
TEST_F(SharedFolder, StartUpKeepsOnlyACatalogueOfItsOwn) {
  struct Case {
    const char* what;
    bool others;
    mode_t mode;
    bool kept;
  };
  const Case cases[] = {
      {"the user's own, 0644", false, 0644, true},
      {"the user's own, others may write it", false, 0666, false},
      {"another user's", true, 0644, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    dir.write("shangpin.dat", expected::catalogue_file());
    if (c.others) {
      ASSERT_EQ(::chown(dir.path("shangpin.dat").c_str(), harness::nobody, 0), 0);
    }
    ASSERT_EQ(::chmod(dir.path("shangpin.dat").c_str(), c.mode), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(dir.path("shangpin.dat").c_str(), &before), 0);
    EXPECT_EQ(harness::run_script(dir, "0", with_umask_022()).exit_code, 0);
    struct stat after = {};
    ASSERT_EQ(::stat(dir.path("shangpin.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
  }
}

// Another user's catalogue moved over the program's own while it waits at its menu, in a
// folder everyone may write: no scan reads it (its prices and stock are not the program's), each
// says so, and the order is booked from what the program holds, into a file of its own.
TEST_F(SharedFolder, AnotherUsersCatalogueMidRunIsNotRead) {
  WorkDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  harness::PipeRun run(dir, with_umask_022(), {.error_captured = true});
  ASSERT_TRUE(run.wait_for(expected::menu));
  expected::Goods forged = expected::catalogue[0];
  forged.price = 0.01f;
  forged.stock = 5000;
  plant(dir, "forged", expected::record(forged) + expected::catalogue_file().substr(88), 0644);
  ASSERT_EQ(::rename(dir.path("forged").c_str(), dir.path("shangpin.dat").c_str()), 0);
  run.send(order_pen);
  const harness::Outcome end = run.finish();
  const std::string not_read =
      "dinggou: shangpin.dat belongs to another user (nobody) and is not read;\n"
      "  the goods are shown as this dinggou holds them\n";
  EXPECT_SAME_BYTES(end.error, not_read + not_read) << "the search's and the number's";
  EXPECT_NE(end.output.find(expected::rows[0]), std::string::npos);
  EXPECT_NE(end.output.find(expected::recorded), std::string::npos);
  EXPECT_SAME_BYTES(dir.read("dinggou.dat"), expected::order_file(1, 5));
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file(1, 5));
  EXPECT_EQ(owned(dir, "shangpin.dat"), (Owned{0, 0644}));
}

// In a folder shared with the sticky bit, another user's file at a name the program must
// replace or make cannot be removed: the program says whose it is and who may remove it, on
// standard error, beside the dialogue's own words. (Root may remove anything: the program runs
// as nobody, the file is root's.)
TEST_F(SharedFolder, AnotherUsersFileInTheWay) {
  struct Case {
    const char* name;
    std::string script, output;
    int exit_code;
  };
  const std::string start_refused = "cannot open file\n";
  const std::string order_refused = expected::menu + expected::name_prompt +
                                    expected::name_echo(gbk<"钢笔">) + expected::rows[0] +
                                    expected::name_count(1) + expected::proceed + "\n" +
                                    expected::entered(0, 0, 5).shown + expected::cannot_open;
  const Case cases[] = {
      {"shangpin.dat.new", "0", start_refused, 1},
      {"shangpin.dat", "0", start_refused, 1},
      {"dinggou.dat.new", order_pen, order_refused, 0},
      {"dinggou.dat", order_pen, order_refused, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    dir.write(c.name, "");
    harness::Process process;
    process.user = harness::nobody;
    const harness::Outcome run =
        harness::run_script(dir, c.script, process, {.error_captured = true});
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_SAME_BYTES(run.output.substr(0, c.output.size()), c.output);
    EXPECT_EQ(run.error, in_the_way(c.name));
    EXPECT_EQ(owned(dir, c.name).owner, 0u);
  }
}

// With its standard output and error closed, the program's screens never land in a file it
// opens: the lock file, in a folder its user may write but not read, is not descriptor 1 or 2.
// An output that was closed is a failure at the end, as any output that cannot be written.
TEST_F(SharedFolder, ClosedStreamsAreNotTheLockFile) {
  WorkDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), harness::nobody, harness::nobody), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0300), 0);
  harness::Process process;
  process.user = harness::nobody;
  process.output_closed = process.error_closed = true;
  harness::PipeRun run(dir, process);
  EXPECT_GT(run.wait_for_open(dir.path(".dinggou.lock")), 2);
  run.send("0");
  EXPECT_EQ(run.finish().exit_code, 1);
  EXPECT_SAME_BYTES(dir.read("shangpin.dat"), expected::catalogue_file());
}

}  // namespace
