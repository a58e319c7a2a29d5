// The data files on the in-memory file system, its faults given as data: every outcome of a
// file's replacement, the claim of the folder, a scan after a failed write; and whole recordings
// in-process, the dialogue reading its keys from a byte buffer, each fault a row.

#include "goods/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/screens.h"
#include "encoding/gbk.h"
#include "goods/catalogue.h"
#include "goods/state.h"
#include "tests/doubles/file_system_memory.h"
#include "tests/doubles/platform_buffer.h"
#include "tests/harness/expected.h"
#include "tests/harness/harness.h"

namespace {

using encoding::gbk;
using goods::file_system::memory::Call;
using goods::file_system::memory::EntryType;
using goods::file_system::memory::Fault;
namespace memory = goods::file_system::memory;

std::string listed(const std::string& name, const std::string& bytes) { return name + "=" + bytes; }

const std::string old_order = expected::order_file(2, 9);
const std::string new_order = expected::order_file(1, 5);

goods::userproduct pen_line() {
  goods::userproduct line{};
  line.num = 1;
  goods::copy_text(line.name, goods::builtin_catalogue[0].name);
  goods::copy_text(line.type, goods::builtin_catalogue[0].type);
  line.price = goods::builtin_catalogue[0].price;
  goods::copy_text(line.origin, goods::builtin_catalogue[0].origin);
  line.quantity = 5;
  return line;
}

// The order file replaced, where something stands at its name or at its new file's name, or
// where a step fails: it holds the new line whole, or the old one.
TEST(Files, TheOrderFileIsReplacedWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<Fault> faults = {};
    EntryType at_name = EntryType::file;  // what stands at dinggou.dat: the old line in a file
    bool file_at_new_name = false;        // a file of someone else's at dinggou.dat.new
    goods::Written written;
    std::vector<std::string> after;
  };
  const std::string name = "dinggou.dat", new_name = "dinggou.dat.new";
  const std::vector<std::string> replaced = {listed(name, new_order)};
  const std::vector<std::string> kept = {listed(name, old_order)};
  using goods::Written;
  const Case cases[] = {
      {.what = "made, written, synced, put in place", .written = Written::whole, .after = replaced},
      {.what = "the new file cannot be made",
       .faults = {{Call::create, new_name}},
       .written = Written::not_in_place,
       .after = kept},
      {.what = "a write comes back short",
       .faults = {{Call::write, new_name}},
       .written = Written::not_whole,
       .after = kept},
      {.what = "the sync fails",
       .faults = {{Call::sync, new_name}},
       .written = Written::not_whole,
       .after = kept},
      {.what = "the close fails",
       .faults = {{Call::close, new_name}},
       .written = Written::not_whole,
       .after = kept},
      {.what = "the rename is refused: no new file is left",
       .faults = {{Call::replace, new_name}},
       .written = Written::not_in_place,
       .after = kept},
      // Once the new file has the name, the line is written: the folder is synced as far as it
      // allows.
      {.what = "the folder's sync fails",
       .faults = {{Call::folder_sync, name}},
       .written = Written::whole,
       .after = replaced},
      {.what = "a link at the name is replaced",
       .at_name = EntryType::link,
       .written = Written::whole,
       .after = replaced},
      {.what = "a FIFO at the name is replaced",
       .at_name = EntryType::fifo,
       .written = Written::whole,
       .after = replaced},
      {.what = "a directory at the name stays",
       .at_name = EntryType::directory,
       .written = Written::not_in_place,
       .after = {listed(name, "(directory)")}},
      {.what = "a file at the new name is never written through",
       .file_at_new_name = true,
       .written = Written::not_in_place,
       .after = {listed(name, old_order), listed(new_name, "theirs")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.faults);
    if (c.at_name == EntryType::file) {
      memory::put(name, old_order);
    } else {
      memory::put(name, c.at_name);
    }
    if (c.file_at_new_name) memory::put(new_name, "theirs");
    EXPECT_EQ(goods::write_order_line(pen_line()).written, c.written);
    EXPECT_EQ(memory::listing(), c.after);
    EXPECT_EQ(memory::open_descriptors(), 0);
  }
}

// A write that is not whole says why of itself: which name its file could not be put at and what
// stands there, or the call that failed and the system's reason for it (the double's error
// numbers are the causes themselves).
TEST(Files, AWriteTellsWhatKeptItFromBeingWhole) {
  using goods::Standing;
  using goods::Written;
  using io::Cause;
  struct Case {
    const char* what;
    std::vector<Fault> faults = {};
    std::optional<EntryType> at_new_name = std::nullopt;  // the program's own, or `owner`'s
    const char* owner = "";
    Written written;
    bool making = false;
    bool in_the_way = false;
    Standing standing = Standing::nothing;
    Cause cause = Cause::none;
  };
  const std::string new_name = "dinggou.dat.new";
  const Case cases[] = {
      {.what = "whole", .written = Written::whole},
      {.what = "no new file made",
       .faults = {{Call::create, new_name}},
       .written = Written::not_in_place,
       .making = true,
       .cause = Cause::no_space},
      {.what = "a link at the new file's name",
       .at_new_name = EntryType::link,
       .written = Written::not_in_place,
       .making = true,
       .standing = Standing::link,
       .cause = Cause::exists},
      {.what = "a folder at the new file's name",
       .at_new_name = EntryType::directory,
       .written = Written::not_in_place,
       .making = true,
       .standing = Standing::folder,
       .cause = Cause::exists},
      {.what = "another user's file at the new file's name",
       .at_new_name = EntryType::file,
       .owner = "nobody",
       .written = Written::not_in_place,
       .making = true,
       .in_the_way = true,
       .cause = Cause::exists},
      {.what = "the rename refused",
       .faults = {{Call::replace, new_name}},
       .written = Written::not_in_place,
       .cause = Cause::other},
      {.what = "a write short",
       .faults = {{Call::write, new_name}},
       .written = Written::not_whole,
       .cause = Cause::no_space},
      {.what = "the sync fails, then the close",
       .faults = {{Call::sync, new_name}, {Call::close, new_name}},
       .written = Written::not_whole,
       .cause = Cause::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.faults);
    memory::put("dinggou.dat", old_order);
    if (c.at_new_name == EntryType::file) {
      memory::put(new_name, "", 0644, c.owner);
    } else if (c.at_new_name) {
      memory::put(new_name, *c.at_new_name);
    }
    const goods::FileWrite written = goods::write_order_line(pen_line());
    EXPECT_EQ(written.written, c.written);
    EXPECT_STREQ(written.name, "dinggou.dat");
    EXPECT_STREQ(written.new_name, "dinggou.dat.new");
    EXPECT_EQ(io::cause_of(written.error), c.cause);
    if (c.written != Written::not_in_place) continue;
    EXPECT_EQ(written.making, c.making);
    EXPECT_EQ(written.in_the_way, c.in_the_way);
    EXPECT_STREQ(written.in_the_way ? written.owner : "", c.owner);
    EXPECT_EQ(written.standing, c.standing);
  }
}

// The catalogue's ten records, each written as one item: one that fails is counted, the others
// are still tried, and the old file stays; a scan then reads nothing from the file, which is
// behind memory, until a write succeeds.
TEST(Files, TheCatalogueIsReplacedWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    goods::Written written;
    int short_records;
    bool synced;
  };
  const Case cases[] = {
      {"whole", {}, goods::Written::whole, 0, true},
      {"the third record short",
       {{Call::write, "shangpin.dat.new", 3}},
       goods::Written::not_whole,
       1,
       true},
      {"the sync fails", {{Call::sync, "shangpin.dat.new"}}, goods::Written::not_whole, 0, false},
      {"not put in place",
       {{Call::replace, "shangpin.dat.new"}},
       goods::Written::not_in_place,
       0,
       true},
  };
  const std::string old_file = expected::catalogue_file(3, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.faults);
    memory::put("shangpin.dat", old_file);
    goods::begin_run();
    const goods::CatalogueWrite result = goods::write_catalogue(goods::pro);
    EXPECT_EQ(result.written, c.written);
    EXPECT_EQ(result.short_records, c.short_records);
    EXPECT_EQ(result.synced, c.synced);
    const bool whole = c.written == goods::Written::whole;
    EXPECT_EQ(memory::listing(),
              std::vector<std::string>{
                  listed("shangpin.dat", whole ? expected::catalogue_file() : old_file)});
    goods::product slot = goods::builtin_catalogue[2];
    slot.ordered = 99;
    {
      goods::Scan scan;
      for (int i = 0; i < 3; ++i) scan.load_next(slot);
    }
    EXPECT_EQ(slot.ordered, whole ? 0 : 99) << "what the third record's scan put in memory";
    EXPECT_EQ(memory::open_descriptors(), 0);
  }
}

