#include "dialogue/messages.h"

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

// A scan that could not take the catalogue file as it stands: around the owner or the reason.
constexpr Message catalogue_not_ours[] = {
    {"dinggou: shangpin.dat belongs to another user (",
     gbk<"dinggou：shangpin.dat 属于另一个用户（">},
    {") and is not read;\n  the goods are shown as this dinggou holds them\n",
     gbk<"），不予读取；\n  商品信息按这个 dinggou 自己保存的显示\n">},
};
constexpr Message catalogue_unreadable[] = {
    {"dinggou: shangpin.dat could not be read (", gbk<"dinggou：读取 shangpin.dat 出错（">},
    {");\n  the goods it could not read are shown as this dinggou holds them\n",
     gbk<"），\n  没能读到的商品按这个 dinggou 自己保存的信息显示\n">},
};

// A copy a lock file names, in the words around its values: in English its process, host,
// build, user and time, in that order; in Chinese its host, build, user, process and time.
struct CopyWords {
  const char* english[6];
  const char* chinese[6];
  const char* chinese_windows_head = nullptr;  // in place of chinese[0] where it names the folder
};
// After another_copy: the copy the lock file names; or, where the line names none, the lock that
// says it runs.
constexpr CopyWords copy_named = {
    {"  .dinggou.lock names process ", " on ", " (", "), user ", ",\n  since ", "\n"},
    {gbk<"  .dinggou.lock 记着：主机 ">, gbk<"（">, gbk<"）上用户 ">, gbk<" 的 ">,
     gbk<" 号进程，\n  从 ">, gbk<" 开始\n">}};
constexpr Message copy_unnamed = {"  (it holds the lock on .dinggou.lock)\n",
                                  gbk<"  （它锁住了 .dinggou.lock）\n">};
// A copy of this system that its line names, whose process this user cannot see.
constexpr CopyWords copy_unseen = {
    {"dinggou: .dinggou.lock names a dinggou that may be running in this folder:\n  process ",
     " on ", " (", "), user ", ", since ",
     ";\n  this user cannot see that process: if it runs no more,\n"
     "  remove .dinggou.lock and start dinggou again\n"},
    {gbk<"dinggou：.dinggou.lock 记着一个可能正在这个目录中运行的 dinggou：\n  主机 ">, gbk<"（">,
     gbk<"）上用户 ">, gbk<" 的 ">, gbk<" 号进程，\n  从 ">,
     gbk<" 开始；当前用户看不到这个进程。\n  如果它已经不再运行，请删除 .dinggou.lock，再启动 "
         "dinggou\n">},
    gbk<"dinggou：.dinggou.lock 记着一个可能正在这个文件夹中运行的 dinggou：\n  主机 ">};
// Where a line names a copy elsewhere that is not another host's or build's, what it is, in the
// parentheses after the build.
constexpr Message other_namespace = {", another pid namespace", gbk<"，另一个 PID 命名空间">};
constexpr Message other_machine = {", another machine of that name", gbk<"，同名的另一台机器">};
// A lock file this user may not read: around its owner; then what may be done.
constexpr Message lock_file_unreadable[] = {
    {"dinggou: .dinggou.lock belongs to ", gbk<"dinggou：.dinggou.lock 属于用户 ">},
    {", and this user may not read it:\n  whether a dinggou of theirs uses this folder cannot be "
     "told;\n",
     gbk<"，当前用户无权读取，\n  无法判断是否有它的 dinggou 正在使用这个目录；\n">,
     gbk<"，当前用户无权读取，\n  无法判断是否有它的 dinggou 正在使用这个文件夹；\n">},
};
// The same where the system will not say whose it is.
constexpr Message lock_file_unreadable_unowned = {
    "dinggou: .dinggou.lock belongs to another user, and this user may not read it:\n"
    "  whether a dinggou of theirs uses this folder cannot be told;\n",
    gbk<"dinggou：.dinggou.lock 属于另一个用户，当前用户无权读取，\n"
        "  无法判断是否有它的 dinggou 正在使用这个目录；\n">,
    gbk<"dinggou：.dinggou.lock 属于另一个用户，当前用户无权读取，\n"
        "  无法判断是否有它的 dinggou 正在使用这个文件夹；\n">};
constexpr Message remove_it = {"  if none does, remove .dinggou.lock and start dinggou again\n",
                               gbk<"  如果没有，请删除 .dinggou.lock，再启动 dinggou\n">};
