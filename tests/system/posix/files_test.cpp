// The data files' real POSIX part, in-process, as the in-memory double is tested beside it:
// against a temporary folder (links, FIFOs, a folder, a file size limit, kept permission bits,
// the claim).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "system/byte_io.h"
#include "system/claim.h"
#include "system/file_system.h"

namespace {

namespace fs = goods::file_system;

// A folder of the test's own, the working folder while the test runs, as it is the program's.
class InAFolder : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string name = std::string(tmpdir != nullptr && *tmpdir == '/' ? tmpdir : "/tmp") +
                       "/dinggou-system-XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
    ASSERT_EQ(::getcwd(before_, sizeof before_), before_);
    ASSERT_EQ(::chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    fs::release_folder();
    (void)!::chdir(before_);
    (void)!std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  static void write(const char* name, const std::string& bytes, mode_t mode = 0644) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(name, mode), 0);
  }
  static std::string read(const char* name) {
    std::string bytes;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, n);
    if (fd >= 0) ::close(fd);
    return bytes;
  }
  static mode_t mode(const char* name) {
    struct stat status = {};
    return ::lstat(name, &status) == 0 ? status.st_mode : 0;
  }
  // A new file made, written and put in the place of `name`.
  static bool replaced(const char* name, const std::string& bytes) {
    const std::string new_name = std::string(name) + ".new";
    const int fd = fs::create_new(new_name.c_str(), name);
    if (fd < 0) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool whole = io::write_all(fd, data, bytes.size()) && fs::sync(fd);
    if (!fs::close(fd) || !whole) {
      fs::remove(new_name.c_str());
      return false;
    }
    if (fs::replace(new_name.c_str(), name, true)) return true;
    fs::remove(new_name.c_str());  // as the data files' rules do
    return false;
  }

  std::string folder_;
  char before_[4096] = {};
};

// A replacement keeps the bits of the program's own file exactly, whatever the umask, from the
// open that makes the new file; a new name gets 0666 less the umask.
TEST_F(InAFolder, KeptBits) {
  const mode_t mask = ::umask(077);
  write("own", "old", 0640);
  EXPECT_TRUE(replaced("own", "new"));
  EXPECT_EQ(mode("own") & 07777, 0640u);
  EXPECT_EQ(read("own"), "new");
  EXPECT_TRUE(replaced("fresh", "new"));
  EXPECT_EQ(mode("fresh") & 07777, 0600u);
  ::umask(mask);
}

// What stands at the name is replaced, never written through: a link (its target stays), a
// FIFO (never waited on); a folder at the name stays, and so does its name.
TEST_F(InAFolder, WhatStandsAtTheName) {
  write("target", "not the program's");
  ASSERT_EQ(::symlink("target", "link"), 0);
  EXPECT_TRUE(replaced("link", "new"));
  EXPECT_TRUE(S_ISREG(mode("link")));
  EXPECT_EQ(read("target"), "not the program's");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  EXPECT_EQ(fs::open_regular("fifo"), -1);
  EXPECT_TRUE(replaced("fifo", "new"));
  EXPECT_TRUE(S_ISREG(mode("fifo")));
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  EXPECT_FALSE(replaced("folder", "new"));
  EXPECT_TRUE(S_ISDIR(mode("folder")));
  EXPECT_EQ(mode("folder.new"), 0u) << "a new file left behind";
}

// A write past the file size limit is short (SIGXFSZ ignored, as the program's tests run it):
// the old file stays.
TEST_F(InAFolder, AFileSizeLimit) {
  write("name", "old");
  struct sigaction ignored = {}, before = {};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignored, &before);
  rlimit limit{}, was{};
  ::getrlimit(RLIMIT_FSIZE, &was);
  limit = {10, was.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_FALSE(replaced("name", std::string(100, 'x')));
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(read("name"), "old");
  EXPECT_EQ(mode("name.new"), 0u);
}

// The claim: the lock file readable by every user whatever the umask; another process, which
// claims once this one holds the folder, is refused; released, the name is gone.
TEST_F(InAFolder, TheClaim) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    char held;
    ::close(go[1]);
    const bool waited = ::read(go[0], &held, 1) == 1;
    ::_exit(waited && fs::claim_folder().claim == goods::Claim::another_copy ? 0 : 1);
  }
  ::close(go[0]);
  const mode_t mask = ::umask(077);
  EXPECT_EQ(fs::claim_folder().claim, goods::Claim::ours);
  ::umask(mask);
  EXPECT_EQ(mode(goods::lock_name) & 07777, 0644u);
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second claim was had";
  fs::release_folder();
  EXPECT_EQ(mode(goods::lock_name), 0u);
}

// Only the program's own file, that no one else may write, is its own.
TEST_F(InAFolder, OnlyOurs) {
  write("ours", "x", 0644);
  write("writable", "x", 0666);
  for (const auto& [name, expected] : {std::pair{"ours", true}, std::pair{"writable", false}}) {
    const int fd = fs::open_regular(name);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fs::only_ours(fd), expected) << name;
    (void)fs::close(fd);
  }
  char owner[goods::owner_size];
  EXPECT_FALSE(fs::owned_by_another("ours", owner));
}

}  // namespace