// Each record is read at its own place: one that cannot be read leaves its slot as memory has
// it and moves no record after it, and the catalogue is not whole until a scan reads it again.
// Another user's file is not read at all. What kept the scan from the file is told once.
TEST(Files, AScanReadsEachRecordAtItsPlace) {
  int ordered[10];
  for (int slot = 0; slot < 10; ++slot) ordered[slot] = slot + 1;
  const std::string file = expected::catalogue_file(ordered);
  const auto scan_all = [](goods::Scan& scan, goods::product(&slots)[10]) {
    for (goods::product& slot : slots) scan.load_next(slot);
  };
  // The file put in place of a whole catalogue's (which scans then read), the slots as memory
  // has the built-in catalogue.
  goods::product slots[10];
  const auto with_file = [&](std::span<const Fault> faults, std::string_view owner) {
    memory::reset(faults);
    goods::begin_run();
    EXPECT_EQ(goods::write_catalogue(goods::pro).written, goods::Written::whole);
    memory::put("shangpin.dat", file, 0644, owner);
    std::copy(std::begin(goods::builtin_catalogue), std::end(goods::builtin_catalogue), slots);
  };
  for (int failing = 1; failing <= 10; ++failing) {
    SCOPED_TRACE("the read of record " + std::to_string(failing - 1) + " fails");
    const Fault fault{Call::read, "shangpin.dat", failing};
    with_file({&fault, 1}, "");
    {
      goods::Scan scan;
      scan_all(scan, slots);
      const goods::ScanTrouble trouble = scan.trouble();
      EXPECT_EQ(trouble.kind, goods::ScanTrouble::Kind::unreadable);
      EXPECT_EQ(goods::reason_of(trouble.error, io::Language::english).cause, io::Cause::other);
      EXPECT_EQ(scan.trouble().kind, goods::ScanTrouble::Kind::none) << "told twice";
    }
    for (int slot = 0; slot < 10; ++slot) {
      EXPECT_EQ(slots[slot].num, slot + 1) << "slot " << slot;
      EXPECT_EQ(slots[slot].ordered, slot == failing - 1 ? 0 : slot + 1) << "slot " << slot;
    }
    EXPECT_FALSE(goods::catalogue_read_whole());
    {
      goods::Scan again;
      scan_all(again, slots);
      EXPECT_EQ(again.trouble().kind, goods::ScanTrouble::Kind::none);
    }
    EXPECT_EQ(slots[failing - 1].ordered, failing);
    EXPECT_TRUE(goods::catalogue_read_whole());
    EXPECT_EQ(memory::open_descriptors(), 0);
  }
  with_file({}, "nobody");
  goods::Scan scan;
  scan_all(scan, slots);
  const goods::ScanTrouble trouble = scan.trouble();
  EXPECT_EQ(trouble.kind, goods::ScanTrouble::Kind::not_ours);
  EXPECT_STREQ(trouble.owner, "nobody");
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(slots[slot].ordered, 0) << "slot " << slot;
  EXPECT_TRUE(goods::catalogue_read_whole());
}

