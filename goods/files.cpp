#include "goods/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// Every data file is opened with these. The files are byte images of their records: where the
// system would translate line breaks (Windows), it must not. Elsewhere: close-on-exec.
#ifdef O_BINARY
constexpr int open_flags = O_BINARY;
#else
constexpr int open_flags = O_CLOEXEC;
#endif

File open_for_writing(const char* name) {
  return File(::open(name, O_WRONLY | O_CREAT | O_TRUNC | open_flags, 0666));
}

}  // namespace

bool File::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

CatalogueWrite write_catalogue(const product (&records)[goods_count]) {
  CatalogueWrite result{false, 0};
  catalogue_current = false;
  File file = open_for_writing(catalogue_file);
  if (!file.is_open()) return result;
  result.opened = true;
  for (const product& record : records) {
    unsigned char bytes[product_size];
    encode(record, bytes);
    if (!write_all(file.fd(), bytes, sizeof bytes)) ++result.short_records;
  }
  catalogue_current = file.close() && result.short_records == 0;
  return result;
}

Scan::Scan() : file_(catalogue_current ? ::open(catalogue_file, O_RDONLY | open_flags) : -1) {}

void Scan::load_next(product& slot) {
  if (!file_.is_open()) return;
  unsigned char bytes[product_size];
  if (read_up_to(file_.fd(), bytes, sizeof bytes) == sizeof bytes) decode(bytes, slot);
}

File open_order_file() { return open_for_writing(order_file); }

bool write_order_line(File file, const userproduct& line) {
  unsigned char bytes[userproduct_size];
  encode(line, bytes);
  const bool whole = write_all(file.fd(), bytes, sizeof bytes);
  return file.close() && whole;
}

}  // namespace goods
