// The system's words for an error code on Windows, in the language of the message they stand in:
// FormatMessage's, in English or in Chinese, where Windows has the language (a Chinese Windows,
// or one with its language pack); the program's own Chinese (reasons.h) where it has
// not, and where Windows' Chinese holds a word of ASCII letters ("I/O"). Windows ends its
// sentences with a full stop, which the words in brackets do not take.

#include "system/windows/reasons.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "encoding/gbk.h"
#include "system/byte_io.h"

namespace io {
namespace {

bool has_ascii_letter(const char* text) {
  for (; *text != '\0'; ++text) {
    if ((*text >= 'A' && *text <= 'Z') || (*text >= 'a' && *text <= 'z')) return true;
  }
  return false;
}

// Cuts what follows a sentence's words: the line break, blanks, the full stop ('.' or 。).
void without_full_stop(char* words, std::size_t size) {
  const std::string_view chinese_stop = encoding::gbk<"。">;
  for (;;) {
    if (size > 0 && std::strchr("\r\n .", words[size - 1]) != nullptr) {
      --size;
    } else if (size >= 2 && std::memcmp(words + size - 2, chinese_stop.data(), 2) == 0) {
      size -= 2;
    } else {
      break;
    }
  }
  words[size] = '\0';
}

// FormatMessage's words in the language `language_id`, as GBK (code page 936); false where
// Windows has none.
bool format_message(int error, WORD language_id, char (&words)[words_size]) {
  wchar_t wide[words_size];
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), language_id, wide, words_size, nullptr);
  if (n == 0) return false;
  const int size = WideCharToMultiByte(936, 0, wide, static_cast<int>(n), words,
                                       static_cast<int>(sizeof words) - 1, nullptr, nullptr);
  if (size <= 0) return false;
  without_full_stop(words, static_cast<std::size_t>(size));
  return words[0] != '\0';
}

bool own_chinese_words(int error, char (&words)[words_size]) {
  for (const windows::ErrorWords& w : windows::chinese_error_words) {
    if (w.error == static_cast<unsigned long>(error)) {
      std::snprintf(words, sizeof words, "%s", w.chinese);
      return true;
    }
  }
  return false;
}

}  // namespace

void system_words(int error, Language language, char (&words)[words_size]) {
  if (language == Language::english) {
    if (!format_message(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), words)) {
      std::snprintf(words, sizeof words, "error %d", error);
    }
    return;
  }
  const WORD chinese = MAKELANGID(LANG_CHINESE_SIMPLIFIED, SUBLANG_CHINESE_SIMPLIFIED);
  const bool windows_has = format_message(error, chinese, words);
  if (windows_has && !has_ascii_letter(words)) return;
  // Windows' own words stay where the program has none better.
  if (own_chinese_words(error, words) || windows_has) return;
  std::snprintf(words, sizeof words, "%s %d", encoding::gbk<"系统错误">, error);
}

}  // namespace io
