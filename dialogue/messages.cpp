#include "dialogue/messages.h"

#include <initializer_list>

#include "dialogue/console/console.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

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
constexpr Message no_lock = {
    "dinggou: no lock works in this folder; a second dinggou would not be stopped\n",
    gbk<"dinggou：这个文件夹无法加锁，在这里再启动的 dinggou 不会被阻止\n">};
// Around the system's reason, by what it comes to.
constexpr Message unwritable[] = {
    {"dinggou: this folder cannot be written (", gbk<"dinggou：不能在这个文件夹中写入文件（">},
    {");\n  start dinggou in a folder of your own\n",
     gbk<"），\n  请在自己的文件夹中运行 dinggou\n">},
};
constexpr Message no_new_file[] = {
    {"dinggou: no file can be made in this folder (", gbk<"dinggou：不能在这个文件夹中新建文件（">},
    {")\n", gbk<"）\n">},
};
constexpr Message folder_gone[] = {
    {"dinggou: the folder dinggou was started in is gone (",
     gbk<"dinggou：启动 dinggou 时所在的文件夹已经不存在了（">},
    {")\n", gbk<"）\n">},
};
// Around the new file's name and the name it was to take.
constexpr Message not_moved[] = {
    {"dinggou: ", gbk<"dinggou：">},
    {" cannot take the place of ", gbk<" 不能替换 ">},
    {" (", gbk<"（">},
    {")\n", gbk<"）\n">},
};
constexpr Message folder_at_lock_name = {
    "dinggou: .dinggou.lock, the name of dinggou's lock file, is a folder with files in it;\n"
    "  remove it, or start dinggou in another folder\n",
    gbk<"dinggou：dinggou 的锁文件名 .dinggou.lock 是一个装有文件的文件夹，\n"
        "  请删除它，或在别的文件夹中运行 dinggou\n">};
// Around the host, the build, the user and the time the lock file names.
constexpr Message named_elsewhere[] = {
    {"dinggou: .dinggou.lock says that a dinggou elsewhere uses this folder:\n  on ",
     gbk<"dinggou：.dinggou.lock 表明别处有一个 dinggou 正在使用这个文件夹：\n  主机 ">},
    {" (", gbk<"（">},
    {"), user ", gbk<"），用户 ">},
    {", since ", gbk<"，开始于 ">},
    {";\n  if it runs no more, remove .dinggou.lock and start dinggou again\n",
     gbk<"；\n  如果它已经不再运行，请删除 .dinggou.lock，再启动 dinggou\n">},
};
// The causes a message says in Chinese; the rest in the system's own words.
struct CauseWords {
  goods::Cause cause;
  const char* chinese;
};
constexpr CauseWords chinese_causes[] = {
    {goods::Cause::no_permission, gbk<"权限不够">},
    {goods::Cause::read_only, gbk<"只读文件系统">},
    {goods::Cause::no_space, gbk<"设备上没有空间">},
    {goods::Cause::gone, gbk<"没有那个文件或目录">},
    {goods::Cause::exists, gbk<"文件已存在">},
    {goods::Cause::not_empty, gbk<"目录非空">},
};
// Around the argument.
constexpr Message unknown[] = {
    {"dinggou: unknown argument '", gbk<"dinggou：不认识的参数“">},
    {"' (try --help)\n", gbk<"”（用法请看 --help）\n">},
};
constexpr Message extra[] = {
    {"dinggou: extra argument '", gbk<"dinggou：多余的参数“">},
    {"' (try --help)\n", gbk<"”（用法请看 --help）\n">},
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

constexpr Message not_recorded_from_a_part = {
    "dinggou: shangpin.dat could not all be read, and the order is not recorded;\n"
    "  search again, and it is read afresh\n",
    gbk<"dinggou：shangpin.dat 没能全部读出，这份订单没有记录；\n"
        "  请再查找一次，程序会重新读取它\n">};

const char* in_language(const Message& message) {
  return console::user_reads_chinese() ? message.chinese : message.english;
}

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

// The system's reason in the user's language, in `reason` where the system's words say it.
const char* in_language(const goods::Reason& reason) {
  if (console::user_reads_chinese()) {
    for (const CauseWords& c : chinese_causes) {
      if (c.cause == reason.cause) return c.chinese;
    }
  }
  return reason.words;
}

// A folder that takes no new file, and why.
void say_unwritable(int error) {
  const goods::Reason reason = goods::reason_of(error);
  const char* why = in_language(reason);
  switch (reason.cause) {
    case goods::Cause::no_permission:
    case goods::Cause::read_only:
    case goods::Cause::none:
      say_in_parts({in_language(unwritable[0]), why, in_language(unwritable[1])});
      break;
    case goods::Cause::gone:
      say_in_parts({in_language(folder_gone[0]), why, in_language(folder_gone[1])});
      break;
    default: say_in_parts({in_language(no_new_file[0]), why, in_language(no_new_file[1])});
  }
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
    case goods::Claim::none: say(no_lock); break;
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
  say_in_parts({in_language(write_error[0]), in_language(goods::reason_of(error)),
                in_language(write_error[1])});
}

void say_what_stands_in_the_way() {
  char owner[goods::owner_size];
  if (const char* name = goods::in_the_way(owner)) return say_owned(name, owner);
  const goods::NotInPlace failed = goods::not_in_place();
  if (failed.name == nullptr) return;
  if (failed.making) return say_unwritable(failed.error);
  const char* target = failed.name;
  const char* moved =
      target == goods::catalogue_file ? goods::catalogue_file_new : goods::order_file_new;
  say_in_parts({in_language(not_moved[0]), moved, in_language(not_moved[1]), target,
                in_language(not_moved[2]), in_language(goods::reason_of(failed.error)),
                in_language(not_moved[3])});
}

void say_scan_trouble(goods::Scan& scan) {
  const goods::ScanTrouble trouble = scan.trouble();
  switch (trouble.kind) {
    case goods::ScanTrouble::Kind::none: break;
    case goods::ScanTrouble::Kind::not_ours:
      say_in_parts(
          {in_language(catalogue_not_ours[0]), trouble.owner, in_language(catalogue_not_ours[1])});
      break;
    case goods::ScanTrouble::Kind::unreadable:
      say_in_parts({in_language(catalogue_unreadable[0]),
                    in_language(goods::reason_of(trouble.error)),
                    in_language(catalogue_unreadable[1])});
      break;
  }
}

void say_not_recorded_from_a_part() { say(not_recorded_from_a_part); }

}  // namespace dialogue
