// What one character is: GBK with GB18030's four-byte characters, and UTF-8.

#include "encoding/characters.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "encoding/gbk_widths.h"

namespace {

namespace characters = encoding::characters;

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// As the bytes of a key press arrive: each further byte either goes on with the character or
// begins the next key.
TEST(Characters, WholeAndBegunAsBytesArrive) {
  struct Case {
    std::string bytes;
    bool utf8, whole, begun;
  };
  const Case cases[] = {
      {"a", false, true, true},
      {"\x80", false, true, true},  // no lead byte: a character of its own
      {"\xFF", false, true, true},
      {"\xB8", false, false, true},
      {"\xB8\xD6", false, true, true},  // 钢
      {"\x81N", false, true, true},     // a trail byte may look like ASCII
      {"\x81\x7F", false, false, false},
      {"\x81 ", false, false, false},
      {"\x81\x30", false, false, true},  // GB18030: lead, digit, lead, digit
      {"\x81\x30\x81", false, false, true},
      {"\x81\x30\x8A\x31", false, true, true},  // ä
      {"\x81\x30\x41", false, false, false},
      {"\x81\x30\x81\x41", false, false, false},
      {"\xC3", true, false, true},
      {"\xC3\xA9", true, true, true},      // é
      {"\xE9\x92\xA2", true, true, true},  // 钢
      {"\xE9\x92", true, false, true},
      {"\xE9"
       "a",
       true, false, false},
      {"\xF0\x9F\x98\x80", true, true, true},
      {"\x80", true, true, true},
      {"\xC0", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.utf8 ? " UTF-8" : " GBK"));
    EXPECT_EQ(characters::is_whole(bytes(c.bytes), c.bytes.size(), c.utf8), c.whole);
    EXPECT_EQ(characters::begins_character(bytes(c.bytes), c.bytes.size(), c.utf8), c.begun);
  }
}

