#pragma once
// What one character is, in the encodings a terminal may speak to the program: GBK, with the
// four-byte characters of GB18030 (lead, digit, lead, digit), and UTF-8. The one home of these
// rules: the key source, typed input, the line editor and the Windows console all ask here, so
// that none of them ever cuts a character in two.

#include <cstddef>

namespace encoding::characters {

constexpr bool in_range(int b, int low, int high) { return b >= low && b <= high; }
// The first byte of a GBK double-byte or a GB18030 four-byte character.
constexpr bool is_lead(int b) { return in_range(b, 0x81, 0xFE); }
// The second byte of a GBK double-byte character (it may look like ASCII: 0x40 to 0x7E).
constexpr bool is_trail(int b) { return in_range(b, 0x40, 0xFE) && b != 0x7F; }
constexpr bool is_digit(int b) { return in_range(b, '0', '9'); }

// Whether the `size` bytes at `bytes` are one whole character: in GBK a byte that begins no
// longer character, a lead and a trail, or GB18030's four bytes; in UTF-8 a character as long
// as its first byte says, each byte after it in the range the bytes before it allow (no
// overlong form, no surrogate, nothing past U+10FFFF). A byte that begins none, and the start of
// a character that the next byte cannot continue, is one character of its own: an invalid one.
bool is_whole(const unsigned char* bytes, std::size_t size, bool utf8);
// Whether they begin a character: are all of one, or a part that more bytes may finish.
bool begins_character(const unsigned char* bytes, std::size_t size, bool utf8);

// UTF-8: the length of the character at the start of `bytes`, of which `length` are there, valid
// or not (an invalid one ends where its next byte could not continue it).
std::size_t utf8_at(const unsigned char* bytes, std::size_t length);
// UTF-8 text a system gave (a user's name, a host's) as a terminal may be given it: each valid
// character as it is but the controls, C0 ones and DEL as ^@ to ^_ and ^?, C1 ones (which a
// terminal may take for the start of a sequence) as '?', and each byte that begins no valid
// character as '?'. `out` has room for twice `size` bytes; the length written.
std::size_t shown_safely(const unsigned char* utf8, std::size_t size, char* out);

// The length of the GBK character at the start of `bytes`, of which `length` are there: the
// longest whole character they begin (1, 2 or 4 bytes).
std::size_t size_at(const unsigned char* bytes, std::size_t length);
// How many bytes at the end of `bytes` begin a GBK character that is not finished there (0 to
// 3): what a writer holds back until the rest comes.
std::size_t unfinished_tail(const unsigned char* bytes, std::size_t length);
// The longest start of `word` of at most `bound` bytes that ends between two characters.
std::size_t cut(const unsigned char* word, std::size_t length, std::size_t bound);

// Whether the GBK character of `size` bytes at `bytes` is a letter or a digit, what words are
// made of: ASCII's letters and digits, the Chinese characters, and every other letter and digit
// Unicode has (as glibc's iswalnum counts them in a UTF-8 locale); punctuation, symbols and
// blanks, ASCII or full-width, are not.
bool is_letter_or_digit(const unsigned char* bytes, std::size_t size);
// The character in capitals, or in small letters, where its other case is a GBK character of
// as many bytes: ASCII, and the full-width Latin letters, Greek, Cyrillic and the Roman
// numerals of GBK's double-byte part. Any other character stays as it is (a Chinese character
// has no case; a pinyin letter's capital is no GBK character).
void to_upper(unsigned char* bytes, std::size_t size);
void to_lower(unsigned char* bytes, std::size_t size);

// The columns a terminal gives the GBK character of `size` bytes at `bytes`: 2 for most
// Chinese ones, 1 for most others, none for a combining mark.
int columns(const unsigned char* bytes, std::size_t size);

}  // namespace encoding::characters
