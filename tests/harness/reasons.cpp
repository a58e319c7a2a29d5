/*
 * Asks the C library for its message on an error under a named locale and returns it in GBK, or an
 * empty string when there is none to use. The other two functions decide by that empty string: one
 * falls back to the caller's words, the other gives a reason to skip.
 */
#include "tests/harness/reasons.h"

#include <locale.h>
#include <string.h>

#include <cerrno>
#include <cstring>

#include "tests/harness/bytes.h"

namespace harness {

std::string catalogue_words(int error, const char* locale) {
  const locale_t messages = newlocale(LC_MESSAGES_MASK, locale, static_cast<locale_t>(nullptr));
  if (messages == static_cast<locale_t>(nullptr)) return "";
  // On success newlocale takes messages over, so only in_utf8 is freed later; on failure messages
  // is still to be freed here.
  const locale_t in_utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", messages);
  if (in_utf8 == static_cast<locale_t>(nullptr)) {
    freelocale(messages);
    return "";
  }
  const std::string words = strerror_l(error, in_utf8);
  freelocale(in_utf8);
  const char* english = strerrordesc_np(error);
  // An error without a translation comes back in English, which counts as no words.
  if (english != nullptr && words == english) return "";
  for (const char c : words) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return "";
  }
  return gbk_of(words);
}

std::string chinese_reason(int error, const char* locale, const std::string& own) {
  const std::string words = catalogue_words(error, locale);
  return words.empty() ? own : words;
}

const char* no_chinese_catalogue(const char* locale) {
  const locale_t installed = newlocale(LC_MESSAGES_MASK, locale, static_cast<locale_t>(nullptr));
  if (installed == static_cast<locale_t>(nullptr)) {
    // Static, so the pointer outlives the call; the next call for a locale that is not installed
    // overwrites the text.
    static std::string why;
    why = std::string("the locale ") + locale +
          " is not installed (tools/install-missing test makes it)";
    return why.c_str();
  }
  freelocale(installed);
  if (catalogue_words(ENOENT, locale).empty()) {
    return "no Chinese catalogue of the C library here (Debian: libc-l10n)";
  }
  return nullptr;
}

}  // namespace harness