// Start-up's write: not synced; a file that holds the built-in catalogue already stays as it
// is, once the folder has taken a new file; anything else is replaced, a link too.
TEST(Files, StartUpsWriteOfTheCatalogue) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    bool link;             // a link at the name, else the file below
    std::string old_file;  // what the file held before
    goods::Written written;
  };
  const std::string same = expected::catalogue_file(), other = expected::catalogue_file(3, 7);
  const Case cases[] = {
      {"a file of other counts", {}, false, other, goods::Written::whole},
      {"a file that holds the catalogue already", {}, false, same, goods::Written::whole},
      {"a link at the name", {}, true, "", goods::Written::whole},
      {"a folder that takes no new file",
       {{Call::create, "shangpin.dat.new"}},
       false,
       same,
       goods::Written::not_in_place},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.faults);
    if (c.link) {
      memory::put("shangpin.dat", EntryType::link);
    } else {
      memory::put("shangpin.dat", c.old_file, 0600);
    }
    goods::begin_run();
    const goods::CatalogueWrite result = goods::write_catalogue(goods::pro, goods::Durably::no);
    EXPECT_EQ(result.written, c.written);
    EXPECT_EQ(memory::listing(),
              std::vector<std::string>{
                  listed("shangpin.dat", c.written == goods::Written::whole ? same : c.old_file)});
    EXPECT_EQ(memory::syncs(), 0);
    if (!c.link) {
      EXPECT_EQ(memory::mode_of("shangpin.dat"), 0600) << "the owner's bits";
    }
  }
}

