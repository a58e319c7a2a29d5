// The program's own Chinese words for the Windows system errors it may meet (a Windows without
// Chinese words of its own), read here as any data: as its messages give them, in brackets.

#include "system/windows/reasons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encoding/gbk.h"
#include "tests/harness/bytes.h"

namespace {

using encoding::gbk;

// Each in Chinese alone, as a message in Chinese takes it: no word of ASCII letters, no full
// stop of its own, GBK; and one each error.
TEST(Reasons, TheProgramsOwnWordsForWindows) {
  std::set<unsigned long> seen;
  for (const auto& [error, words] : io::windows::chinese_error_words) {
    SCOPED_TRACE(error);
    const std::string text = words;
    EXPECT_TRUE(seen.insert(error).second) << "twice";
    EXPECT_FALSE(text.empty());
    for (const char c : text) EXPECT_FALSE((c | 0x20) >= 'a' && (c | 0x20) <= 'z') << text;
    EXPECT_FALSE(text.ends_with(gbk<"。">) || text.ends_with("."));
    EXPECT_FALSE(harness::utf8_of(text).empty());
    // The Windows texts call a folder 文件夹.
    EXPECT_EQ(text.find(gbk<"目录">), std::string::npos) << harness::utf8_of(text);
  }
  // Those a recording meets most: a folder in the way, a full disk, another program's file.
  for (const unsigned long error : {5ul, 112ul, 32ul}) EXPECT_TRUE(seen.contains(error));
}

}  // namespace
