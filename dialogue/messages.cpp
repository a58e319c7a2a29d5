#include "dialogue/messages.h"

#include <cstring>
#include <initializer_list>

#include "dialogue/console/console.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

// A message in English and in Chinese. Chinese calls a directory 目录 on Linux, as its programs
// and manuals do, and 文件夹 on Windows: the text for Windows, where it differs, beside.
struct Message {
  const char* english;
  const char* chinese;                    // GBK
  const char* chinese_windows = nullptr;  // GBK; nullptr where it is the same
};

// Each within 79 columns, so that an 80-column console wraps none.
constexpr Message another_copy = {
    "dinggou: another dinggou is running in this folder; wait until it has ended\n",
    gbk<"dinggou：另一个 dinggou 正在这个目录中运行，请等它退出后再启动\n">,
    gbk<"dinggou：另一个 dinggou 正在这个文件夹中运行，请等它退出后再启动\n">};
constexpr Message another_program = {"dinggou: this folder is locked by another program\n",
                                     gbk<"dinggou：这个目录已被另一个程序锁定\n">,
                                     gbk<"dinggou：这个文件夹已被另一个程序锁定\n">};
// Around the system's reason, where it gave one.
constexpr Message no_lock[] = {
    {"dinggou: no lock works in this folder", gbk<"dinggou：这个目录无法加锁">,
     gbk<"dinggou：这个文件夹无法加锁">},
    {";\n  a second dinggou would not be stopped\n",
     gbk<"，\n  无法阻止另一个 dinggou 同时在这里运行\n">},
};
constexpr Message in_brackets[] = {{" (", gbk<"（">}, {")", gbk<"）">}};
// Around the system's reason, by what it comes to.
constexpr Message unwritable[] = {
    {"dinggou: this folder cannot be written (", gbk<"dinggou：无法在这个目录中写入文件（">,
     gbk<"dinggou：无法在这个文件夹中写入文件（">},
    {");\n  start dinggou in a folder of your own\n", gbk<"），\n  请在自己的目录中运行 dinggou\n">,
     gbk<"），\n  请在自己的文件夹中运行 dinggou\n">},
};
constexpr Message no_new_file[] = {
    {"dinggou: no file can be made in this folder (", gbk<"dinggou：无法在这个目录中创建文件（">,
     gbk<"dinggou：无法在这个文件夹中创建文件（">},
    {")\n", gbk<"）\n">},
};
constexpr Message folder_gone[] = {
    {"dinggou: the folder dinggou was started in is gone (",
     gbk<"dinggou：启动 dinggou 时所在的目录已不存在（">,
     gbk<"dinggou：启动 dinggou 时所在的文件夹已不存在（">},
    {")\n", gbk<"）\n">},
};
// Around the new file's name and the name it was to take.
constexpr Message not_moved[] = {
    {"dinggou: ", gbk<"dinggou：无法用 ">},
    {" cannot take the place of ", gbk<" 替换 ">},
    {" (", gbk<"（">},
    {")\n", gbk<"）\n">},
};
// Around a new file's name and the system's reason: where something else stands at its name.
constexpr Message not_made[] = {
    {"dinggou: ", gbk<"dinggou：无法创建 ">},
    {" cannot be made (", gbk<"（">},
    {")\n", gbk<"）\n">},
};
// Around a data file's name and the system's reason.
constexpr Message not_written[] = {
    {"dinggou: ", gbk<"dinggou：无法写入 ">},
    {" could not be written (", gbk<"（">},
    {")\n", gbk<"）\n">},
};
constexpr Message folder_at_lock_name = {
    "dinggou: .dinggou.lock, the name of dinggou's lock file, is a folder with files in it;\n"
    "  remove it, or start dinggou in another folder\n",
    gbk<"dinggou：.dinggou.lock 本应是 dinggou 的锁文件，却是一个非空目录；\n"
        "  请删除它，或者在别的目录中运行 dinggou\n">,
    gbk<"dinggou：.dinggou.lock 本应是 dinggou 的锁文件，却是一个非空的文件夹；\n"
        "  请删除它，或者在别的文件夹中运行 dinggou\n">};
// Around the host, the build, the user and the time the lock file names.
constexpr Message named_elsewhere[] = {
    {"dinggou: .dinggou.lock says that a dinggou elsewhere uses this folder:\n  on ",
     gbk<"dinggou：据 .dinggou.lock 记载，别处有一个 dinggou 正在使用这个目录：\n  主机 ">,
     gbk<"dinggou：据 .dinggou.lock 记载，别处有一个 dinggou 正在使用这个文件夹：\n  主机 ">},
    {" (", gbk<"（">},
    {"), user ", gbk<"），用户 ">},
    {", since ", gbk<"，开始于 ">},
    {";\n  if it runs no more, remove .dinggou.lock and start dinggou again\n",
     gbk<"；\n  如果它已不再运行，请删除 .dinggou.lock，再启动 dinggou\n">},
};
// Around the argument.
constexpr Message unknown[] = {
    {"dinggou: unknown argument '", gbk<"dinggou：无法识别的参数“">},
    {"' (try --help)\n", gbk<"”（用 --help 查看用法）\n">},
};
constexpr Message extra[] = {
    {"dinggou: extra argument '", gbk<"dinggou：多余的参数“">},
    {"' (try --help)\n", gbk<"”（用 --help 查看用法）\n">},
};
// Around the system's reason.
constexpr Message write_error[] = {
    {"dinggou: write error: ", gbk<"dinggou：写入错误：">},
    {"\n", "\n"},
};
// Around a file's name and its owner's.
constexpr Message in_the_way[] = {
    {"dinggou: ", gbk<"dinggou：">},
    {" belongs to another user (", gbk<" 属于另一个用户（">},
    {");\n  only its owner or the folder's owner can remove it\n",
     gbk<"），\n  只有它的所有者或这个目录的所有者才能删除它\n">,
     gbk<"），\n  只有它的所有者或这个文件夹的所有者才能删除它\n">},
};