// The claim removes what a crashed run left; where another copy holds the folder, nothing is
// touched.
TEST(Files, TheClaimRemovesLeftoversOrTouchesNothing) {
  for (const bool held_elsewhere : {false, true}) {
    SCOPED_TRACE(held_elsewhere ? "held by another copy" : "free");
    const std::vector<Fault> faults = {{Call::claim}};
    memory::reset(held_elsewhere ? faults : std::vector<Fault>{});
    memory::put("dinggou.dat.new", "left by a crash");
    memory::put("shangpin.dat.new", "left by a crash");
    memory::put("other.new", "not the program's");
    EXPECT_EQ(goods::claim_folder().claim,
              held_elsewhere ? goods::Claim::another_copy : goods::Claim::ours);
    std::vector<std::string> after = {listed("other.new", "not the program's")};
    if (held_elsewhere) {
      after = {listed("dinggou.dat.new", "left by a crash"), after[0],
               listed("shangpin.dat.new", "left by a crash")};
    }
    EXPECT_EQ(memory::listing(), after);
  }
}

// ---- whole runs in-process: the dialogue on a pipe of bytes, its files in memory

struct DialogueRun {
  std::string output;
  int status;
};

DialogueRun run_dialogue(const std::string& script, const std::vector<Fault>& faults) {
  memory::reset(faults);
  console::platform::set_input(reinterpret_cast<const unsigned char*>(script.data()),
                               script.size());
  const int status = dialogue::run_program();
  return {std::string(console::platform::output()), status};
}

// A search by name for goods number 1, and what it shows; its line in the order list, 5 units.
const std::string search_pen = gbk<"2钢笔\nx">;
const std::string searched_pen = expected::name_prompt + expected::name_echo(gbk<"钢笔">) +
                                 expected::rows[0] + expected::name_count(1) + expected::proceed +
                                 "\n";
const std::string pen_5 = gbk<"   1 钢笔       aa            2000.00 上海      5\n">;

