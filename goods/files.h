#pragma once
// The two data files in the working directory: the catalogue file "shangpin.dat", ten product
// records in slot order (880 bytes), and the order file "dinggou.dat", the latest order line
// (84 bytes). Every write truncates the file and writes it whole. Nothing here prints: callers
// report failures in their own words.

#include "goods/catalogue.h"
#include "goods/records.h"

namespace goods {

inline constexpr const char* catalogue_file = "shangpin.dat";
inline constexpr const char* order_file = "dinggou.dat";

// An open file, closed when its owner goes; there is one owner at a time.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&&) = delete;
  ~File() { (void)close(); }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // False if the file was open and closing it failed: what it buffered may be lost.
  [[nodiscard]] bool close();

 private:
  int fd_ = -1;
};

struct CatalogueWrite {
  bool opened;
  int short_records;  // records not written whole
};
// Writes the ten records, each as one 88-byte item, trying every record even after one has
// failed.
[[nodiscard]] CatalogueWrite write_catalogue(const product (&records)[goods_count]);

// A scan reads the catalogue file record by record into the slots of `pro`, just before each
// slot is compared, and never rewinds. While the last catalogue write failed in any way, the file
// is behind memory, and a scan reads nothing from it.
class Scan {
 public:
  Scan();
  // Reads the next record into `slot`; leaves the slot as it is once the file holds no whole
  // record more.
  void load_next(product& slot);

 private:
  File file_;
};

// The order file is opened, then written, in two steps, so that a caller can tell the user
// the order is taken only once the file is open.
[[nodiscard]] File open_order_file();
// Writes the line and closes the file; false if the line was not written whole.
[[nodiscard]] bool write_order_line(File file, const userproduct& line);

}  // namespace goods
