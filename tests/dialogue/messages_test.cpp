// The program's own messages on standard error, in-process on the doubles, every one made to
// happen in both languages and with both systems' word for a folder: each as a Chinese reader
// or an English one reads it on an 80-column console.

#include "dialogue/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogue/options.h"
#include "dialogue/screens.h"
#include "encoding/gbk.h"
#include "tests/doubles/file_system_memory.h"
#include "tests/doubles/platform_buffer.h"
#include "tests/harness/bytes.h"

namespace {

using console::HelpFacts;
using encoding::gbk;
using goods::file_system::memory::Call;
using goods::file_system::memory::Fault;
namespace memory = goods::file_system::memory;
namespace platform = console::platform;

// (The arguments are the user's words, not the message's: numbers here.)

// A run of the program in-process on `keys`: what it says on standard error.
std::string said_in_run(
    const std::vector<Fault>& faults, const std::string& keys,
    const std::function<void()>& before = [] {}) {
  memory::reset(faults);
  before();
  platform::set_input(reinterpret_cast<const unsigned char*>(keys.data()), keys.size());
  (void)dialogue::run_program();
  return std::string(platform::errors());
}

// A run that ends at the menu.
std::string said_at_start(const std::vector<Fault>& faults, const char* others = nullptr) {
  return said_in_run(faults, "0", [others] {
    if (others != nullptr) memory::put(others, "", 0644, "nobody");
  });
}

// A search for pens, then an order of 5 of goods 1, its address confirmed: where a message
// of the files comes.
const std::string order_pen = gbk<"2钢笔\nx1\n5\naddr\nx">;

std::string said_to(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "dinggou");
  platform::set_input(reinterpret_cast<const unsigned char*>(""), 0);
  (void)dialogue::answer_arguments(static_cast<int>(arguments.size()),
                                   const_cast<char**>(arguments.data()));
  return std::string(platform::errors());
}

struct Said {
  const char* what;
  std::function<std::string()> say;
};

const Said every_message[] = {
    {"another copy", [] { return said_at_start({{Call::claim}}); }},
    {"another program", [] { return said_at_start({{Call::other_lock}}); }},
    {"another user's lock file", [] { return said_at_start({{Call::barred}}); }},
    {"a folder that takes no file", [] { return said_at_start({{Call::unwritable}}); }},
    {"no lock", [] { return said_at_start({{Call::lock}}); }},
    {"no new file", [] { return said_at_start({{Call::create, "shangpin.dat.new"}}); }},
    {"not put in place", [] { return said_at_start({{Call::replace, "shangpin.dat.new"}}); }},
    {"not written", [] { return said_at_start({{Call::write, "shangpin.dat.new"}}); }},
    {"in the way", [] { return said_at_start({}, "shangpin.dat.new"); }},
    {"a record not read",
     [] {
       return said_in_run({{Call::read, "shangpin.dat", 3}}, std::string(gbk<"2钢笔\n">) +
                                                                 "\x1b"
                                                                 "0");
     }},
    {"an order not recorded from a part",
     [] { return said_in_run({{Call::read, "shangpin.dat", 10}}, order_pen); }},
    {"something at a new file's name",
     [] {
       return said_in_run({}, order_pen,
                          [] { memory::put("dinggou.dat.new", memory::EntryType::directory); });
     }},
    {"unknown argument", [] { return said_to({"-9"}); }},
    {"extra argument", [] { return said_to({"--help", "9"}); }},
};

// Columns on a console: two for a Chinese character or full-width punctuation.
int columns(const std::string& utf8_line) {
  int n = 0;
  for (const unsigned char c : utf8_line) {
    if (c < 0x80) ++n;
    if (c >= 0xE0) n += 2;  // the first byte of a three-byte character: all of them wide here
  }
  return n;
}

// Words of ASCII letters in a Chinese message that are not names: the program's, its files',
// an option's.
std::string english_words(const std::string& text) {
  const std::vector<std::string> names = {"dinggou", "lock", "shangpin", "dat",
                                          "new",     "help", "nobody"};
  std::string found;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && ((text[end] | 0x20) >= 'a' && (text[end] | 0x20) <= 'z')) ++end;
    const std::string word = text.substr(i, end - i);
    if (!word.empty() && std::find(names.begin(), names.end(), word) == names.end()) {
      found += word + " ";
    }
    i = end > i ? end : i + 1;
  }
  return found;
}

// Chinese calls a folder 目录 on Linux and 文件夹 on Windows, never the other; a line of any
// message fits an 80-column console; a Chinese one holds no English word.
TEST(Messages, EachAsItsReaderReadsIt) {
  struct Reader {
    const char* who;
    bool chinese;
    HelpFacts::Folder folder;
    std::string never;  // a word that this reader's texts never hold
  };
  const Reader readers[] = {
      {"English", false, HelpFacts::Folder::mulu, gbk<"目">},
      {"Chinese on Linux", true, HelpFacts::Folder::mulu, gbk<"文件夹">},
      {"Chinese on Windows", true, HelpFacts::Folder::wenjianjia, gbk<"目录">},
  };
  for (const Reader& reader : readers) {
    platform::set_language(reader.chinese, reader.folder);
    for (const Said& message : every_message) {
      SCOPED_TRACE(std::string(reader.who) + ": " + message.what);
      const std::string text = message.say();
      ASSERT_FALSE(text.empty());
      EXPECT_TRUE(text.ends_with("\n"));
      EXPECT_EQ(text.find(reader.never), std::string::npos) << harness::utf8_of(text);
      if (reader.chinese) {
        EXPECT_EQ(english_words(text), "") << harness::utf8_of(text);
      }
      const std::string utf8 = harness::utf8_of(text);
      for (std::size_t at = 0, end; (end = utf8.find('\n', at)) != std::string::npos;
           at = end + 1) {
        EXPECT_LE(columns(utf8.substr(at, end - at)), 79) << utf8.substr(at, end - at);
      }
    }
  }
  platform::set_language(false);
}

}  // namespace