// Each fault at recording: what is shown, and what the files hold after, an order booked once
// or not at all.
TEST(InProcess, RecordingAndItsFaults) {
  const expected::Line pen = expected::entered(0, 0, 5);
  const expected::Line pen_again = expected::entered(0, 0, 3, "b");
  const expected::Line dictionary = expected::entered(1, 0, 3);
  const std::string dictionary_3 = gbk<"   2 字典       bb            1500.00 上海      3\n">;
  const std::string order_twice = search_pen + pen.typed + "Y" + dictionary.typed + "NY";
  const std::string end = expected::confirm_question + expected::closing + "\n";
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string script, output;
    std::string catalogue;
    std::string order;  // empty: no order file
  };
  const Case cases[] = {
      {"two orders",
       {},
       order_twice,
       expected::menu + searched_pen + pen.shown + expected::recorded + dictionary.shown +
           expected::recorded + expected::list_header + pen_5 + dictionary_3 + end,
       expected::catalogue_file({5, 3, 0, 0, 0, 0, 0, 0, 0, 0}),
       expected::order_file(2, 3)},
      // Nothing is left at the new name, so that the next order can be made.
      {"the first order line not put in place, the second recorded",
       {{Call::replace, "dinggou.dat.new"}},
       order_twice,
       expected::menu + searched_pen + pen.shown + expected::cannot_open +
           expected::continue_question + dictionary.shown + expected::recorded +
           expected::list_header + dictionary_3 + end,
       expected::catalogue_file(2, 3),
       expected::order_file(2, 3)},
      {"the order line not synced: nothing booked",
       {{Call::sync, "dinggou.dat.new"}},
       search_pen + pen.typed + "NY",
       expected::menu + searched_pen + pen.shown + expected::write_error +
           expected::continue_question + expected::list_header + end,
       expected::catalogue_file(),
       ""},
      {"the order line short, then again in full",
       {{Call::write, "dinggou.dat.new"}},
       search_pen + pen.typed + "Y" + pen_again.typed + "NY",
       expected::menu + searched_pen + pen.shown + expected::write_error +
           expected::continue_question + pen_again.shown + expected::recorded +
           expected::list_header + gbk<"   1 钢笔       aa            2000.00 上海      3\n"> + end,
       expected::catalogue_file(1, 3),
       expected::order_file(1, 3)},
      // Start-up's write of the catalogue is not synced: the first sync is the rewrite's.
      {"the catalogue's rewrite not synced",
       {{Call::sync, "shangpin.dat.new", 1}},
       search_pen + pen.typed + "NY",
       expected::menu + searched_pen + pen.shown + expected::success + expected::write_error +
           expected::continue_question + expected::list_header + pen_5 + end,
       expected::catalogue_file(),
       new_order},
      // The catalogue's first write is start-up's; its second is the rewrite after the order.
      {"the catalogue's rewrite not put in place",
       {{Call::replace, "shangpin.dat.new", 2}},
       search_pen + pen.typed + "NY",
       expected::menu + searched_pen + pen.shown + expected::success + expected::cannot_open +
           expected::continue_question + expected::list_header + pen_5 + end,
       expected::catalogue_file(),
       new_order},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DialogueRun run = run_dialogue(c.script, c.faults);
    EXPECT_SAME_BYTES(run.output, c.output);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> files = {listed("shangpin.dat", c.catalogue)};
    if (!c.order.empty()) files.insert(files.begin(), listed("dinggou.dat", c.order));
    EXPECT_EQ(memory::listing(), files);
    EXPECT_EQ(memory::open_descriptors(), 0);
  }
}

// A search that could not read a record of the catalogue: it says so, and an order is not
// recorded from what memory holds in that record's place (it would be written back as the
// file's), until a search has read the catalogue whole again.
TEST(InProcess, AnOrderAfterACatalogueReadInPart) {
  const expected::Line pen = expected::entered(0, 0, 5);
  const std::string end = expected::confirm_question + expected::closing + expected::menu;
  const Fault fault{Call::read, "shangpin.dat", 4};  // the first search's fourth record
  memory::reset({&fault, 1});
  const std::string script = search_pen + pen.typed + "NYx" + search_pen + pen.typed + "NYx0";
  console::platform::set_input(reinterpret_cast<const unsigned char*>(script.data()),
                               script.size());
  EXPECT_EQ(dialogue::run_program(), 0);
  EXPECT_SAME_BYTES(std::string(console::platform::output()),
                    expected::menu + searched_pen + pen.shown + expected::cannot_open +
                        expected::continue_question + expected::list_header + end + searched_pen +
                        pen.shown + expected::recorded + expected::list_header + pen_5 + end +
                        expected::farewell);
  EXPECT_SAME_BYTES(std::string(console::platform::errors()),
                    "dinggou: shangpin.dat could not be read (error 7);\n"
                    "  the goods it could not read are shown as this dinggou holds them\n"
                    "dinggou: shangpin.dat could not all be read, and the order is not recorded;\n"
                    "  search again, and it is read afresh\n");
  EXPECT_EQ(memory::listing(),
            (std::vector<std::string>{listed("dinggou.dat", new_order),
                                      listed("shangpin.dat", expected::catalogue_file(1, 5))}));
}

