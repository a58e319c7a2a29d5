#include "goods/files.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "goods/file_system.h"

namespace goods {
namespace fs = file_system;
namespace {

// False when the file is behind memory: its last write did not replace it whole.
bool catalogue_current = false;
// The records a scan could not read, until one reads them whole or the catalogue is written.
bool not_read[goods_count];
// The name the last write could not put its file at (the new one, or the name itself), or
// nullptr; and the system's reason.
const char* not_in_place_at = nullptr;
int not_in_place_error = 0;
// The system's reason the last write's bytes did not all reach the disk, or 0.
int not_whole_error = 0;

// Keeps the reason of the first call that failed in a write.
void keep_not_whole_error() {
  if (not_whole_error == 0) not_whole_error = fs::last_error();
}

// The new file, made. Where another user's file stands at its name (put there since start-up,
// which removes what a run left), it is removed where the folder allows, and the file made
// again; the program's own is never written through, nor removed while the program runs.
int make_new_file(const char* new_name, const char* name) {
  int fd = fs::create_new(new_name, name);
  if (fd < 0) {
    not_in_place_error = fs::last_error();
    char owner[owner_size];
    if (fs::cause_of(not_in_place_error) != Cause::exists ||
        !fs::owned_by_another(new_name, owner)) {
      return fd;
    }
    fs::remove(new_name);
    fd = fs::create_new(new_name, name);
    if (fd < 0) not_in_place_error = fs::last_error();
  }
  return fd;
}

// Whether the regular file at `name` holds exactly `bytes` (a catalogue's at the most), and is
// the program's own, which no one else may change.
bool holds(const char* name, std::span<const unsigned char> bytes) {
  const int fd = fs::open_regular(name);
  if (fd < 0) return false;
  unsigned char held[goods_count * product_size + 1];
  const std::size_t got = fs::only_ours(fd) ? fs::read_up_to(fd, held, sizeof held) : 0;
  (void)fs::close(fd);
  return got == bytes.size() && std::memcmp(held, bytes.data(), got) == 0;
}

// Writes `name` by way of `new_name`, as the header describes; `write_bytes` writes the new file
// and says whether all went. `synced` is false if the bytes went but a failure showed later, at
// sync or close. Whatever is not whole, the old file stays. Where `kept` is given and the file
// already holds exactly those bytes, it stays as it is, once the folder has shown that it takes
// a new file.
template <typename WriteBytes>
Written replace_file(const char* name, const char* new_name, Durably durably,
                     WriteBytes write_bytes, bool& synced,
                     std::span<const unsigned char> kept = {}) {
  synced = true;
  not_in_place_at = new_name;
  const int fd = make_new_file(new_name, name);
  if (fd < 0) return Written::not_in_place;
  not_in_place_at = nullptr;
  if (!kept.empty() && holds(name, kept)) {
    (void)fs::close(fd);
    fs::remove(new_name);
    return Written::whole;
  }
  not_whole_error = 0;
  const bool bytes_whole = write_bytes(fd);
  if (!bytes_whole) keep_not_whole_error();
  // What shows only at sync or close.
  bool late_ok = !bytes_whole || durably == Durably::no || fs::sync(fd);
  if (!late_ok) keep_not_whole_error();
  if (!fs::close(fd)) {
    keep_not_whole_error();
    late_ok = false;
  }
  if (bytes_whole) synced = late_ok;
  if (!bytes_whole || !late_ok) {
    fs::remove(new_name);
    return Written::not_whole;
  }
  if (fs::replace(new_name, name, durably == Durably::yes)) return Written::whole;
  not_in_place_error = fs::last_error();
  fs::remove(new_name);
  not_in_place_at = name;
  return Written::not_in_place;
}

}  // namespace

Claimed claim_folder() {
  Claimed claimed{fs::claim_folder(), fs::claim_error(), false, {}, false, {}};
  if (claimed.claim == Claim::ours || claimed.claim == Claim::none) {
    fs::remove(catalogue_file_new);
    fs::remove(order_file_new);
  }
  if (const NamedCopy* copy = fs::claim_owner()) {
    claimed.names_copy = true;
    claimed.copy = *copy;
  }
  if (const Barring* barring = fs::claim_barred_by()) {
    claimed.barred = true;
    claimed.barring = *barring;
  }
  return claimed;
}

Reason reason_of(int error, Language language) {
  Reason reason{fs::cause_of(error), {}};
  fs::system_words(error, language, reason.words);
  return reason;
}

void release_folder() { fs::release_folder(); }

void release_folder_in_handler() { fs::release_folder_in_handler(); }

NotInPlace not_in_place() {
  return {not_in_place_at,
          not_in_place_at == catalogue_file_new || not_in_place_at == order_file_new,
          not_in_place_error};
}

int not_whole_reason() { return not_whole_error; }

Standing standing_at(const char* name) { return fs::standing_at(name); }

const char* in_the_way(char (&owner)[owner_size]) {
  return not_in_place_at != nullptr && fs::owned_by_another(not_in_place_at, owner)
             ? not_in_place_at
             : nullptr;
}

CatalogueWrite write_catalogue(const product (&records)[goods_count], Durably durably) {
  CatalogueWrite result{Written::not_in_place, 0, true};
  unsigned char bytes[goods_count][product_size];
  for (int slot = 0; slot < goods_count; ++slot) encode(records[slot], bytes[slot]);
  catalogue_current = false;
  // Start-up writes the same catalogue time after time: a file that holds it already stays.
  const bool keep_same = durably == Durably::no;
  result.written = replace_file(
      catalogue_file, catalogue_file_new, durably,
      [&](int fd) {
        for (const auto& record : bytes) {
          if (!fs::write_all(fd, record, sizeof record)) ++result.short_records;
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
  const bool read = fs::read_at(fd_, record * product_size, bytes, sizeof bytes, got);
  if (read && got == sizeof bytes) decode(bytes, slot);
  // A file that ends before the record has nothing there to lose: memory stands for it.
  if (record < goods_count) not_read[record] = !read;
  if (!read && trouble_.kind == ScanTrouble::Kind::none) {
    trouble_.kind = ScanTrouble::Kind::unreadable;
    trouble_.error = fs::last_error();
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

Written write_order_line(const userproduct& line) {
  unsigned char bytes[userproduct_size];
  encode(line, bytes);
  bool synced = true;
  return replace_file(
      order_file, order_file_new, Durably::yes,
      [&](int fd) { return fs::write_all(fd, bytes, sizeof bytes); }, synced);
}

}  // namespace goods
