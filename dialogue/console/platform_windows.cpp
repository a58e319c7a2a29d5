// The console on Windows: the text console in code page 936 (GBK), a key read of one key press
// from the console's input events, line reads in the console's own line mode; pipes and files
// as binary byte streams. The console's events (Ctrl-C and the like) are in signals_windows.cpp.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "dialogue/console/command_line.h"
#include "dialogue/console/limits.h"
#include "dialogue/console/windows.h"
#include "encoding/characters.h"
#include "encoding/gbk.h"
#include "system/platform.h"
#include "system/windows/handles.h"

namespace console::platform {
namespace {

using encoding::gbk;

constexpr UINT gbk_page = 936;

HANDLE input = nullptr;
HANDLE output = nullptr;
bool console_input = false;
bool console_output = false;

// ---- code pages: 936 while the program runs, the user's again on every way out; the
// window's title the program's name while it runs, the one it had again after

UINT users_input_page = 0;
UINT users_output_page = 0;
wchar_t users_title[1024];
bool title_taken = false;
volatile LONG pages_set = 0;

void take_code_pages() {
  users_input_page = GetConsoleCP();
  users_output_page = GetConsoleOutputCP();
  title_taken = GetConsoleTitleW(users_title, 1024) > 0;
  InterlockedExchange(&pages_set, 1);
  SetConsoleCP(gbk_page);
  SetConsoleOutputCP(gbk_page);
  if (title_taken) SetConsoleTitleW(L"dinggou \u5546\u54c1\u8ba2\u8d2d");  // 商品订购
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// ---- output

// The start of a character at the end of one write waits for its rest, so that the console
// never gets half a character: `joined` begins with what is unfinished.
char joined[3 + write_size];
std::size_t unfinished_size = 0;

int first_output_error = 0;  // the reason the first write of the output failed

// Bytes go to a file, a pipe or the console through the floor's one loop for a handle; text in
// the console's own characters goes by WriteConsoleW (write_text).
bool write_all(const char* bytes, std::size_t size, HANDLE to) {
  return io::windows::write_all(to, bytes, size);
}

void write_to_console(const char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t part = size < write_size ? size : write_size;
    std::memcpy(joined + unfinished_size, bytes, part);
    const std::size_t total = unfinished_size + part;
    const std::size_t tail = encoding::characters::unfinished_tail(
        reinterpret_cast<const unsigned char*>(joined), total);
    write_all(joined, total - tail, output);
    std::memmove(joined, joined + total - tail, tail);
    unfinished_size = tail;
    bytes += part;
    size -= part;
  }
}

// ---- input

// A key press read from the console, as the bytes a terminal would send for it: a character in
// GBK, a key without a character (arrows, function keys) as one escape sequence.
unsigned char key[8];
std::size_t key_len = 0;
std::size_t key_pos = 0;
bool key_mode = false;

bool is_modifier(WORD key_code) {
  switch (key_code) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

// The next key pressed; false if the console gives no more.
bool read_key_event(KEY_EVENT_RECORD& pressed) {
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) return false;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    if (record.Event.KeyEvent.uChar.UnicodeChar == 0 &&
        is_modifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      continue;
    }
    pressed = record.Event.KeyEvent;
    return true;
  }
}

bool read_key_press() {
  KEY_EVENT_RECORD pressed;
  if (!read_key_event(pressed)) return false;
  wchar_t text[2] = {pressed.uChar.UnicodeChar, 0};
  int length = 1;
  if (text[0] >= 0xD800 && text[0] <= 0xDBFF) {  // the first half of a character beyond 0xFFFF
    KEY_EVENT_RECORD second;
    if (read_key_event(second)) text[1] = second.uChar.UnicodeChar;
    length = 2;
  }
  key_pos = 0;
  // The Escape key is ESC, also from a console that gives it no character (wine's, in a
  // terminal).
  if (text[0] == 0 && pressed.wVirtualKeyCode == VK_ESCAPE) text[0] = 0x1B;
  if (text[0] == 0) {
    std::memcpy(key, "\x1b[~", 3);
    key_len = 3;
    return true;
  }
  const int n = WideCharToMultiByte(gbk_page, 0, text, length, reinterpret_cast<char*>(key),
                                    sizeof key, nullptr, nullptr);
  key_len = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (key_len == 0) key[key_len++] = '?';
  return true;
}

std::size_t read_from(HANDLE handle, unsigned char* bytes, std::size_t size) {
  DWORD got = 0;
  const DWORD part = size < 65536 ? static_cast<DWORD>(size) : 65536;
  if (!ReadFile(handle, bytes, part, &got, nullptr)) return 0;  // a broken pipe is the end, too
  return got;
}

// A line typed at the console ends in CR LF; Ctrl-Z at its start is the end of input.
std::size_t read_console_line(unsigned char* bytes, std::size_t size) {
  std::size_t got = read_from(input, bytes, size);
  if (got > 0 && bytes[0] == 0x1A) return 0;
  if (got >= 2 && bytes[got - 2] == '\r' && bytes[got - 1] == '\n') {
    bytes[got - 2] = '\n';
    --got;
  }
  return got;
}

bool pipe_has_input() {
  DWORD available = 0;
  if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
  return GetLastError() == ERROR_BROKEN_PIPE;  // the end is there to be read at once
}

}  // namespace