// Start-up: what it says, and where, when the folder is not its own to use or a file cannot be
// written; a catalogue that cannot be made, or a folder held by another, ends the run before
// the menu.
TEST(InProcess, StartUpAndWhatStandsInItsWay) {
  const std::string menu_and_farewell = expected::menu + expected::farewell;
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    const char* others = nullptr;  // another user's empty file at this name
    std::string output, errors = "";
    int status = 0;
    std::vector<std::string> files = {};
  };
  const std::string catalogue = listed("shangpin.dat", expected::catalogue_file());
  const Case cases[] = {
      {"a folder that takes no new file",
       {{Call::create, "shangpin.dat.new"}},
       nullptr,
       "cannot open file\n",
       expected::no_new_file("error 3"),
       1},
      {"another user's new file in the way",
       {},
       "shangpin.dat.new",
       "cannot open file\n",
       expected::in_the_way("shangpin.dat.new", "nobody"),
       1,
       {listed("shangpin.dat.new", "")}},
      {"another copy", {{Call::claim}}, nullptr, "", expected::another_copy_by_lock, 1},
      {"another program's lock",
       {{Call::other_lock}},
       nullptr,
       "",
       "dinggou: this folder is locked by another program\n",
       1},
      {"another user's lock file",
       {{Call::barred}},
       nullptr,
       "",
       expected::lock_file_unreadable("nobody", false),
       1,
       {listed(".dinggou.lock", "")}},
      // No lock file, and then no catalogue either: one message says why, and what to do.
      {"a folder that takes no file",
       {{Call::unwritable}},
       nullptr,
       "cannot open file\n",
       expected::unwritable("error 1"),
       1},
      {"no lock at all",
       {{Call::lock}},
       nullptr,
       menu_and_farewell,
       expected::no_lock("error 7"),
       0,
       {catalogue}},
      // The dialogue goes on, as its texts have it; the run has failed all the same.
      {"the new catalogue's close fails",
       {{Call::close, "shangpin.dat.new"}},
       nullptr,
       "file write error\n" + menu_and_farewell,
       expected::not_written("shangpin.dat", "error 7"),
       1},
      {"a record written short",
       {{Call::write, "shangpin.dat.new"}},
       nullptr,
       "file write error\n" + menu_and_farewell,
       expected::not_written("shangpin.dat", "error 3"),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.faults);
    if (c.others != nullptr) memory::put(c.others, "", 0644, "nobody");
    console::platform::set_input(reinterpret_cast<const unsigned char*>("0"), 1);
    EXPECT_EQ(dialogue::run_program(), c.status);
    EXPECT_SAME_BYTES(std::string(console::platform::output()), c.output);
    EXPECT_SAME_BYTES(std::string(console::platform::errors()), c.errors);
    EXPECT_EQ(memory::listing(), c.files);
  }
}

// A catalogue file that is the built-in catalogue and more, or less, is written again.
TEST(Files, AKeptCatalogueIsTheCatalogueExactly) {
  const std::string same = expected::catalogue_file();
  for (const std::string& old_file : {same + "x", same.substr(0, same.size() - 1), same + same}) {
    SCOPED_TRACE(old_file.size());
    memory::reset();
    memory::put("shangpin.dat", old_file, 0644);
    goods::begin_run();
    EXPECT_EQ(goods::write_catalogue(goods::pro, goods::Durably::no).written,
              goods::Written::whole);
    EXPECT_EQ(memory::listing(), std::vector<std::string>{listed("shangpin.dat", same)});
  }
}

}  // namespace
