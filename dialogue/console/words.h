#pragma once
// The console's words that the screens use beside its calls (console.h): the codes a key read
// gives, the kinds of prompt, and what reading a number came to.

namespace console {

inline constexpr int key_esc = 27;
// A key press that sent several bytes (an escape sequence, a character of several bytes) or a
// byte no key sends alone: never mistaken for its first byte. No screen asks for it by name;
// it is "any other key".
inline constexpr int key_other = 256;
inline constexpr int key_end_of_input = -1;  // no more input

// Prompts of one kind share their earlier lines (Up and Down).
enum class Kind { goods_name, model, number, address, count };

// A number read: taken, a word that is no number (dropped), or the end of input.
enum class Item { taken, not_a_number, end };

}  // namespace console
