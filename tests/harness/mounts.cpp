#include "tests/harness/mounts.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace harness {

Mount::Mount(const std::string& at) : at_(at) {
  if (!at.empty()) std::filesystem::create_directory(at);
}

Mount::~Mount() {
  if (!mounted_) return;
  // A FUSE mount goes with its server; the system's at once, or once nothing holds it.
  if (::umount2(at_.c_str(), 0) != 0) (void)::umount2(at_.c_str(), MNT_DETACH);
}

Tmpfs::Tmpfs(const std::string& at, const char* options) : Mount(at) {
  if (at.empty()) return;
  mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  if (!mounted_) why_not_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
}

namespace {

// Runs bindfs in the foreground of a child of its own, until the mount is there; false if it
// ends first.
bool run_bindfs(const std::string& folder, const std::string& at, std::string& why) {
  if (::access("/usr/bin/bindfs", X_OK) != 0) {
    why = "no bindfs here (Debian: bindfs)";
    return false;
  }
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    why = std::string("no FUSE here: /dev/fuse: ") + std::strerror(errno);
    return false;
  }
  struct stat before = {};
  (void)::stat(at.c_str(), &before);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/usr/bin/bindfs", "bindfs", folder.c_str(), at.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  (void)::waitpid(child, &status, 0);  // it goes to the background once the mount is made
  struct stat after = {};
  const bool made = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    ::stat(at.c_str(), &after) == 0 && after.st_dev != before.st_dev;
  if (!made)
    why = "bindfs could not mount a second view here (status " +
          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  return made;
}

}  // namespace

View::View(const std::string& folder, const std::string& at, Kind kind) : Mount(at) {
  if (kind == Kind::bindfs) {
    mounted_ = run_bindfs(folder, at, why_not_);
    fuse_ = true;
    return;
  }
  mounted_ = ::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (mounted_ &&
      ::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why_not_ = std::string("no read-only view can be made here: ") + std::strerror(errno);
    (void)::umount2(at.c_str(), MNT_DETACH);
    mounted_ = false;
  } else if (!mounted_) {
    why_not_ = std::string("no view can be bound here: ") + std::strerror(errno);
  }
}

}  // namespace harness
