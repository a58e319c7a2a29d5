// The system's reasons in the user's language, in-process on the real POSIX part: every error
// number the system has, as a message of the program's own gives it on standard error.

#include "tests/harness/reasons.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogue/messages.h"
#include "encoding/gbk.h"
#include "system/byte_io.h"
#include "tests/harness/bytes.h"

namespace {

using encoding::gbk;

// Every error number the system has, and a few it has not: any of them may come back from a
// write (a device, a FUSE file system), and the program reports what comes.
std::vector<int> every_error() {
  std::vector<int> all;
  for (int error = 1; error <= 140; ++error) all.push_back(error);
  all.push_back(4095);
  return all;
}

// The locale the environment names, for as long as the object lives.
class Locale {
 public:
  explicit Locale(const char* name) { ::setenv("LC_ALL", name, 1); }
  ~Locale() { ::unsetenv("LC_ALL"); }
};

std::string words(int error, io::Language language) {
  char words[io::words_size];
  io::system_words(error, language, words);
  return words;
}

// The ASCII words of `text` but dinggou, the program's name.
std::string ascii_words(const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && ((text[end] | 0x20) >= 'a' && (text[end] | 0x20) <= 'z')) ++end;
    if (end > i && text.compare(i, end - i, "dinggou") != 0) found += text.substr(i, end - i) + " ";
    i = end > i ? end : i + 1;
  }
  return found;
}

// What a message writes on standard error, caught in a file.
std::string said(void (*say)(int), int error) {
  std::FILE* caught = std::tmpfile();
  const int error_before = ::dup(STDERR_FILENO);
  ::dup2(::fileno(caught), STDERR_FILENO);
  say(error);
  ::dup2(error_before, STDERR_FILENO);
  ::close(error_before);
  std::string text;
  std::rewind(caught);
  for (int c; (c = std::fgetc(caught)) != EOF;) text += static_cast<char>(c);
  std::fclose(caught);
  return text;
}

// The C library's English, whatever the locale.
TEST(Reasons, InEnglishTheSystemsOwnWords) {
  const Locale chinese("zh_CN.UTF-8");
  for (const int error : every_error()) {
    const char* english = strerrordesc_np(error);
    EXPECT_EQ(words(error, io::Language::english),
              english != nullptr ? english : "Unknown error " + std::to_string(error));
  }
}

// A Chinese locale that is only named (a remote login's, a container's): no catalogue can be
// had, and the program's own words say every reason, in Chinese alone.
TEST(Reasons, InChineseWhereTheLocaleIsNotInstalled) {
  const Locale named("zh_XX.UTF-8");
  for (const int error : every_error()) {
    SCOPED_TRACE(error);
    const std::string chinese = words(error, io::Language::chinese);
    EXPECT_FALSE(chinese.empty());
    EXPECT_EQ(ascii_words(chinese), "");
    EXPECT_EQ(harness::utf8_of(chinese).empty(), false) << "not GBK";
    const std::string message = said(dialogue::say_write_error, error);
    EXPECT_EQ(message, harness::utf8_of(gbk<"dinggou：写入错误："> + chinese + "\n"));
    EXPECT_EQ(ascii_words(message), "");
  }
  EXPECT_EQ(words(EISDIR, io::Language::chinese), gbk<"是一个目录">);
  EXPECT_EQ(words(ENOSPC, io::Language::chinese), gbk<"设备上没有空间">);
  EXPECT_EQ(words(EACCES, io::Language::chinese), gbk<"权限不够">);
  EXPECT_EQ(words(ENOLCK, io::Language::chinese), gbk<"没有可用的锁">);
  EXPECT_EQ(words(4095, io::Language::chinese), gbk<"未知错误 4095">);
}

// Where the locale is installed, the C library's catalogue has the words: as GBK, whatever the
// locale's own encoding. Where its words hold ASCII ("I/O", "seek", "socket"), the program's own
// say it: a Chinese message holds no ASCII word. (LANGUAGE, which the C library reads once for
// a process, is tried end to end: StartUp.AnAnswerThatCannotBeWritten.)
TEST(Reasons, InChineseTheCLibrarysCatalogue) {
  if (const char* why = harness::no_chinese_catalogue("zh_CN.UTF-8")) GTEST_SKIP() << why;
  for (const char* locale : {"zh_CN.UTF-8", "zh_CN.GBK"}) {
    SCOPED_TRACE(locale);
    int from_catalogue = 0;
    for (const int error : every_error()) {
      SCOPED_TRACE(error);
      const std::string catalogue = harness::catalogue_words(error, locale);
      std::string own;
      {
        const Locale named("zh_XX.UTF-8");
        own = words(error, io::Language::chinese);
      }
      const Locale installed(locale);
      const std::string chinese = words(error, io::Language::chinese);
      EXPECT_EQ(chinese, catalogue.empty() ? own : catalogue);
      EXPECT_EQ(ascii_words(chinese), "");
      if (!catalogue.empty()) ++from_catalogue;
    }
    EXPECT_GT(from_catalogue, 100);
  }
}

}  // namespace
