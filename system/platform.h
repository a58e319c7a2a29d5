#pragma once
// What the console needs of the system under it, and nothing more. Each system has its files in
// the console's room (dialogue/console/: platform_posix.cpp with signals_posix.cpp and
// conversion_posix.cpp; platform_windows.cpp with signals_windows.cpp), chosen by the build, and
// the tests have a double (tests/doubles/platform_buffer.cpp); the console's own rules are the
// same everywhere.

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace console::platform {

// The terminal's own editing characters: what its erase, kill and word-erase keys and its
// end-of-file key send; no_key for one the user has switched off (stty erase undef).
inline constexpr int no_key = -2;
struct EditingKeys {
  int erase = 0x7F, kill = 0x15, word_erase = 0x17, end_of_file = 0x04;
};

// What the standard streams are: decided once, at start-up, for each stream on its own.
struct Streams {
  bool input_terminal;   // keys are read one press at a time
  bool output_terminal;  // a person reads the output: control bytes in it are made visible
  bool utf8_keys;        // the bytes of one key press are a UTF-8 character, not a GBK one
  // The terminal takes no escape sequence (TERM=dumb): what is drawn is drawn with carriage
  // returns, blanks and backspaces alone.
  bool plain = false;
};

// How the user has the terminal's lines set: its editing keys and its echo (typed lines shown
// as they are typed, or not at all: then perhaps the line break that ends them).
struct LineSettings {
  EditingKeys editing_keys = {};
  bool echo = true;
  bool echo_line_break = false;
};

Streams start();
// The user's line settings now: found again whenever the program has the terminal back after a
// stop. The defaults where standard input is no terminal.
LineSettings line_settings();
// Gives back whatever start() took (terminal settings, code pages) and writes out anything the
// output conversion still holds.
void finish();

// How standard input is read now. The platform keeps it; the console asks.
enum class Mode {
  lines,     // as it comes: a pipe, a file, or a terminal in its own line mode, a line at a time
  key_read,  // one key press, readable at once, unechoed
  editing,   // key mode for the whole run: the console edits typed lines itself, echoing them
};
Mode mode();

// Key mode for one key read: false if the terminal refused it. Leaving it gives back the
// settings lines are read in; if the terminal refuses that, finish() tries again to give back
// the settings the program found. While editing, both change nothing.
bool enter_key_mode();
void leave_key_mode();

// While a line is edited, the terminal is asked to mark what is pasted (bracketed paste: ESC [
// 200 ~ before it, ESC [ 201 ~ after it), so that a paste goes into the line as text and never
// acts as keys; the asking is given back at the line's end and on every way out (a signal, a
// stop, the end), and asked again after a continue while it holds. A terminal that has no such
// mode ignores both.
void bracket_pastes(bool on);

// Writes GBK bytes, converted to what the terminal shows. The dialogue goes on where they
// cannot be written; the first failure's reason is kept for the end of the run to report (on
// Windows that of a file's or a pipe's: what the console window is given is not looked at).
void write(const char* bytes, std::size_t size);
// The system's reason (an errno, or GetLastError() on Windows) for the first write that
// failed; 0 while none has.
int output_error();
// Writes a message of the program's own, in GBK, to standard error in the user's encoding: UTF-8
// where the locale is UTF-8; in the Windows console, its own characters. It works before
// start().
void write_message(const char* bytes, std::size_t size);
// Writes bytes the user gave (an argument) into such a message as they were given: they are in
// the user's encoding already.
void write_message_as_given(const char* bytes, std::size_t size);
// Writes text the system gave in UTF-8 (a user's or a host's name, as the user database and the
// lock file's line hold them) into such a message, as the program's own text is written: UTF-8
// where the locale is, GBK elsewhere (a character GBK lacks as '?'), the Windows console's own
// characters in the console; shown safely (encoding::characters::shown_safely).
void write_message_from_system(const char* bytes, std::size_t size);

// The locale the environment names for a category, as setlocale looks it up: the first of
// LC_ALL, the category's own variable ("LC_CTYPE", "LC_MESSAGES") and LANG that is set and not
// empty; "" where none is.
inline const char* locale_named(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// Whether a locale's name names Chinese: "zh", "zh_CN", "zh_TW.UTF-8", "zh@...".
constexpr bool names_chinese(const char* name) {
  return name[0] == 'z' && name[1] == 'h' &&
         (name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

// Reads what is there, at most `size` bytes, waiting for at least one; 0 at the end of input.
// On a terminal in line mode it reads one typed line, converted to GBK.
std::size_t read(unsigned char* bytes, std::size_t size);

// True if input can be read within `wait_ms` (0: only what is there already; -1: for ever).
// False also when a signal came first.
bool input_waiting(int wait_ms);

// Text typed at the terminal, in the terminal's encoding, as GBK, which is never longer: a
// character without a GBK form becomes '?'.
std::size_t typed_to_gbk(const unsigned char* typed, std::size_t size, unsigned char* gbk);
// The user's readline init file (inputrc) at `path`, read into `bytes` as far as `room` holds it:
// only a regular file that may be read, opened without waiting (a FIFO, a device or a folder is
// none); its size, 0 where there is none. `home`: the user's home folder, for a path beginning
// with ~/ (HOME, or where the system's user database says); empty where there is none.
std::size_t read_init_file(const char* path, char* bytes, std::size_t room);
std::size_t home_folder(char* path, std::size_t room);
// A variable of the program's environment (INPUTRC, TERM), nullptr where it is not set.
const char* environment(const char* name);

// Orders two GBK texts as readline sorts what it lists on this terminal: by their characters'
// code points where it speaks UTF-8, by their bytes otherwise. Negative, zero or positive.
int compare_shown(std::string_view a, std::string_view b);
// True once after the program has been stopped and continued: the screen may have changed.
bool take_continued();
// True once after the terminal's size has changed.
bool take_resized();
// The terminal's width in columns; 80 where it does not say.
int columns();

// While held, a signal that would end the program (or stop it) waits; it acts once they are
// let go. For a step that must not be cut in half.
void hold_signals();
void let_signals_go();

// What every signal (on Windows, every console event) that ends the program does last, once
// the terminal is the user's again: only what is safe in a signal handler.
void when_ending(void (*last_step)());

}  // namespace console::platform
