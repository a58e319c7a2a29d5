/*
 * Makes, inspects and removes the folder a test works in. The constructors settle the path and
 * whether the object owns it, and the destructor deletes the folder only for an owner. Lookups by
 * name go through that one path.
 */
#include "tests/harness/work_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace harness {

const std::string& temporary_folder() {
  static const std::string folder = [] {
    const char* set = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is passed over, so the path still holds after a change of working
    // folder.
    return std::string(set != nullptr && *set == '/' ? set : "/tmp");
  }();
  return folder;
}

WorkDir::WorkDir() : WorkDir(temporary_folder()) {}

WorkDir::WorkDir(const std::string& parent) {
  std::string name = parent + "/dinggou-test-XXXXXX";
  // mkdtemp writes the name it chose over the X's in the string's own buffer.
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = name;
}

WorkDir::WorkDir(const std::string& path, Existing) : path_(path), owned_(false) {}

WorkDir::~WorkDir() {
  if (!owned_) return;
  // Taking an error code keeps remove_all from throwing a file system error out of the destructor,
  // which would end the whole test process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool WorkDir::exists(std::string_view name) const {
  std::error_code ignored;
  // The link itself is looked at, so a dangling one counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ignored));
}

std::string WorkDir::read(std::string_view name) const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path(name), error)) return "(no regular file)";
  std::ifstream file(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WorkDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int WorkDir::process(std::string_view name) const {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    // An entry that is no process, or whose cwd cannot be read, gives an empty path and is
    // skipped.
    if (std::filesystem::read_symlink(entry.path() / "cwd", error) != path_) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string found;
    if (std::getline(comm, found) && found.starts_with(name)) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

}  // namespace harness
