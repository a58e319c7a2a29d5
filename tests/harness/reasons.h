#pragma once
// The system's reasons as the program's Chinese messages give them: the C library's own words
// where the locale is installed and the C library's Chinese catalogue has words for the error
// (without a word of ASCII letters, which a Chinese sentence does not take); else the
// program's own, which the test gives as its copy of them.

#include <string>

namespace harness {

// The C library's Chinese words for `error` under the locale named `locale` (zh_CN.UTF-8, say),
// as GBK; empty where the system has none: the locale not installed, no catalogue, or words
// with ASCII letters in them.
std::string catalogue_words(int error, const char* locale);
// The words a Chinese message gives for `error` under `locale`: the catalogue's, else `own`.
std::string chinese_reason(int error, const char* locale, const std::string& own);
// Why the C library has no Chinese words under `locale` here (for GTEST_SKIP), or nullptr.
const char* no_chinese_catalogue(const char* locale);

}  // namespace harness
