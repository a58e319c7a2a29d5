// The system's words for an error number on POSIX systems, in the language of the message they
// stand in. In English the C library's own (strerrordesc_np, whatever the locale). In Chinese the
// C library's catalogue, as strerror gives it under the locale named for messages, where that
// locale is installed and the catalogue has the words (Debian: libc-l10n); the program's own
// words where the system has none (a locale only named, the catalogue not installed), and where
// the catalogue's hold a word of ASCII letters ("I/O", "seek", another language named in
// LANGUAGE), which a Chinese sentence does not take.

#include <iconv.h>
#include <locale.h>
#include <string.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "encoding/gbk.h"
#include "system/byte_io.h"

namespace io {
namespace {

using encoding::gbk;

struct Words {
  int error;
  const char* chinese;  // GBK
};

// Every error number the system has, as Chinese programs on Linux word them.
constexpr Words chinese_words[] = {
    {EPERM, gbk<"操作不允许">},
    {ENOENT, gbk<"没有那个文件或目录">},
    {ESRCH, gbk<"没有这个进程">},
    {EINTR, gbk<"系统调用被中断">},
    {EIO, gbk<"输入/输出错误">},
    {ENXIO, gbk<"没有这个设备或地址">},
    {E2BIG, gbk<"参数列表过长">},
    {ENOEXEC, gbk<"可执行文件格式错误">},
    {EBADF, gbk<"文件描述符无效">},
    {ECHILD, gbk<"没有子进程">},
    {EAGAIN, gbk<"资源暂时不可用">},
    {ENOMEM, gbk<"内存不足">},
    {EACCES, gbk<"权限不够">},
    {EFAULT, gbk<"地址错误">},
    {ENOTBLK, gbk<"需要块设备">},
    {EBUSY, gbk<"设备或资源忙">},
    {EEXIST, gbk<"文件已存在">},
    {EXDEV, gbk<"不能跨设备链接">},
    {ENODEV, gbk<"没有这个设备">},
    {ENOTDIR, gbk<"不是目录">},
    {EISDIR, gbk<"是一个目录">},
    {EINVAL, gbk<"参数无效">},
    {ENFILE, gbk<"系统中打开的文件过多">},
    {EMFILE, gbk<"打开的文件过多">},
    {ENOTTY, gbk<"设备不支持这个控制操作">},
    {ETXTBSY, gbk<"文本文件忙">},
    {EFBIG, gbk<"文件过大">},
    {ENOSPC, gbk<"设备上没有空间">},
    {ESPIPE, gbk<"无法定位">},
    {EROFS, gbk<"只读文件系统">},
    {EMLINK, gbk<"链接过多">},
    {EPIPE, gbk<"管道已断开">},
    {EDOM, gbk<"数值参数超出定义域">},
    {ERANGE, gbk<"数值结果超出范围">},
    {EDEADLK, gbk<"已避免资源死锁">},
    {ENAMETOOLONG, gbk<"文件名过长">},
    {ENOLCK, gbk<"没有可用的锁">},
    {ENOSYS, gbk<"功能未实现">},
    {ENOTEMPTY, gbk<"目录非空">},
    {ELOOP, gbk<"符号链接的层数过多">},
    {ENOMSG, gbk<"没有所需类型的消息">},
    {EIDRM, gbk<"标识符已删除">},
    {ECHRNG, gbk<"通道号超出范围">},
    {EL2NSYNC, gbk<"第二层未同步">},
    {EL3HLT, gbk<"第三层已停止">},
    {EL3RST, gbk<"第三层已重置">},
    {ELNRNG, gbk<"链接号超出范围">},
    {EUNATCH, gbk<"没有连接协议驱动程序">},
    {ENOCSI, gbk<"没有可用的通道状态结构">},
    {EL2HLT, gbk<"第二层已停止">},
    {EBADE, gbk<"无效的交换">},
    {EBADR, gbk<"无效的请求描述符">},
    {EXFULL, gbk<"交换已满">},
    {ENOANO, gbk<"没有索引节点">},
    {EBADRQC, gbk<"无效的请求码">},
    {EBADSLT, gbk<"无效的槽位">},
    {EBFONT, gbk<"字体文件格式错误">},
    {ENOSTR, gbk<"设备不是流设备">},
    {ENODATA, gbk<"没有可用的数据">},
    {ETIME, gbk<"计时器超时">},
    {ENOSR, gbk<"流资源不足">},
    {ENONET, gbk<"机器不在网络中">},
    {ENOPKG, gbk<"软件包未安装">},
    {EREMOTE, gbk<"对象在远程">},
    {ENOLINK, gbk<"链接已断开">},
    {EADV, gbk<"通告错误">},
    {ESRMNT, gbk<"远程挂载错误">},
    {ECOMM, gbk<"发送时通信出错">},
    {EPROTO, gbk<"协议错误">},
    {EMULTIHOP, gbk<"尝试了多跳">},
    {EDOTDOT, gbk<"远程文件共享错误">},
    {EBADMSG, gbk<"错误的消息">},
    {EOVERFLOW, gbk<"数值对于所定义的数据类型过大">},
    {ENOTUNIQ, gbk<"名称在网络上不唯一">},
    {EBADFD, gbk<"文件描述符处于错误状态">},
    {EREMCHG, gbk<"远程地址已改变">},
    {ELIBACC, gbk<"无法访问所需的共享库">},
    {ELIBBAD, gbk<"访问的共享库已损坏">},
    {ELIBSCN, gbk<"可执行文件中的共享库节已损坏">},
    {ELIBMAX, gbk<"试图链接的共享库过多">},
    {ELIBEXEC, gbk<"不能直接执行共享库">},
    {EILSEQ, gbk<"无效或不完整的多字节字符或宽字符">},
    {ERESTART, gbk<"被中断的系统调用应当重新开始">},
    {ESTRPIPE, gbk<"流管道错误">},
    {EUSERS, gbk<"用户过多">},
    {ENOTSOCK, gbk<"对非套接字进行套接字操作">},
    {EDESTADDRREQ, gbk<"需要目标地址">},
    {EMSGSIZE, gbk<"消息过长">},
    {EPROTOTYPE, gbk<"协议类型与套接字不符">},
    {ENOPROTOOPT, gbk<"协议不可用">},
    {EPROTONOSUPPORT, gbk<"不支持的协议">},
    {ESOCKTNOSUPPORT, gbk<"不支持的套接字类型">},
    {EOPNOTSUPP, gbk<"不支持的操作">},
    {EPFNOSUPPORT, gbk<"不支持的协议族">},
    {EAFNOSUPPORT, gbk<"协议不支持的地址族">},
    {EADDRINUSE, gbk<"地址已在使用中">},
    {EADDRNOTAVAIL, gbk<"无法分配所请求的地址">},
    {ENETDOWN, gbk<"网络已关闭">},
    {ENETUNREACH, gbk<"网络不可达">},
    {ENETRESET, gbk<"网络重置时断开了连接">},
    {ECONNABORTED, gbk<"软件导致连接中止">},
    {ECONNRESET, gbk<"连接被对方重置">},
    {ENOBUFS, gbk<"没有可用的缓冲区空间">},
    {EISCONN, gbk<"传输端点已经连接">},
    {ENOTCONN, gbk<"传输端点没有连接">},
    {ESHUTDOWN, gbk<"传输端点关闭后无法发送">},
    {ETOOMANYREFS, gbk<"引用过多，无法拼接">},
    {ETIMEDOUT, gbk<"连接超时">},
    {ECONNREFUSED, gbk<"连接被拒绝">},
    {EHOSTDOWN, gbk<"主机已关闭">},
    {EHOSTUNREACH, gbk<"没有到主机的路由">},
    {EALREADY, gbk<"操作已在进行中">},
    {EINPROGRESS, gbk<"操作正在进行中">},
    {ESTALE, gbk<"文件句柄已失效">},
    {EUCLEAN, gbk<"结构需要清理">},
    {ENOTNAM, gbk<"不是命名类型的文件">},
    {ENAVAIL, gbk<"没有可用的信号量">},
    {EISNAM, gbk<"是命名类型的文件">},
    {EREMOTEIO, gbk<"远程输入/输出错误">},
    {EDQUOT, gbk<"超出磁盘配额">},
    {ENOMEDIUM, gbk<"找不到介质">},
    {EMEDIUMTYPE, gbk<"介质类型错误">},
    {ECANCELED, gbk<"操作已取消">},
    {ENOKEY, gbk<"所需的密钥不可用">},
    {EKEYEXPIRED, gbk<"密钥已过期">},
    {EKEYREVOKED, gbk<"密钥已被吊销">},
    {EKEYREJECTED, gbk<"密钥被服务拒绝">},
    {EOWNERDEAD, gbk<"拥有者已终止">},
    {ENOTRECOVERABLE, gbk<"状态无法恢复">},
    {ERFKILL, gbk<"射频开关已关闭，无法操作">},
    {EHWPOISON, gbk<"内存页有硬件错误">},
};

bool has_ascii_letter(const char* text) {
  for (; *text != '\0'; ++text) {
    if ((*text >= 'A' && *text <= 'Z') || (*text >= 'a' && *text <= 'z')) return true;
  }
  return false;
}

// UTF-8 as GBK in `words`; false where a character has no GBK form or the C library no
// conversion.
bool as_gbk(const char* utf8, char (&words)[words_size]) {
  iconv_t to_gbk = iconv_open("GBK", "UTF-8");
  if (to_gbk == reinterpret_cast<iconv_t>(-1)) to_gbk = iconv_open("CP936", "UTF-8");
  if (to_gbk == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(utf8);
  std::size_t in_left = std::strlen(utf8);
  char* out = words;
  std::size_t out_left = sizeof words - 1;
  const bool whole = iconv(to_gbk, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(to_gbk);
  *out = '\0';
  return whole && in_left == 0;
}

// The catalogue's words for `error` in the locale the environment names for messages, as GBK;
// false where the system has none. The words come as UTF-8, whatever the locale's own encoding.
bool catalogue_words(int error, char (&words)[words_size]) {
  const locale_t messages = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
  if (messages == static_cast<locale_t>(nullptr)) return false;
  const locale_t in_utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", messages);
  if (in_utf8 == static_cast<locale_t>(nullptr)) {
    freelocale(messages);
    return false;
  }
  const char* found = strerror_l(error, in_utf8);
  const char* english = strerrordesc_np(error);
  const bool translated =
      found != nullptr && (english == nullptr || std::strcmp(found, english) != 0);
  const bool taken = translated && !has_ascii_letter(found) && as_gbk(found, words);
  freelocale(in_utf8);
  return taken;
}

}  // namespace

void system_words(int error, Language language, char (&words)[words_size]) {
  const char* english = strerrordesc_np(error);
  if (language == Language::english) {
    if (english != nullptr) {
      std::snprintf(words, sizeof words, "%s", english);
    } else {
      std::snprintf(words, sizeof words, "Unknown error %d", error);
    }
    return;
  }
  if (catalogue_words(error, words)) return;
  for (const Words& w : chinese_words) {
    if (w.error == error) {
      std::snprintf(words, sizeof words, "%s", w.chinese);
      return;
    }
  }
  std::snprintf(words, sizeof words, "%s %d", gbk<"未知错误">, error);
}

}  // namespace io