constexpr Message have_it_removed[] = {
    {"  if none does, ", gbk<"  如果没有，可以请 ">},
    {" or the folder's owner can remove .dinggou.lock\n",
     gbk<" 或这个目录的所有者删除 .dinggou.lock\n">,
     gbk<" 或这个文件夹的所有者删除 .dinggou.lock\n">},
};

// Something at a new file's name, put there while the program ran: around the name, then what
// it is.
constexpr Message taken_name[] = {
    {"dinggou: ", gbk<"dinggou：">},
    {", where dinggou makes its new file,\n  is taken by ",
     gbk<" 是 dinggou 新建文件要用的名字，\n  现在被">},
    {"; remove it, and dinggou can write the file again\n",
     gbk<"占用了；请删除它，dinggou 才能再写入这个文件\n">},
};
constexpr Message standing_words[] = {
    {"something", gbk<"别的东西">},
    {"a file", gbk<"一个文件">},
    {"a folder", gbk<"一个目录">, gbk<"一个文件夹">},
    {"a link", gbk<"一个链接">},
    {"a special file", gbk<"一个特殊文件">},
};

constexpr Message not_recorded_from_a_part = {
    "dinggou: shangpin.dat could not all be read, and the order is not recorded;\n"
    "  search again, and it is read afresh\n",
    gbk<"dinggou：shangpin.dat 没能全部读出，这份订单没有记录；\n"
        "  请再查找一次，程序会重新读取它\n">};

io::Language users_language() {
  return console::user_reads_chinese() ? io::Language::chinese : io::Language::english;
}

const char* in_language(const Message& message) {
  if (users_language() == io::Language::english) return message.english;
  const bool windows_words = console::help_facts().folder == console::HelpFacts::Folder::wenjianjia;
  return windows_words && message.chinese_windows != nullptr ? message.chinese_windows
                                                             : message.chinese;
}

// The system's reason for `error`: what it comes to, and its words in the user's language.
goods::Reason reason(int error) { return goods::reason_of(error, users_language()); }

void say(const Message& message) { console::write_message(in_language(message)); }

// A part of a message: the program's own text (GBK), or a name the system gave in UTF-8 (a
// user's, a host's), which is converted for the user's terminal and shown safely.
struct Part {
  Part(const char* gbk) : text(gbk), from_system(false) {}  // implicit: most parts are these
  const char* text;
  bool from_system;
};
Part from_system(const char* utf8) {
  Part part(utf8);
  part.from_system = true;
  return part;
}

// A message in parts: its texts in the user's language, the values between them as they are.
void say_in_parts(std::initializer_list<Part> parts) {
  console::Text text;
  for (const Part& part : parts) {
    if (!part.from_system) {
      console::append(text, part.text);
      continue;
    }
    console::write_message(std::string_view(text.bytes, text.size));
    text.size = 0;
    console::write_message_from_system(part.text);
  }
  console::write_message(std::string_view(text.bytes, text.size));
}

void say_owned(const char* name, const char* owner) {
  say_in_parts({in_language(in_the_way[0]), name, in_language(in_the_way[1]), from_system(owner),
                in_language(in_the_way[2])});
}

