#pragma once
// The two data files in the working directory: the catalogue file "shangpin.dat", ten product
// records in slot order (880 bytes), and the order file "dinggou.dat", the latest order line
// (84 bytes). Nothing here prints: callers report failures in their own words.
//
// A file is never truncated or written in place. Each write makes a new file beside it (its
// name with ".new", with the permission bits of the file it replaces), writes it whole, syncs
// it, and only then renames it over the name and syncs the folder as far as the folder allows:
// at any instant, a crash or power loss included, each name holds its old bytes or its new
// ones, and once the new file has the name it is written. A ".new" file left by a crash is
// removed at the next start. Start-up's write of the catalogue, which every start makes again
// from the built-in catalogue, is replaced whole and at once the same way, without the syncs;
// a file that already holds exactly the built-in catalogue stays as it is (the folder having
// shown, by the new file it let the program make, that the catalogue could be written).

#include "goods/records.h"
#include "system/byte_io.h"
#include "system/claim.h"
#include "system/words.h"

namespace goods {

inline constexpr const char* catalogue_file = "shangpin.dat";
inline constexpr const char* order_file = "dinggou.dat";
inline constexpr const char* catalogue_file_new = "shangpin.dat.new";
inline constexpr const char* order_file_new = "dinggou.dat.new";

// Claims the working folder for this run (see system/claim.h) and removes what a crashed run
// left in it; where the folder is not the program's to use, nothing is touched.
[[nodiscard]] Claimed claim_folder();
// At the end of the run: what the claim made goes. In a signal handler, the second.
void release_folder();
void release_folder_in_handler();

enum class Written {
  whole,         // in place (and synced, where it was asked to be)
  not_in_place,  // the new file could not be made, or could not take the name's place
  not_whole,     // its bytes were not all written, or not synced
};

// How a write reaches the disk: synced before it takes the name, or as the system writes it out.
enum class Durably { yes, no };

// What came of the write of a data file, with what kept it from being whole: the file, its new
// file, which of the two names the new file could not be put at and what stands there, and the
// system's reason.
struct FileWrite {
  Written written;
  const char* name;      // the data file: catalogue_file or order_file
  const char* new_name;  // the new file beside it
  // Not in place: whether it was the new file that could not be made (else it could not take
  // the name's place), and whether another user's file stands at that name, and whose.
  bool making;
  bool in_the_way;
  char owner[owner_size];
  // The new file not made for something at its name (io::Cause::exists): what stands there.
  Standing standing;
  // The system's reason for the call that failed: the making or the renaming where it is not in
  // place, else the first write, sync or close that failed; 0 where none did.
  int error;
};

struct CatalogueWrite : FileWrite {
  int short_records;  // records not written whole
  bool synced;        // false if the records were written but could not be synced
};
// Writes the ten records to a new catalogue file, each as one 88-byte item, trying every record
// even after one has failed; it replaces the old one only if it is whole (and synced). Not
// durably, as at start-up, a file that holds the same bytes already stays.
[[nodiscard]] CatalogueWrite write_catalogue(const product (&records)[goods_count],
                                             Durably durably = Durably::yes);

// What kept a scan from the catalogue file as it stands: another user's file, which it does
// not read (one put over the program's own while it ran), or a record it could not read.
struct ScanTrouble {
  enum class Kind { none, not_ours, unreadable } kind;
  int error;               // the system's reason, for a record not read
  char owner[owner_size];  // the file's owner, for another user's file
};

// A scan reads the catalogue file record by record into the slots of `pro`, just before each
// slot is compared, and never rewinds: the n-th load reads the n-th record, at its own place in
// the file, so that a record that could not be read leaves its slot as memory has it and moves
// no record after it to another slot. While the last catalogue write failed in any way, the
// file is behind memory, and a scan reads nothing from it; nor does it from a name that holds
// no regular file, or another user's file.
class Scan {
 public:
  Scan();
  ~Scan();
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;
  // Reads the next record into `slot`; leaves the slot as it is once the file holds no whole
  // record more, and where that record cannot be read.
  void load_next(product& slot);
  // What kept the scan from the file, the first such thing, once; after that, none.
  [[nodiscard]] ScanTrouble trouble();

 private:
  int fd_;
  std::size_t next_;     // the record the next load reads
  ScanTrouble trouble_;  // the first
  bool said_;
};

// False while a record that a scan could not read has been neither read whole since nor
// written: memory then holds in its slot what the program had before, not what the file holds,
// and an order, which writes the whole catalogue back, is not to be recorded from it.
[[nodiscard]] bool catalogue_read_whole();

// The order file holding `line` alone.
[[nodiscard]] FileWrite write_order_line(const userproduct& line);

// The system's reason for a failed call: what it comes to, and the system's own words for it in
// the language of the message it goes into (GBK).
struct Reason {
  io::Cause cause;
  char words[io::words_size];
};
[[nodiscard]] Reason reason_of(int error, io::Language language);

}  // namespace goods
