#pragma once
// How bytes move between the program and the system, for the data files and the console alike:
// the one loop that writes all of a buffer, the loops that read, and what a failed call comes
// to, with the system's words for it. Each system has its file (posix/byte_io.cpp with
// posix/reasons.cpp, windows/byte_io.cpp with windows/reasons.cpp), chosen by the build; the
// data files' double in memory (tests/doubles/file_system_memory.cpp) is one too. Descriptors
// are the C library's.

#include <cstddef>

namespace io {

// What the system's reason for a failed call comes to, for the messages to say in the user's
// language; `other` for the rest, which only the system's own words say.
enum class Cause { none, no_permission, read_only, no_space, gone, exists, not_empty, other };
// The language of a message, and so of the system's words for a reason within it.
enum class Language { english, chinese };

inline constexpr std::size_t words_size = 128;  // the system's own words for a reason

// All of `size` bytes, waiting where the descriptor is non-blocking (another program may have
// left a shared terminal or pipe so); false, with the system's reason kept, where not all
// could be written.
[[nodiscard]] bool write_all(int fd, const void* bytes, std::size_t size);
// Up to `size` bytes, fewer only at the end of the file or on an error.
std::size_t read_up_to(int fd, unsigned char* bytes, std::size_t size);
// Up to `size` bytes from byte `offset` on, into `bytes`, their number in `got`: fewer only at
// the end of the file. False on an error, with the system's reason kept; the file's own offset
// plays no part, so that a read that failed moves nothing read after it.
[[nodiscard]] bool read_at(int fd, std::size_t offset, unsigned char* bytes, std::size_t size,
                           std::size_t& got);

// The system's reason for the last call that failed (an errno; GetLastError on Windows).
[[nodiscard]] int last_error();
// What an error number comes to.
[[nodiscard]] Cause cause_of(int error);
// The system's own words for it in `language`, as GBK, without a full stop: in English the
// system's English; in Chinese the system's Chinese where it has them, else the program's own.
void system_words(int error, Language language, char (&words)[words_size]);

}  // namespace io