void windows::give_back_code_pages() {
  if (InterlockedExchange(&pages_set, 0) == 0) return;
  SetConsoleCP(users_input_page);
  SetConsoleOutputCP(users_output_page);
  if (title_taken) SetConsoleTitleW(users_title);
}

Streams start() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  console_input = is_console(input);
  console_output = is_console(output);
  // Nothing of the C library reads or writes these streams; binary all the same.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  unfinished_size = 0;
  key_len = key_pos = 0;
  key_mode = false;
  // A program whose streams are pipes or files still belongs to its console and gets its events.
  windows::handle_console_events();
  if (console_input || console_output) take_code_pages();
  return Streams{
      .input_terminal = console_input, .output_terminal = console_output, .utf8_keys = false};
}

LineSettings line_settings() { return {}; }  // the console's own editing

namespace {

// A console window that is the program's alone (it was started by a double click) closes with
// it: its user gets a key to press first, so that the last words can be read. Keys pressed
// before the words were shown do not count.
void wait_before_the_window_closes() {
  DWORD processes[2];
  if (!console_input || !console_output || GetConsoleProcessList(processes, 2) != 1) return;
  const std::string_view prompt = gbk<"\n按任意键关闭窗口……">;
  write_to_console(prompt.data(), prompt.size());
  FlushConsoleInputBuffer(input);
  KEY_EVENT_RECORD pressed;
  (void)read_key_event(pressed);
}

}  // namespace

void finish() {
  if (unfinished_size > 0) (void)write_all("?", 1, output);
  unfinished_size = 0;
  wait_before_the_window_closes();
  windows::give_back_code_pages();
}

void write(const char* bytes, std::size_t size) {
  if (console_output) {
    write_to_console(bytes, size);
  } else if (!write_all(bytes, size, output) && first_output_error == 0) {
    // Reported at the end; no output at all (a parent that closed it) too, as a closed
    // standard output is on POSIX.
    const DWORD error = GetLastError();
    first_output_error = static_cast<int>(error != 0 ? error : ERROR_WRITE_FAULT);
  }
}

int output_error() { return first_output_error; }

// The environment's locale, where one is named (a shell of the Unix kind sets one), else the
// language of the user's Windows.
bool user_reads_chinese() {
  const char* named = locale_named("LC_MESSAGES");
  if (*named != '\0') return names_chinese(named);
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

namespace {

// To the console in its own characters, whatever its code page: UTF-16 from GBK; elsewhere the
// bytes as they are.
bool write_text(const char* bytes, std::size_t size, HANDLE to, UINT page = gbk_page) {
  if (!is_console(to)) return write_all(bytes, size, to);
  while (size > 0) {
    const int part = size < 4096 ? static_cast<int>(size) : 4096;
    const int whole = part - static_cast<int>(encoding::characters::unfinished_tail(
                                 reinterpret_cast<const unsigned char*>(bytes), part));
    wchar_t text[4096];
    const int length = MultiByteToWideChar(page, 0, bytes, whole, text, 4096);
    DWORD written = 0;
    if (whole == 0 || length <= 0 || !WriteConsoleW(to, text, length, &written, nullptr) ||
        written != static_cast<DWORD>(length)) {
      return false;
    }
    bytes += whole;
    size -= static_cast<std::size_t>(whole);
  }
  return true;
}

// Off the console (dinggou /? > help.txt), a text file as Windows has them: CR LF.
bool write_answer_text(const char* bytes, std::size_t size) {
  const HANDLE to = GetStdHandle(STD_OUTPUT_HANDLE);
  if (is_console(to)) return write_text(bytes, size, to);
  bool written = true;
  for (const char* end = bytes + size; bytes < end && written;) {
    const char* line_end = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
    const char* stop = line_end != nullptr ? line_end : end;
    written = write_all(bytes, static_cast<std::size_t>(stop - bytes), to) &&
              (line_end == nullptr || write_all("\r\n", 2, to));
    bytes = line_end != nullptr ? line_end + 1 : end;
  }
  return written;
}

}  // namespace

int write_answer(const char* bytes, std::size_t size) {
  if (write_answer_text(bytes, size)) return 0;
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_WRITE_FAULT);
}

