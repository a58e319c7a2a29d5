#include "goods/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "goods/state.h"

namespace goods {
namespace {

// False when the file is behind memory: its last write failed to open or left a record short.
bool catalogue_current = false;

bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `size` bytes, fewer only at the end of the file or on an error.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int open_for_writing(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

}  // namespace

CatalogueWrite write_catalogue() {
  CatalogueWrite result{false, 0};
  const int fd = open_for_writing(catalogue_file);
  catalogue_current = false;
  if (fd < 0) return result;
  result.opened = true;
  for (const product& record : pro) {
    unsigned char bytes[product_size];
    encode(record, bytes);
    if (!write_all(fd, bytes, sizeof bytes)) ++result.short_records;
  }
  const bool closed = ::close(fd) == 0;
  catalogue_current = closed && result.short_records == 0;
  return result;
}

Scan begin_scan() {
  if (!catalogue_current) return Scan{-1};
  return Scan{::open(catalogue_file, O_RDONLY | O_CLOEXEC)};
}

void load_next(Scan& scan, product& slot) {
  if (scan.fd < 0) return;
  unsigned char bytes[product_size];
  if (read_up_to(scan.fd, bytes, sizeof bytes) == sizeof bytes) decode(bytes, slot);
}

void end_scan(Scan& scan) {
  if (scan.fd >= 0) ::close(scan.fd);
  scan.fd = -1;
}

OrderFile open_order_file() { return OrderFile{open_for_writing(order_file)}; }

bool write_order_line(OrderFile file, const userproduct& line) {
  unsigned char bytes[userproduct_size];
  encode(line, bytes);
  const bool whole = write_all(file.fd, bytes, sizeof bytes);
  ::close(file.fd);
  return whole;
}

}  // namespace goods