goods::Language users_language() {
  return console::user_reads_chinese() ? goods::Language::chinese : goods::Language::english;
}

const char* in_language(const Message& message) {
  if (users_language() == goods::Language::english) return message.english;
  const bool windows_words = console::help_facts().folder == console::HelpFacts::Folder::wenjianjia;
  return windows_words && message.chinese_windows != nullptr ? message.chinese_windows
                                                             : message.chinese;
}

// The system's reason for `error`: what it comes to, and its words in the user's language.
goods::Reason reason(int error) { return goods::reason_of(error, users_language()); }

void say(const Message& message) { console::write_message(in_language(message)); }

// A message in parts: its texts in the user's language, the values between them as they are.
void say_in_parts(std::initializer_list<const char*> parts) {
  console::Text text;
  for (const char* part : parts) console::append(text, part);
  console::write_message(std::string_view(text.bytes, text.size));
}

void say_owned(const char* name, const char* owner) {
  say_in_parts({in_language(in_the_way[0]), name, in_language(in_the_way[1]), owner,
                in_language(in_the_way[2])});
}

// A folder that takes no new file, and why.
void say_unwritable(int error) {
  const goods::Reason why = reason(error);
  const Message* around = no_new_file;
  switch (why.cause) {
    case goods::Cause::no_permission:
    case goods::Cause::read_only:
    case goods::Cause::none: around = unwritable; break;
    case goods::Cause::gone: around = folder_gone; break;
    default: break;
  }
  say_in_parts({in_language(around[0]), why.words, in_language(around[1])});
}

// The reason in brackets where the system gave one.
void say_no_lock(int error) {
  if (error == 0) return say_in_parts({in_language(no_lock[0]), in_language(no_lock[1])});
  const goods::Reason why = reason(error);
  say_in_parts({in_language(no_lock[0]), in_language(in_brackets[0]), why.words,
                in_language(in_brackets[1]), in_language(no_lock[1])});
}

void say_named_elsewhere(const goods::Claimed& claimed) {
  if (!claimed.names_copy) return say(another_copy);
  const goods::LockOwner& copy = claimed.copy;
  say_in_parts({in_language(named_elsewhere[0]), copy.host, in_language(named_elsewhere[1]),
                copy.build, in_language(named_elsewhere[2]), copy.user,
                in_language(named_elsewhere[3]), copy.since, in_language(named_elsewhere[4])});
}

}  // namespace

void say_claim(const goods::Claimed& claimed) {
  switch (claimed.claim) {
    case goods::Claim::another_copy: say(another_copy); break;
    case goods::Claim::another_program: say(another_program); break;
    case goods::Claim::lock_file_barred:
      if (claimed.lock_file_owner[0] != '\0') {
        say_owned(goods::lock_name, claimed.lock_file_owner);
      } else {
        say(another_copy);
      }
      break;
    case goods::Claim::not_a_file: say(folder_at_lock_name); break;
    case goods::Claim::named_elsewhere: say_named_elsewhere(claimed); break;
    case goods::Claim::none: say_no_lock(claimed.error); break;
    case goods::Claim::unwritable: say_unwritable(claimed.error); break;
    case goods::Claim::ours: break;
  }
}

// The argument as it was given, between texts of the program's own.
void say_argument(const Message (&around)[2], const char* argument) {
  say(around[0]);
  console::write_message_as_given(argument);
  say(around[1]);
}

void say_unknown_argument(const char* argument) { say_argument(unknown, argument); }

void say_extra_argument(const char* argument) { say_argument(extra, argument); }

void say_write_error(int error) {
  const goods::Reason why = reason(error);
  say_in_parts({in_language(write_error[0]), why.words, in_language(write_error[1])});
}

void say_not_written(const char* name) {
  const goods::Reason why = reason(goods::not_whole_reason());
  say_in_parts({in_language(not_written[0]), name, in_language(not_written[1]), why.words,
                in_language(not_written[2])});
}

void say_what_stands_in_the_way() {
  char owner[goods::owner_size];
  if (const char* name = goods::in_the_way(owner)) return say_owned(name, owner);
  const goods::NotInPlace failed = goods::not_in_place();
  if (failed.name == nullptr) return;
  const goods::Reason why = reason(failed.error);
  if (failed.making && why.cause == goods::Cause::exists) {  // the folder takes files
    return say_in_parts({in_language(not_made[0]), failed.name, in_language(not_made[1]), why.words,
                         in_language(not_made[2])});
  }
  if (failed.making) return say_unwritable(failed.error);
  const char* target = failed.name;
  // By its name: the same text in two files is not always one in memory (a Windows build).
  const char* moved = std::strcmp(target, goods::catalogue_file) == 0 ? goods::catalogue_file_new
                                                                      : goods::order_file_new;
  say_in_parts({in_language(not_moved[0]), moved, in_language(not_moved[1]), target,
                in_language(not_moved[2]), why.words, in_language(not_moved[3])});
}

}  // namespace dialogue