// Text that is all there: its characters one after the other, the unfinished one at its end,
// and the cut of a word within a bound.
TEST(Characters, SizesTailsAndCuts) {
  struct Case {
    std::string text;
    std::size_t first, tail, bound, kept;
  };
  const Case cases[] = {
      {"abc", 1, 0, 2, 2},
      {"\xB8\xD6\xB1\xCA", 2, 0, 4, 4},  // 钢笔
      {"\xB8\xD6\xB1\xCA", 2, 0, 3, 2},  // the second character does not fit
      {"a\xB8\xD6", 1, 0, 2, 1},         // nor a character whose trail byte would pass the bound
      {"ab\xB8", 1, 1, 5, 3},            // a lead byte at the very end is one byte
      {"\xB8"
       "a\xB8"
       "a",
       2, 0, 3, 2},  // a trail byte may look like ASCII
      {"\x80\x80\x80", 1, 0, 2, 2},
      {"\xFF\xFF", 1, 0, 1, 1},
      {"\x81\x30\x8A\x31"
       "b",
       4, 0, 3, 0},  // a four-byte character is never cut after two
      {"a\x81\x30\x8A\x31", 1, 0, 3, 1},
      {"a\x81\x30\x8A\x31", 1, 0, 5, 5},
      {"a\x81\x30", 1, 2, 9, 3},
      {"a\x81\x30\x81", 1, 3, 9, 4},
      {"\x81\x81", 2, 0, 1, 0},  // a lead byte is a trail byte too
      {"\x81\x7F", 1, 0, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(characters::size_at(bytes(c.text), c.text.size()), c.first);
    EXPECT_EQ(characters::unfinished_tail(bytes(c.text), c.text.size()), c.tail);
    EXPECT_EQ(characters::cut(bytes(c.text), c.text.size(), c.bound), c.kept) << c.bound;
  }
}

TEST(Characters, Columns) {
  EXPECT_EQ(characters::columns(bytes("a"), 1), 1);
  EXPECT_EQ(characters::columns(bytes("\xB8\xD6"), 2), 2);          // 钢
  EXPECT_EQ(characters::columns(bytes("\xA1\xA4"), 2), 1);          // ·, narrow in GBK's table
  EXPECT_EQ(characters::columns(bytes("\x81\x30\x8A\x31"), 4), 1);  // ä
  EXPECT_EQ(characters::columns(bytes("\x81\x39\xEE\x39"), 4), 2);  // U+3400, CJK extension A
  EXPECT_EQ(characters::columns(bytes("\x95\x32\x82\x36"), 4), 2);  // U+20000, extension B
  EXPECT_EQ(characters::columns(bytes("\x81\x30\xBC\x36"), 4), 0);  // U+0300, a combining mark
  // Unassigned, whose columns no C library gives: East Asian Width's default for the block.
  EXPECT_EQ(characters::columns(bytes("\x81\x30\xC8\x36"), 4), 1);  // U+0378: N
  EXPECT_EQ(characters::columns(bytes("\x9A\x34\x83\x39"), 4), 2);  // U+2FFFD: W, plane 2
  EXPECT_EQ(characters::columns(bytes("\x81\x30\x81\x30"), 4), 1);  // U+0080
}

// Every double-byte character takes one column where the widths table has it in a run of
// narrow ones, and two elsewhere.
TEST(Characters, ColumnsOfEveryDoubleByteCharacterAsTheTableSays) {
  int wrong = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!characters::is_trail(trail)) continue;
      const int code = lead << 8 | trail;
      bool narrow = false;
      for (const encoding::GbkRun& run : encoding::gbk_narrow) {
        narrow = narrow || (code >= run.first && code <= run.last);
      }
      const unsigned char pair[] = {static_cast<unsigned char>(lead),
                                    static_cast<unsigned char>(trail)};
      if (characters::columns(pair, 2) != (narrow ? 1 : 2) && ++wrong <= 3) {
        ADD_FAILURE() << std::hex << code << (narrow ? " is narrow" : " is wide");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Every character a GB18030 terminal can be sent, beside the columns the C library gives it
// under a UTF-8 locale (glibc's wcwidth, which tmux and xterm follow), wherever that answers:
// the same, but where the program counts otherwise on purpose, each difference named.
TEST(Characters, ColumnsOfEveryCodePointAsTerminalsCountThem) {
  const char* const before = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = before != nullptr ? before : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  // A C library of a newer Unicode than the table's (glibc 2.41, Debian 13, has 16.0) gives the
  // characters assigned since a width, and counts some otherwise: the two are compared only
  // where they follow the same version. U+2FFC (15.1) and U+0897 (16.0) are unassigned in 15.0.
  for (const wchar_t newer : {L'\u2FFC', L'\u0897'}) {
    if (::wcwidth(newer) >= 0) {
      std::setlocale(LC_CTYPE, kept.c_str());
      GTEST_SKIP() << "the C library follows a newer Unicode than the table's ("
                   << encoding::unicode_version << "): it gives U+" << std::hex
                   << static_cast<unsigned>(newer)
                   << " a width; make the table from that version's data to compare the two";
    }
  }
  const iconv_t to_gb18030 = iconv_open("GB18030", "UTF-32LE");
  if (to_gb18030 == reinterpret_cast<iconv_t>(-1)) {
    std::setlocale(LC_CTYPE, kept.c_str());
    GTEST_SKIP() << "this C library has no GB18030 converter";
  }
  // A double-byte character that GBK itself has no Unicode form for (the user-defined areas,
  // A2E3): the program counts it two columns, as it sends "??" for it to a UTF-8 terminal.
  const iconv_t from_gbk = iconv_open("UTF-32LE", "GBK");
  const auto gbk_has_it = [&](const unsigned char* pair) {
    char in[2] = {static_cast<char>(pair[0]), static_cast<char>(pair[1])}, out[8];
    char *from = in, *to = out;
    std::size_t left = 2, room = sizeof out;
    return from_gbk != reinterpret_cast<iconv_t>(-1) &&
           iconv(from_gbk, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  };
  std::string differences;
  char32_t run_first = 0, run_last = 0;
  int run_ours = -1, run_theirs = -1;
  const auto end_run = [&] {
    if (run_ours < 0 || differences.size() > 4000) return;
    char line[80];
    std::snprintf(line, sizeof line, "U+%04X..U+%04X: %d, the C library %d\n",
                  static_cast<unsigned>(run_first), static_cast<unsigned>(run_last), run_ours,
                  run_theirs);
    differences += line;
  };
  int compared = 0;
  for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const int theirs = ::wcwidth(static_cast<wchar_t>(code));
    if (theirs < 0) continue;  // no answer: a control, an unassigned code point
    char in[4] = {static_cast<char>(code), static_cast<char>(code >> 8),
                  static_cast<char>(code >> 16), 0};
    unsigned char out[8];
    char* from = in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t left = 4, room = sizeof out;
    if (iconv(to_gb18030, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) continue;
    const std::size_t size = sizeof out - room;
    const int ours = characters::columns(out, size);
    ++compared;
    if (ours == theirs || (size == 2 && ours == 2 && !gbk_has_it(out))) continue;
    if (run_ours == ours && run_theirs == theirs && code == run_last + 1) {
      run_last = code;
      continue;
    }
    end_run();
    run_first = run_last = code;
    run_ours = ours;
    run_theirs = theirs;
  }
  end_run();
  iconv_close(to_gb18030);
  if (from_gbk != reinterpret_cast<iconv_t>(-1)) iconv_close(from_gbk);
  std::setlocale(LC_CTYPE, kept.c_str());
  EXPECT_GT(compared, 100000);
  EXPECT_EQ(differences, "");
}

// Letters and digits, and their cases, as glibc counts them in a UTF-8 locale (iswalnum,
// towupper, towlower), for every double-byte character of GBK as the C library converts it. A
// case whose other form is no double-byte character stays as it is. (GB18030's four-byte part
// is compared by a few characters below: C libraries differ in the version of Unicode and of
// GB18030 they follow there.)
TEST(Characters, LettersAndCasesAsTheCLibraryCountsThem) {
  const char* const before = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = before != nullptr ? before : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  const iconv_t from_gbk = iconv_open("UTF-32LE", "GBK"), to_gbk = iconv_open("GBK", "UTF-32LE");
  if (from_gbk == reinterpret_cast<iconv_t>(-1) || to_gbk == reinterpret_cast<iconv_t>(-1)) {
    std::setlocale(LC_CTYPE, kept.c_str());
    GTEST_SKIP() << "this C library has no GBK converter";
  }
  const auto code_of = [&](const unsigned char* pair) -> char32_t {
    char in[2] = {static_cast<char>(pair[0]), static_cast<char>(pair[1])};
    unsigned char out[4];
    char *from = in, *to = reinterpret_cast<char*>(out);
    std::size_t left = 2, room = sizeof out;
    if (iconv(from_gbk, &from, &left, &to, &room) == static_cast<std::size_t>(-1) || room != 0)
      return 0;
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
  };
  const auto pair_of = [&](char32_t code, unsigned char(&pair)[2]) {
    char in[4] = {static_cast<char>(code), static_cast<char>(code >> 8),
                  static_cast<char>(code >> 16), 0};
    char *from = in, *to = reinterpret_cast<char*>(pair);
    std::size_t left = 4, room = sizeof pair;
    return iconv(to_gbk, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && room == 0;
  };
  std::string differences;
  int compared = 0;
  for (int lead = 0x81; lead <= 0xFE && differences.size() < 4000; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(trail)};
      const char32_t code = trail == 0x7F ? 0 : code_of(pair);
      if (code == 0) continue;
      ++compared;
      const bool theirs = ::iswalnum(static_cast<wint_t>(code)) != 0;
      char line[96];
      if (characters::is_letter_or_digit(pair, 2) != theirs) {
        std::snprintf(line, sizeof line,
                      "%02X%02X U+%04X: a letter or digit %d, the C library %d\n", lead, trail,
                      static_cast<unsigned>(code), !theirs, theirs);
        differences += line;
      }
      for (const bool up : {true, false}) {
        const auto other = static_cast<char32_t>(up ? ::towupper(static_cast<wint_t>(code))
                                                    : ::towlower(static_cast<wint_t>(code)));
        unsigned char expected[2] = {pair[0], pair[1]};
        if (!pair_of(other, expected)) std::memcpy(expected, pair, 2);
        unsigned char changed[2] = {pair[0], pair[1]};
        up ? characters::to_upper(changed, 2) : characters::to_lower(changed, 2);
        if (std::memcmp(changed, expected, 2) != 0) {
          std::snprintf(line, sizeof line, "%02X%02X: %s differs\n", lead, trail,
                        up ? "the capital" : "the small letter");
          differences += line;
        }
      }
    }
  }
  iconv_close(from_gbk);
  iconv_close(to_gbk);
  std::setlocale(LC_CTYPE, kept.c_str());
  EXPECT_GT(compared, 21000);
  EXPECT_EQ(differences, "");
}

// GB18030's four-byte characters: letters of other alphabets are letters (À, Ä, ǅ, Ꙁ), signs
// and symbols (½, ☺) are not; their case stays as it is.
TEST(Characters, FourByteLetters) {
  struct Case {
    std::string bytes;
    bool letter;
  };
  const Case cases[] = {
      {"\x81\x30\x86\x38", true},   // U+00C0 À
      {"\x81\x30\x87\x32", true},   // U+00C4 Ä
      {"\x81\x30\x9E\x37", true},   // U+01C5 ǅ
      {"\x82\x36\xBA\x33", true},   // U+A640 Ꙁ
      {"\x81\x30\x86\x35", false},  // U+00BD ½
      {"\x81\x37\xA8\x32", false},  // U+263A ☺
  };
  for (const Case& c : cases) {
    EXPECT_EQ(characters::is_letter_or_digit(bytes(c.bytes), 4), c.letter)
        << testing::PrintToString(c.bytes);
    unsigned char changed[4];
    std::memcpy(changed, c.bytes.data(), 4);
    characters::to_lower(changed, 4);
    EXPECT_EQ(std::memcmp(changed, c.bytes.data(), 4), 0);
  }
  EXPECT_FALSE(characters::is_letter_or_digit(bytes("\x81\x30\x81"), 3));  // not whole
}

// ASCII's letters and digits, and its case, as the word commands take them.
TEST(Characters, AsciiLettersDigitsAndCase) {
  for (int b = 0; b < 0x80; ++b) {
    const unsigned char c = static_cast<unsigned char>(b);
    unsigned char up = c, down = c;
    characters::to_upper(&up, 1);
    characters::to_lower(&down, 1);
    EXPECT_EQ(characters::is_letter_or_digit(&c, 1), std::isalnum(b) != 0) << b;
    EXPECT_EQ(up, std::toupper(b)) << b;
    EXPECT_EQ(down, std::tolower(b)) << b;
  }
}

}  // namespace
