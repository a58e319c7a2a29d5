#pragma once
// The two data files in the working directory: the catalogue file "shangpin.dat", ten product
// records in slot order (880 bytes), and the order file "dinggou.dat", the latest order line
// (84 bytes). Every write truncates the file and writes it whole. Nothing here prints: callers
// report failures in their own words.

#include "goods/records.h"

namespace goods {

inline constexpr const char* catalogue_file = "shangpin.dat";
inline constexpr const char* order_file = "dinggou.dat";

struct CatalogueWrite {
  bool opened;
  int short_records;  // records not written whole
};

// Writes the ten records of `pro`, each as one 88-byte item, trying every record even after one
// has failed.
[[nodiscard]] CatalogueWrite write_catalogue();

// A scan reads the catalogue file record by record into the slots of `pro`, just before each
// slot is compared, and never rewinds. While the last catalogue write failed in any way, the file
// is behind memory, and a scan reads nothing from it.
struct Scan {
  int fd;  // -1: nothing to read, the slots keep what memory holds
};
[[nodiscard]] Scan begin_scan();
// Reads the next record into `slot`; leaves the slot as it is once the file holds no whole
// record more.
void load_next(Scan& scan, product& slot);
void end_scan(Scan& scan);

// The order file is opened, then written, in two steps, so that a caller can tell the user
// the order is taken only once the file is open.
struct OrderFile {
  int fd;  // -1: it could not be opened
};
[[nodiscard]] OrderFile open_order_file();
// Writes the line and closes the file; false if the line was not written whole.
[[nodiscard]] bool write_order_line(OrderFile file, const userproduct& line);

}  // namespace goods
