/*
 * Picks the English or Chinese text of a message when it is said and hands it to
 * console::write_message. Fixed messages go out whole through say(); those that name a file, an
 * owner or an argument are joined from parts around the values first.
 */
#include "dialogue/messages.h"

#include <initializer_list>

#include "dialogue/console/console.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

// Where a message comes in parts, both languages must take the values in the same order, as the
// parts are joined by position.
struct Message {
  const char* english;
  const char* chinese;  // GBK
};

// Each within 79 columns, so that an 80-column console wraps none.
constexpr Message another_copy = {
    "dinggou: another dinggou is running in this folder; wait until it has ended\n",
    gbk<"dinggou：另一个 dinggou 正在这个文件夹中运行，请等它退出后再启动\n">};
constexpr Message another_program = {"dinggou: this folder is locked by another program\n",
                                     gbk<"dinggou：这个文件夹已被另一个程序锁定\n">};
// A warning: start_up() goes on after this one and after `unwritable`.
constexpr Message no_lock = {
    "dinggou: no lock works in this folder; a second dinggou would not be stopped\n",
    gbk<"dinggou：这个文件夹无法加锁，在这里再启动的 dinggou 不会被阻止\n">};
constexpr Message unwritable = {
    "dinggou: this folder cannot be written; start dinggou in a folder of your own\n",
    gbk<"dinggou：不能在这个文件夹中写入文件，请在自己的文件夹中运行 dinggou\n">};
// Around the argument.
constexpr Message unknown[] = {
    {"dinggou: unknown argument '", gbk<"dinggou：不认识的参数“">},
    {"' (try --help)\n", gbk<"”（用法请看 --help）\n">},
};
// Around a file's name and its owner's.
constexpr Message in_the_way[] = {
    {"dinggou: ", gbk<"dinggou：">},
    {" belongs to another user (", gbk<" 属于另一个用户（">},
    {");\n  only its owner or the folder's owner can remove it\n",
     gbk<"），\n  只有它的所有者或这个文件夹的所有者才能删除它\n">},
};

const char* in_language(const Message& message) {
  return console::user_reads_chinese() ? message.chinese : message.english;
}

void say(const Message& message) { console::write_message(in_language(message)); }

// A message in parts: its texts in the user's language, the values between them as they are.
void say_in_parts(std::initializer_list<const char*> parts) {
  // The size is handed over with the bytes, so no NUL is needed after them. An argument long
  // enough to fill the Text pushes out the part after it.
  console::Text text;
  for (const char* part : parts) console::append(text, part);
  console::write_message(std::string_view(text.bytes, text.size));
}

// File f and owner u give "dinggou: f belongs to another user (u);" and then the line on who can
// remove it.
void say_owned(const char* name, const char* owner) {
  say_in_parts({in_language(in_the_way[0]), name, in_language(in_the_way[1]), owner,
                in_language(in_the_way[2])});
}

}  // namespace

void say_claim(goods::Claim claim) {
  char owner[goods::owner_size];
  switch (claim) {
    case goods::Claim::held: say(another_copy); break;
    case goods::Claim::held_by_another: say(another_program); break;
    case goods::Claim::lock_file_barred:
      // `owner` starts unset and is read only after owned_by_another() has returned true.
      // Otherwise the barred lock file is put down to another copy running.
      if (goods::owned_by_another(goods::lock_name, owner)) {
        say_owned(goods::lock_name, owner);
      } else {
        say(another_copy);
      }
      break;
    case goods::Claim::none: say(no_lock); break;
    case goods::Claim::unwritable: say(unwritable); break;
    case goods::Claim::ours: break;
  }
}

void say_unknown_argument(const char* argument) {
  say_in_parts({in_language(unknown[0]), argument, in_language(unknown[1])});
}

void say_what_stands_in_the_way() {
  char owner[goods::owner_size];
  // A null name means nothing to report, and `owner` is then left unread.
  if (const char* name = goods::in_the_way(owner)) say_owned(name, owner);
}

}  // namespace dialogue
