// Start-up, the main menu and the end of a run, on pipes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/expected.h"
#include "tests/harness.h"

namespace {

using harness::run_script;
using harness::WorkDir;

TEST(StartUp, WritesTheBuiltInCatalogue) {
  WorkDir dir;
  run_script(dir, "0");
  const std::string file = dir.read("shangpin.dat");
  // Asserted, since substr below throws on a file shorter than 792 bytes.
  ASSERT_EQ(file.size(), 880u);
  EXPECT_EQ(file, expected::catalogue_file());
  // The tenth record starts at 9 * 88 = 792 and opens with the number 10, low byte first. The
  // length 4 is given because the literal holds NULs.
  EXPECT_EQ(file.substr(9 * 88, 4), std::string("\x0A\0\0\0", 4));
  EXPECT_FALSE(dir.exists("dinggou.dat"));
}

TEST(StartUp, OverwritesAnOlderCatalogueFile) {
  WorkDir dir;
  // The text added at the end would outlast a rewrite that did not cut the file short.
  dir.write("shangpin.dat", expected::catalogue_file(1, 5) + "and more than ten records");
  run_script(dir, "0");
  EXPECT_EQ(dir.read("shangpin.dat"), expected::catalogue_file());
}

// Only "0" to "3" do anything at the menu; "0" ends the run whatever follows.
TEST(StartUp, MenuThenFarewellOnZero) {
  // The slash ends the hex escape: without it \xff0 would be one number too large for a char.
  for (const std::string script : {"0", "0123", "456789aZ\x1b\n \t\x7f\xb8\xd6\xff/0"}) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, script);
    EXPECT_EQ(run.output, expected::menu + expected::farewell) << testing::PrintToString(script);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(StartUp, EndOfInputAtTheMenuEndsWithALineBreak) {
  // One script is empty, the other holds only keys the menu passes over, so the menu is printed
  // once in both.
  for (const char* script : {"", "4x"}) {
    WorkDir dir;
    const harness::Outcome run = run_script(dir, script);
    EXPECT_EQ(run.output, expected::menu + "\n") << script;
    EXPECT_EQ(run.exit_code, 0) << script;
  }
}

TEST(StartUp, CatalogueFileThatCannotBeOpenedEndsTheRun) {
  WorkDir dir;
  // A folder at the name stops the open even for root, whom permission bits would not.
  ASSERT_EQ(::mkdir(dir.path("shangpin.dat").c_str(), 0755), 0);
  const harness::Outcome run = run_script(dir, "1");
  EXPECT_EQ(run.output, "cannot open file\n");
  EXPECT_EQ(run.exit_code, 1);
}

TEST(StartUp, EveryRecordNotWrittenWholeIsReported) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  WorkDir dir;
  // Through the link the program opens a device that takes the open but fails each write for want
  // of space. The errors come before the menu, and the run still exits with 0.
  ASSERT_EQ(::symlink("/dev/full", dir.path("shangpin.dat").c_str()), 0);
  const harness::Outcome run = run_script(dir, "0");
  EXPECT_EQ(run.output,
            expected::for_every_record("file write error\n") + expected::menu + expected::farewell);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartUp, ManyVisitsToTheMenuThenFarewellOnce) {
  WorkDir dir;
  std::string script, output;
  for (int i = 0; i < 2000; ++i) {
    // Each round opens the listing with 1 and leaves it with ESC, so 2000 rounds must give 2000
    // menus before the last one.
    script += "1\x1b";
    output += expected::menu + expected::browse() + "\n";
  }
  const harness::Outcome run = run_script(dir, script + "0");
  EXPECT_EQ(run.output, output + expected::menu + expected::farewell);
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