void write_message(const char* bytes, std::size_t size) {
  (void)write_text(bytes, size, GetStdHandle(STD_ERROR_HANDLE));
}

// An argument comes in the system's code page for programs, which the console is shown.
void write_message_as_given(const char* bytes, std::size_t size) {
  (void)write_text(bytes, size, GetStdHandle(STD_ERROR_HANDLE), CP_ACP);
}

// Off the console, in the code page of Chinese Windows, as the program's own text is.
void write_message_from_system(const char* bytes, std::size_t size) {
  const HANDLE to = GetStdHandle(STD_ERROR_HANDLE);
  char safe[512], in_page[512];
  wchar_t wide[512];
  for (std::size_t part; size > 0; bytes += part, size -= part) {
    part = size < sizeof safe / 2 ? size : sizeof safe / 2;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    while (part < size && part > 1 && !encoding::characters::begins_character(at + part, 1, true)) {
      --part;  // the parts end where a character ends
    }
    const int n = static_cast<int>(encoding::characters::shown_safely(at, part, safe));
    if (is_console(to)) {
      (void)write_text(safe, static_cast<std::size_t>(n), to, CP_UTF8);
      continue;
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, safe, n, wide, 512);
    const int converted =
        WideCharToMultiByte(gbk_page, 0, wide, length, in_page, sizeof in_page, "?", nullptr);
    if (converted > 0) (void)write_all(in_page, static_cast<std::size_t>(converted), to);
  }
}

HelpFacts help_facts() {
  return {HelpFacts::Editing::console_window, HelpFacts::Encoding::code_page_936,
          HelpFacts::Manual::text_beside_program, true, HelpFacts::Folder::wenjianjia};
}

// A key press on the console is read whole: only what is left of it is waiting, and an ESC
// pressed alone is never joined to the next key.
bool input_waiting(int wait_ms) {
  if (console_input) return key_mode && key_pos < key_len;
  for (DWORD start = GetTickCount();; Sleep(1)) {
    if (pipe_has_input()) return true;
    if (wait_ms == 0 || GetTickCount() - start >= static_cast<DWORD>(wait_ms)) return false;
  }
}

std::size_t read(unsigned char* bytes, std::size_t size) {
  if (!console_input) return read_from(input, bytes, size);
  if (!key_mode) return read_console_line(bytes, size);
  if (key_pos == key_len && !read_key_press()) return 0;
  std::size_t n = key_len - key_pos < size ? key_len - key_pos : size;
  std::memcpy(bytes, key + key_pos, n);
  key_pos += n;
  return n;
}

// The console reads its lines in its own line mode, which edits CJK text correctly: the console
// layer never edits them here, and never needs to convert a typed character itself.
std::size_t typed_to_gbk(const unsigned char* typed, std::size_t size, unsigned char* gbk) {
  std::memcpy(gbk, typed, size);
  return size;
}

// The console window edits its lines itself: no inputrc is read, nothing is listed.
std::size_t read_init_file(const char*, char*, std::size_t) { return 0; }
std::size_t home_folder(char*, std::size_t) { return 0; }
const char* environment(const char* name) { return std::getenv(name); }

int compare_shown(std::string_view a, std::string_view b) { return a.compare(b); }

bool take_continued() { return false; }

bool take_resized() { return false; }

Mode mode() { return key_mode ? Mode::key_read : Mode::lines; }

int columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console_output && GetConsoleScreenBufferInfo(output, &info)) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return default_columns;
}

// The console window keeps its own line editing, which takes a paste as typing.
void bracket_pastes(bool) {}

bool enter_key_mode() {
  key_mode = true;
  return true;
}

void leave_key_mode() {
  key_mode = false;
  key_len = key_pos = 0;  // the rest of a key press is never typed input
}

}  // namespace console::platform
