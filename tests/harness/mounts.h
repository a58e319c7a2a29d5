#pragma once
// Folders on mounts of a test's own, for as long as the object lives: a small tmpfs, a second
// view of a folder (bindfs, whose locks do not reach the first view, as a network folder's
// between machines may not), a read-only view. Each says why where it cannot be had, for the
// test to skip with.

#include <string>

namespace harness {

class Mount {
 public:
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount();
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::string& at() const { return at_; }

 protected:
  explicit Mount(const std::string& at);
  std::string at_, why_not_;
  bool mounted_ = false;
  bool fuse_ = false;
};

// A tmpfs at `at`, made for it, with these options (size=8k, nr_inodes=4); none where `at` is
// empty.
class Tmpfs : public Mount {
 public:
  Tmpfs(const std::string& at, const char* options);
};

// `folder` again at `at`, made for it: through bindfs, or bound read-only by the system.
class View : public Mount {
 public:
  enum class Kind { bindfs, read_only };
  View(const std::string& folder, const std::string& at, Kind kind);
};

}  // namespace harness
