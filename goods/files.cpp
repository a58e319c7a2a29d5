#include "goods/files.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "system/byte_io.h"
#include "system/claim.h"
#include "system/file_system.h"

namespace goods {
namespace fs = file_system;
namespace {

// False when the file is behind memory: its last write did not replace it whole.
bool catalogue_current = false;
// The records a scan could not read, until one reads them whole or the catalogue is written.
bool not_read[goods_count];

// Keeps the reason of the first call that failed in a write.
void keep_error(FileWrite& write) {
  if (write.error == 0) write.error = io::last_error();
}

// The new file, made. Where another user's file stands at its name (put there since start-up,
// which removes what a run left), it is removed where the folder allows, and the file made
// again; the program's own is never written through, nor removed while the program runs.
int make_new_file(const char* new_name, const char* name, int& error) {
  int fd = fs::create_new(new_name, name);
  if (fd < 0) {
    error = io::last_error();
    char owner[owner_size];
    if (io::cause_of(error) != io::Cause::exists || !fs::owned_by_another(new_name, owner)) {
      return fd;
    }
    fs::remove(new_name);
    fd = fs::create_new(new_name, name);
    if (fd < 0) error = io::last_error();
  }
  return fd;
}

// Notes why the file could not be put at `at` (the new file's name where `making` it failed):
// another user's file there, or what stands at the new file's name where something does.
void not_in_place(FileWrite& write, const char* at, bool making) {
  write.written = Written::not_in_place;
  write.making = making;
  write.in_the_way = fs::owned_by_another(at, write.owner);
  if (!write.in_the_way && making && io::cause_of(write.error) == io::Cause::exists) {
    write.standing = fs::standing_at(at);
  }
}

// Whether the regular file at `name` holds exactly `bytes` (a catalogue's at the most), and is
// the program's own, which no one else may change.
bool holds(const char* name, std::span<const unsigned char> bytes) {
  const int fd = fs::open_regular(name);
  if (fd < 0) return false;
  unsigned char held[goods_count * product_size + 1];
  const std::size_t got = fs::only_ours(fd) ? io::read_up_to(fd, held, sizeof held) : 0;
  (void)fs::close(fd);
  return got == bytes.size() && std::memcmp(held, bytes.data(), got) == 0;
}

// Writes `write.name` by way of `write.new_name`, as the header describes; `write_bytes` writes
// the new file and says whether all went. `synced` is false if the bytes went but a failure
// showed later, at sync or close. Whatever is not whole, the old file stays. Where `kept` is
// given and the file already holds exactly those bytes, it stays as it is, once the folder has
// shown that it takes a new file.
template <typename WriteBytes>
void replace_file(FileWrite& write, Durably durably, WriteBytes write_bytes, bool& synced,
                  std::span<const unsigned char> kept = {}) {
  synced = true;
  const int fd = make_new_file(write.new_name, write.name, write.error);
  if (fd < 0) return not_in_place(write, write.new_name, true);
  write.error = 0;
  if (!kept.empty() && holds(write.name, kept)) {
    (void)fs::close(fd);
    fs::remove(write.new_name);
    write.written = Written::whole;
    return;
  }
  const bool bytes_whole = write_bytes(fd);
  if (!bytes_whole) keep_error(write);
  // What shows only at sync or close.
  bool late_ok = !bytes_whole || durably == Durably::no || fs::sync(fd);
  if (!late_ok) keep_error(write);
  if (!fs::close(fd)) {
    keep_error(write);
    late_ok = false;
  }
  if (bytes_whole) synced = late_ok;
  if (!bytes_whole || !late_ok) {
    fs::remove(write.new_name);
    write.written = Written::not_whole;
    return;
  }
  if (fs::replace(write.new_name, write.name, durably == Durably::yes)) {
    write.written = Written::whole;
    return;
  }
  write.error = io::last_error();
  fs::remove(write.new_name);
  not_in_place(write, write.name, false);
}

}  // namespace

Claimed claim_folder() {
  const Claimed claimed = fs::claim_folder();
  if (claimed.claim == Claim::ours || claimed.claim == Claim::none) {
    fs::remove(catalogue_file_new);
    fs::remove(order_file_new);
  }
  return claimed;
}

Reason reason_of(int error, io::Language language) {
  Reason reason{io::cause_of(error), {}};
  io::system_words(error, language, reason.words);
  return reason;
}

void release_folder() { fs::release_folder(); }

void release_folder_in_handler() { fs::release_folder_in_handler(); }

CatalogueWrite write_catalogue(const product (&records)[goods_count], Durably durably) {
  CatalogueWrite result = {};
  result.name = catalogue_file;
  result.new_name = catalogue_file_new;
  unsigned char bytes[goods_count][product_size];
  for (int slot = 0; slot < goods_count; ++slot) encode(records[slot], bytes[slot]);
  catalogue_current = false;
  // Start-up writes the same catalogue time after time: a file that holds it already stays.
  const bool keep_same = durably == Durably::no;
  replace_file(
      result, durably,
      [&](int fd) {
        for (const auto& record : bytes) {
          if (!io::write_all(fd, record, sizeof record)) ++result.short_records;
        }
        return result.short_records == 0;
      },
      result.synced,
      keep_same ? std::span<const unsigned char>(bytes[0], sizeof bytes)
                : std::span<const unsigned char>());
  catalogue_current = result.written == Written::whole;
  if (catalogue_current) std::fill(std::begin(not_read), std::end(not_read), false);
  return result;
}

Scan::Scan() : fd_(-1), next_(0), trouble_{ScanTrouble::Kind::none, 0, {}}, said_(false) {
  if (!catalogue_current) return;
  fd_ = fs::open_regular(catalogue_file);
  if (fd_ >= 0 && !fs::owned_by_us(fd_, trouble_.owner)) {
    trouble_.kind = ScanTrouble::Kind::not_ours;
    (void)fs::close(fd_);
    fd_ = -1;
  }
}

Scan::~Scan() {
  if (fd_ >= 0) (void)fs::close(fd_);
}

void Scan::load_next(product& slot) {
  if (fd_ < 0) return;
  unsigned char bytes[product_size];
  std::size_t got = 0;
  const std::size_t record = next_++;
  const bool read = io::read_at(fd_, record * product_size, bytes, sizeof bytes, got);
  if (read && got == sizeof bytes) decode(bytes, slot);
  // A file that ends before the record has nothing there to lose: memory stands for it.
  if (record < goods_count) not_read[record] = !read;
  if (!read && trouble_.kind == ScanTrouble::Kind::none) {
    trouble_.kind = ScanTrouble::Kind::unreadable;
    trouble_.error = io::last_error();
  }
}

bool catalogue_read_whole() {
  return std::none_of(std::begin(not_read), std::end(not_read), [](bool n) { return n; });
}

ScanTrouble Scan::trouble() {
  if (said_) return {ScanTrouble::Kind::none, 0, {}};
  said_ = trouble_.kind != ScanTrouble::Kind::none;
  return trouble_;
}

FileWrite write_order_line(const userproduct& line) {
  unsigned char bytes[userproduct_size];
  encode(line, bytes);
  FileWrite result = {};
  result.name = order_file;
  result.new_name = order_file_new;
  bool synced = true;
  replace_file(
      result, Durably::yes, [&](int fd) { return io::write_all(fd, bytes, sizeof bytes); }, synced);
  return result;
}

}  // namespace goods
