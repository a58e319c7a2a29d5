#pragma once
// A temporary directory for one run of the program, removed with everything in it when the
// test ends.

#include <string>
#include <string_view>

namespace harness {

// The folder the tests make theirs in: TMPDIR where it is set, else /tmp.
const std::string& temporary_folder();

class WorkDir {
 public:
  WorkDir();                                    // made in temporary_folder()
  explicit WorkDir(const std::string& parent);  // made inside `parent`
  // The folder at `path` as it is, left there at the end: another view of a folder of a test's.
  struct Existing {};
  WorkDir(const std::string& path, Existing);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }
  bool exists(std::string_view name) const;
  // The file's bytes; "(no regular file)" for anything else, which is never read (a FIFO would
  // block).
  std::string read(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  // The process working in this folder whose name (as the system gives it, perhaps cut short)
  // begins with `name`; -1 if there is none. For a program a shell or wine started.
  int process(std::string_view name) const;

 private:
  std::string path_;
  bool owned_ = true;
};

}  // namespace harness
