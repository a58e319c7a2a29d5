#pragma once
// The console's words that the screens use beside its calls (console.h): the codes a key read
// gives, the kinds of prompt, and what reading a number came to.

#include <string_view>

namespace console {

inline constexpr int key_esc = 27;
// A key press that sent several bytes (an escape sequence, a character of several bytes) or a
// byte no key sends alone: never mistaken for its first byte. No screen asks for it by name;
// it is "any other key".
inline constexpr int key_other = 256;
inline constexpr int key_end_of_input = -1;  // no more input

// Prompts of one kind share their earlier lines (Up and Down).
enum class Kind { goods_name, model, number, address, count };

// The words Tab completes at prompts of a kind (the goods' names at the name prompt, their
// models at the model prompt), as the screens know them: the `index`th, from 0, in `word`;
// false past the last. A kind with none has none.
using Completions = bool (*)(Kind kind, int index, std::string_view& word);

// A number read: taken, a word that is no number (dropped), or the end of input.
enum class Item { taken, not_a_number, end };

// What the help tells of the system the program runs on; the help's sentences are its own.
struct HelpFacts {
  // Whose keys edit a typed line: the program's own line editor on a terminal, or the Windows
  // console window's own editing, which the program keeps.
  enum class Editing { line_editor, console_window } editing;
  // What the text is in: GBK, or UTF-8 where the terminal's locale is; or GBK as the Windows
  // console's code page 936 while the program runs.
  enum class Encoding { gbk_or_locales_utf8, code_page_936 } encoding;
  // Where the manual is: a manual page, or a text file beside the program.
  enum class Manual { man_page, text_beside_program } manual;
  bool slash_question;  // "/?" asks for help, as the system's own programs are asked
  // What Chinese calls a directory there, in the help and the messages: 目录, as Linux's
  // programs and manuals say, or 文件夹, as Windows says.
  enum class Folder { mulu, wenjianjia } folder;
};

}  // namespace console