// A folder that takes no new file, and why.
void say_unwritable(int error) {
  const goods::Reason why = reason(error);
  const Message* around = no_new_file;
  switch (why.cause) {
    case io::Cause::no_permission:
    case io::Cause::read_only:
    case io::Cause::none: around = unwritable; break;
    case io::Cause::gone: around = folder_gone; break;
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

// A named copy's message; `what` says more of its system, after the build.
void say_copy(const CopyWords& words, const goods::LockOwner& copy, const char* what = "") {
  const goods::Digits process = goods::digits_of(copy.process);
  if (users_language() == io::Language::chinese) {
    const char* const* w = words.chinese;
    const bool windows_words =
        console::help_facts().folder == console::HelpFacts::Folder::wenjianjia;
    const char* head =
        windows_words && words.chinese_windows_head ? words.chinese_windows_head : w[0];
    return say_in_parts({head, from_system(copy.host), w[1], from_system(copy.build), what, w[2],
                         from_system(copy.user), w[3], process.text, w[4], from_system(copy.since),
                         w[5]});
  }
  const char* const* w = words.english;
  say_in_parts({w[0], process.text, w[1], from_system(copy.host), w[2], from_system(copy.build),
                what, w[3], from_system(copy.user), w[4], from_system(copy.since), w[5]});
}

void say_another_copy(const goods::Claimed& claimed) {
  if (claimed.names_copy && !claimed.copy.locked &&
      claimed.copy.named == goods::Named::unseen_here) {
    return say_copy(copy_unseen, claimed.copy.copy);
  }
  say(another_copy);
  if (!claimed.names_copy) return say(copy_unnamed);
  say_copy(copy_named, claimed.copy.copy);
}

void say_named_elsewhere(const goods::Claimed& claimed) {
  if (!claimed.names_copy) return say_another_copy(claimed);
  const goods::LockOwner& copy = claimed.copy.copy;
  const char* what =
      claimed.copy.named == goods::Named::other_namespace ? in_language(other_namespace)
      : claimed.copy.named == goods::Named::other_machine ? in_language(other_machine)
                                                          : "";
  say_in_parts(
      {in_language(named_elsewhere[0]), from_system(copy.host), in_language(named_elsewhere[1]),
       from_system(copy.build), what, in_language(named_elsewhere[2]), from_system(copy.user),
       in_language(named_elsewhere[3]), from_system(copy.since), in_language(named_elsewhere[4])});
}

// What bars the claim: a lock file this user may not read, said with who may remove it; else
// another user's thing at its name, that only its owner or the folder's may remove.
void say_barred(const goods::Claimed& claimed) {
  if (!claimed.barred) return say_another_copy(claimed);
  const goods::Barring& barring = claimed.barring;
  if (!barring.unreadable) return say_owned(goods::lock_name, barring.owner);
  const bool owned = barring.owner[0] != '\0';
  if (owned) {
    say_in_parts({in_language(lock_file_unreadable[0]), from_system(barring.owner),
                  in_language(lock_file_unreadable[1])});
  } else {
    say(lock_file_unreadable_unowned);
  }
  if (barring.removable || !owned) return say(remove_it);
  say_in_parts({in_language(have_it_removed[0]), from_system(barring.owner),
                in_language(have_it_removed[1])});
}

}  // namespace

void say_claim(const goods::Claimed& claimed) {
  switch (claimed.claim) {
    case goods::Claim::another_copy: say_another_copy(claimed); break;
    case goods::Claim::another_program: say(another_program); break;
    case goods::Claim::lock_file_barred: say_barred(claimed); break;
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

void say_why_not_written(const goods::FileWrite& written) {
  const goods::Reason why = reason(written.error);
  if (written.written == goods::Written::not_whole) {
    return say_in_parts({in_language(not_written[0]), written.name, in_language(not_written[1]),
                         why.words, in_language(not_written[2])});
  }
  if (written.written != goods::Written::not_in_place) return;
  const char* at = written.making ? written.new_name : written.name;
  if (written.in_the_way) return say_owned(at, written.owner);
  if (written.making && why.cause == io::Cause::exists) {  // the folder takes files
    const auto what = static_cast<int>(written.standing);
    return say_in_parts({in_language(taken_name[0]), at, in_language(taken_name[1]),
                         in_language(standing_words[what]), in_language(taken_name[2])});
  }
  if (written.making) return say_unwritable(written.error);
  say_in_parts({in_language(not_moved[0]), written.new_name, in_language(not_moved[1]),
                written.name, in_language(not_moved[2]), why.words, in_language(not_moved[3])});
}

void report_catalogue_write(const goods::CatalogueWrite& written, const CatalogueWords& words,
                            bool folder_told) {
  if (written.written == goods::Written::not_in_place) {
    console::print_line(words.cannot_open);
    if (!folder_told) say_why_not_written(written);
    return;
  }
  const int not_written_count = written.short_records + (written.synced ? 0 : 1);
  for (int i = 0; i < not_written_count; ++i) {
    words.not_written_as_line ? console::print_line(words.not_written)
                              : console::print(words.not_written);
  }
  say_why_not_written(written);
}

void say_scan_trouble(goods::Scan& scan) {
  const goods::ScanTrouble trouble = scan.trouble();
  switch (trouble.kind) {
    case goods::ScanTrouble::Kind::none: break;
    case goods::ScanTrouble::Kind::not_ours:
      say_in_parts({in_language(catalogue_not_ours[0]), from_system(trouble.owner),
                    in_language(catalogue_not_ours[1])});
      break;
    case goods::ScanTrouble::Kind::unreadable:
      say_in_parts({in_language(catalogue_unreadable[0]), reason(trouble.error).words,
                    in_language(catalogue_unreadable[1])});
      break;
  }
}

void say_not_recorded_from_a_part() { say(not_recorded_from_a_part); }

}  // namespace dialogue
