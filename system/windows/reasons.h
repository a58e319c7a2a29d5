#pragma once
// The program's own Chinese words for the Windows system errors it may meet, for a Windows that
// has no Chinese words of its own (FormatMessage without the language): by number, so that the
// tests read them on any system.

#include "encoding/gbk.h"

namespace io::windows {

struct ErrorWords {
  unsigned long error;  // a system error code, as GetLastError gives it
  const char* chinese;  // GBK, in the words of Chinese Windows
};

inline constexpr ErrorWords chinese_error_words[] = {
    {1, encoding::gbk<"函数不正确">},                                // ERROR_INVALID_FUNCTION
    {2, encoding::gbk<"系统找不到指定的文件">},                      // ERROR_FILE_NOT_FOUND
    {3, encoding::gbk<"系统找不到指定的路径">},                      // ERROR_PATH_NOT_FOUND
    {4, encoding::gbk<"系统无法打开文件">},                          // ERROR_TOO_MANY_OPEN_FILES
    {5, encoding::gbk<"拒绝访问">},                                  // ERROR_ACCESS_DENIED
    {6, encoding::gbk<"句柄无效">},                                  // ERROR_INVALID_HANDLE
    {8, encoding::gbk<"内存不足，无法处理此命令">},                  // ERROR_NOT_ENOUGH_MEMORY
    {14, encoding::gbk<"内存不足，无法完成此操作">},                 // ERROR_OUTOFMEMORY
    {15, encoding::gbk<"系统找不到指定的驱动器">},                   // ERROR_INVALID_DRIVE
    {19, encoding::gbk<"介质受写入保护">},                           // ERROR_WRITE_PROTECT
    {21, encoding::gbk<"设备未就绪">},                               // ERROR_NOT_READY
    {23, encoding::gbk<"数据错误，循环冗余校验不符">},               // ERROR_CRC
    {29, encoding::gbk<"系统无法写入指定的设备">},                   // ERROR_WRITE_FAULT
    {30, encoding::gbk<"系统无法从指定的设备读取">},                 // ERROR_READ_FAULT
    {31, encoding::gbk<"连到系统上的设备没有发挥作用">},             // ERROR_GEN_FAILURE
    {32, encoding::gbk<"另一个程序正在使用此文件，无法访问">},       // ERROR_SHARING_VIOLATION
    {33, encoding::gbk<"另一个程序已锁定文件的一部分，无法访问">},   // ERROR_LOCK_VIOLATION
    {39, encoding::gbk<"磁盘已满">},                                 // ERROR_HANDLE_DISK_FULL
    {50, encoding::gbk<"不支持该请求">},                             // ERROR_NOT_SUPPORTED
    {53, encoding::gbk<"找不到网络路径">},                           // ERROR_BAD_NETPATH
    {59, encoding::gbk<"出现了意外的网络错误">},                     // ERROR_UNEXP_NET_ERR
    {64, encoding::gbk<"指定的网络名不再可用">},                     // ERROR_NETNAME_DELETED
    {65, encoding::gbk<"网络访问被拒绝">},                           // ERROR_NETWORK_ACCESS_DENIED
    {80, encoding::gbk<"文件已存在">},                               // ERROR_FILE_EXISTS
    {82, encoding::gbk<"无法创建文件夹或文件">},                     // ERROR_CANNOT_MAKE
    {87, encoding::gbk<"参数错误">},                                 // ERROR_INVALID_PARAMETER
    {109, encoding::gbk<"管道已结束">},                              // ERROR_BROKEN_PIPE
    {112, encoding::gbk<"磁盘空间不足">},                            // ERROR_DISK_FULL
    {123, encoding::gbk<"文件名、文件夹名或卷标语法不正确">},        // ERROR_INVALID_NAME
    {145, encoding::gbk<"文件夹不是空的">},                          // ERROR_DIR_NOT_EMPTY
    {158, encoding::gbk<"该区域未被锁定">},                          // ERROR_NOT_LOCKED
    {167, encoding::gbk<"无法锁定文件">},                            // ERROR_LOCK_FAILED
    {170, encoding::gbk<"请求的资源正在使用中">},                    // ERROR_BUSY
    {183, encoding::gbk<"文件已存在，无法创建">},                    // ERROR_ALREADY_EXISTS
    {206, encoding::gbk<"文件名或扩展名太长">},                      // ERROR_FILENAME_EXCED_RANGE
    {232, encoding::gbk<"管道正在关闭">},                            // ERROR_NO_DATA
    {233, encoding::gbk<"管道的另一端没有进程">},                    // ERROR_PIPE_NOT_CONNECTED
    {267, encoding::gbk<"文件夹名称无效">},                          // ERROR_DIRECTORY
    {303, encoding::gbk<"文件正在被删除">},                          // ERROR_DELETE_PENDING
    {995, encoding::gbk<"操作已中止">},                              // ERROR_OPERATION_ABORTED
    {1117, encoding::gbk<"设备出现输入/输出错误，无法执行该请求">},  // ERROR_IO_DEVICE
    {1224, encoding::gbk<"文件正被映射到内存，无法执行该操作">},     // ERROR_USER_MAPPED_FILE
    {1295, encoding::gbk<"超出磁盘配额">},                           // ERROR_DISK_QUOTA_EXCEEDED
    {1450, encoding::gbk<"系统资源不足，无法完成请求的服务">},       // ERROR_NO_SYSTEM_RESOURCES
    {1920, encoding::gbk<"系统无法访问此文件">},                     // ERROR_CANT_ACCESS_FILE
};

}  // namespace io::windows
