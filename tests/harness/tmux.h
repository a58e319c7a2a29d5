#pragma once
// A tmux server of the test's own: a real terminal emulator whose screen and cursor the tests
// read, as a user sees them.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/harness/waits.h"

namespace harness {

// Quoted for the shell.
inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What a shell command prints.
inline std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Why tmux cannot be used here, or nullptr.
inline const char* no_tmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0 ? nullptr
                                                             : "no tmux here (Debian: tmux)";
}

// One tmux server of the test's own, with one window, 100 columns wide unless it is told. Each
// has a socket of its own: a server told to end may still answer at its socket for a while, and
// the next test's window must not go to it.
class Tmux {
 public:
  explicit Tmux(const std::string& command, int columns = 100)
      : socket_("dinggou-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made())) {
    run("new-session -d -s console -x " + std::to_string(columns) + " -y 50 " + quoted(command));
    run("set-option -t console remain-on-exit on");
  }
  ~Tmux() { run("kill-server"); }

  void press(const std::string& keys) { run("send-keys -t console " + keys); }
  // A new width, as a user drags the window's edge: tmux moves the rows (it reflows them).
  void resize(int columns) { run("resize-window -t console -x " + std::to_string(columns)); }
  void text(const std::string& text) { run("send-keys -t console -l " + quoted(text)); }
  // Pasted, as a user pastes: marked as a paste where the program has asked the terminal to
  // (bracketed paste), each LF sent as CR, as tmux pastes.
  void paste(const std::string& text) {
    run("set-buffer -b test " + quoted(text));
    run("paste-buffer -p -b test -t console");
  }

  // The whole screen and what scrolled off it, as UTF-8, rows that wrapped joined.
  std::string screen() const { return output_of(tmux("capture-pane -p -J -S - -t console")); }
  // The rows on the screen now, as the user sees them.
  std::string visible() const { return output_of(tmux("capture-pane -p -t console")); }

  // The cursor's column and row.
  std::pair<int, int> cursor() const {
    int x = -1, y = -1;
    const std::string at =
        output_of(tmux("display-message -p -t console '#{cursor_x} #{cursor_y}'"));
    if (std::sscanf(at.c_str(), "%d %d", &x, &y) != 2) x = y = -1;
    return {x, y};
  }

  // What scrolled off the screen forgotten, and everything on it now counted as waited for: a
  // long session stays within tmux's history.
  void forget_what_scrolled() {
    run("clear-history -t console");
    const std::string now = screen();
    seen_ = now.find_last_not_of(" \n") + 1;  // the empty rows below are yet to be written
  }

  // Waits until `text` is on the screen after what was waited for last.
  [[nodiscard]] bool wait_for(const std::string& text) {
    return within_limit([&] {
      const std::size_t at = screen().find(text, seen_);
      if (at == std::string::npos) return false;
      seen_ = at + text.size();
      return true;
    });
  }

 private:
  static int& made() {
    static int count = 0;
    return count;
  }
  // Whoever runs the tests: the window's command is run by /bin/sh, not the user's shell (a
  // user such as nobody has none that runs commands), and no tmux.conf of theirs is read.
  std::string tmux(const std::string& arguments) const {
    return "SHELL=/bin/sh tmux -f /dev/null -L " + socket_ + " " + arguments + " 2>/dev/null";
  }
  void run(const std::string& arguments) const { (void)!std::system(tmux(arguments).c_str()); }

  std::string socket_;
  std::size_t seen_ = 0;
};

}  // namespace harness
