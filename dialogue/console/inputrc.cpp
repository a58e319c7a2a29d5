/*
 * Turns init file text into settings and key bindings, written straight into the Editing it is
 * given. A file's bytes go into one shared arena, apply cuts them into lines, and apply_line sends
 * each line to conditional, set_variable or bind_line, or for $include back to read_file. Parse
 * carries one file's state from line to line, so order counts: `set keymap` and `set convert-meta`
 * act on the bindings below them. A line that can't be understood is dropped and reading goes on.
 * The arena and its fill mark are globals, so two reads can't run at once.
 */
#include "dialogue/console/inputrc.h"

#include <cstring>

#include "dialogue/console/editing.h"
#include "system/platform.h"

namespace console {
namespace {

// The init files' bytes, the outer file's first and each one it includes after it.
char arena[init_text];
// Where the next file's bytes go. It stands past a file while that file's lines are applied, so
// that an included file lands after its includer, and moves back when they are done.
std::size_t arena_used = 0;

constexpr const char* application_name = "dinggou";
constexpr int readline_major = 8, readline_minor = 2;  // the readline this one is as

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view a, std::string_view b) {  // as readline compares: any case
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A carriage return is taken off the end only, so lines ending in CRLF read like any others. The
// view is narrowed; nothing is copied.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The first word of `text`, and `text` after it and the blanks that follow.
std::string_view next_word(std::string_view& text) {
  // The text must not begin with a blank, or the word would come out empty; callers pass it
  // trimmed.
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text = trimmed(text.substr(end));
  return word;
}

// readline's on and off: on where empty, "on" or "1".
bool on(std::string_view value) { return value.empty() || same_word(value, "on") || value == "1"; }

// One file's state while its lines are applied. An included file gets its own with no levels open,
// so an $if left open in it can't skip lines of the file that included it.
struct Parse {
  Editing& editing;
  // One more for each $include. read_inputrc starts at -1 because read_into_arena adds one, which
  // makes the outermost file 0.
  int depth;
  Keymap keymap;                     // where bindings go now (set keymap, set editing-mode)
  bool skipping[conditionals_deep];  // within $if ... $else ... $endif, for each level
  int levels = 0;
};

bool skipped(const Parse& p) { return p.levels > 0 && p.skipping[p.levels - 1]; }

bool vi_mode(const Parse& p) { return p.editing.settings.vi; }

// readline's `$if version >= 8.1` and the like.
bool version_holds(std::string_view test) {
  // For `version >= 8.1` the operator is what stands before the first digit, and 8.1 becomes 801,
  // compared with 802 for 8.2, so the test holds. A missing minor counts as 0; a missing or
  // unknown operator makes the test false.
  std::size_t at = 0;
  while (at < test.size() && !(test[at] >= '0' && test[at] <= '9')) ++at;
  std::string_view op = trimmed(test.substr(0, at));
  int major = 0, minor = 0;
  std::size_t i = at;
  for (; i < test.size() && test[i] >= '0' && test[i] <= '9'; ++i)
    major = major * 10 + test[i] - '0';
  if (i < test.size() && test[i] == '.') {
    for (++i; i < test.size() && test[i] >= '0' && test[i] <= '9'; ++i) {
      minor = minor * 10 + test[i] - '0';
    }
  }
  const int ours = readline_major * 100 + readline_minor, theirs = major * 100 + minor;
  if (op == "=" || op == "==") return ours == theirs;
  if (op == "!=") return ours != theirs;
  if (op == "<") return ours < theirs;
  if (op == "<=") return ours <= theirs;
  if (op == ">") return ours > theirs;
  if (op == ">=") return ours >= theirs;
  return false;
}

bool condition_holds(const Parse& p, std::string_view test) {
  if (test.substr(0, 5) == "mode=") return same_word(test.substr(5), vi_mode(p) ? "vi" : "emacs");
  if (test.substr(0, 5) == "term=") {
    const std::string_view wanted = test.substr(5);
    const char* term = platform::environment("TERM");
    const std::string_view name = term != nullptr ? term : "";
    // TERM matches whole or up to its first dash: with xterm-256color both `term=xterm-256color`
    // and `term=xterm` hold.
    return same_word(name, wanted) || same_word(name.substr(0, name.find('-')), wanted);
  }
  if (test.substr(0, 7) == "version") return version_holds(test.substr(7));
  return same_word(test, application_name);
}

void conditional(Parse& p, std::string_view directive, std::string_view rest) {
  if (same_word(directive, "$if")) {
    // Read before the new level is pushed, since skipped looks at the innermost one. A level
    // inside a skipped part is skipped whatever its own test says.
    const bool outer = skipped(p);
    if (p.levels == conditionals_deep) {
      ++p.levels;  // counted, so that its $endif is matched; everything within is skipped
      return;
    }
    p.skipping[p.levels++] = outer || !condition_holds(p, rest);
  } else if (same_word(directive, "$else")) {
    if (p.levels == 0 || p.levels > conditionals_deep) return;
    // Without this, the $else of an $if nested in a skipped part would turn reading on there.
    const bool outer = p.levels > 1 && p.skipping[p.levels - 2];
    p.skipping[p.levels - 1] = outer || !p.skipping[p.levels - 1];
  } else if (same_word(directive, "$endif")) {
    if (p.levels > 0) --p.levels;
  }
}

void set_variable(Parse& p, std::string_view line) {
  const std::string_view name = next_word(line);
  // Only the first word counts. A missing value is empty, which `on` takes as on, so `set
  // horizontal-scroll-mode` alone turns it on.
  const std::string_view value = line.substr(0, line.find_first_of(" \t"));
  Settings& s = p.editing.settings;
  if (same_word(name, "editing-mode")) {
    if (same_word(value, "vi") || same_word(value, "emacs")) {
      s.vi = same_word(value, "vi");
      // The keymap follows the mode, so bindings below go to the new mode's map even where `set
      // keymap` chose another earlier.
      p.keymap = s.vi ? Keymap::vi_insert : Keymap::emacs;
    }
  } else if (same_word(name, "keymap")) {
    if (same_word(value, "emacs") || same_word(value, "emacs-standard") ||
        same_word(value, "emacs-meta") || same_word(value, "emacs-ctlx")) {
      p.keymap = Keymap::emacs;
    } else if (same_word(value, "vi") || same_word(value, "vi-move") ||
               same_word(value, "vi-command")) {
      p.keymap = Keymap::vi_command;
    } else if (same_word(value, "vi-insert")) {
      p.keymap = Keymap::vi_insert;
    }
  } else if (same_word(name, "bell-style")) {
    // A visible bell is a flash this program has not: no sound either.
    if (same_word(value, "audible")) s.bell = true;
    if (same_word(value, "none") || same_word(value, "visible")) s.bell = false;
  } else if (same_word(name, "prefer-visible-bell")) {
    s.bell = !on(value);
  } else if (same_word(name, "enable-bracketed-paste")) {
    s.bracketed_paste = on(value);
  } else if (same_word(name, "horizontal-scroll-mode")) {
    s.horizontal_scroll = on(value);
  } else if (same_word(name, "revert-all-at-newline")) {
    s.revert_all_at_newline = on(value);
  } else if (same_word(name, "history-preserve-point")) {
    s.history_preserve_point = on(value);
  } else if (same_word(name, "bind-tty-special-chars")) {
    s.bind_tty_special_chars = on(value);
  } else if (same_word(name, "completion-ignore-case")) {
    s.completion_ignore_case = on(value);
  } else if (same_word(name, "show-all-if-ambiguous")) {
    s.show_all_if_ambiguous = on(value);
  } else if (same_word(name, "disable-completion")) {
    s.disable_completion = on(value);
  } else if (same_word(name, "convert-meta")) {
    s.convert_meta = on(value);
  } else if (same_word(name, "comment-begin")) {
    // Takes the whole rest of the line, not the first word, so that blanks inside quotes are kept:
    // `"# "` has its closing quote at 3 and gives the two characters between.
    std::string_view text = line;
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')) {
      text = text.substr(1, text.find(text.front(), 1) - 1);
    }
    // Longer text is cut, leaving room for the terminator.
    const std::size_t size =
        text.size() < sizeof s.comment_begin - 1 ? text.size() : sizeof s.comment_begin - 1;
    std::memcpy(s.comment_begin, text.data(), size);
    s.comment_begin[size] = '\0';
  }
  // Every other variable is readline's for what one line of this program has not: passed over.
}

// The key of a `keyname: function` line: Control-x, C-x, Meta-x, M-x and readline's names of
// keys (DEL, ESC, RET, SPC, TAB, ...).
bool key_named(std::string_view name, unsigned char (&keys)[binding_keys], std::size_t& size,
               bool meta_as_escape) {
  bool ctrl = false, meta = false;
  // Prefixes come off one at a time, in any order and letter case: Control-Meta-x sets both flags
  // and leaves x. A prefix with nothing after it stays, and the name then fails below.
  for (bool more = true; more;) {
    more = false;
    for (const std::string_view prefix : {"Control-", "C-", "Meta-", "M-"}) {
      if (name.size() > prefix.size() && same_word(name.substr(0, prefix.size()), prefix)) {
        (prefix[0] == 'C' || prefix[0] == 'c' ? ctrl : meta) = true;
        name.remove_prefix(prefix.size());
        more = true;
        break;
      }
    }
  }
  struct Named {
    const char* name;
    unsigned char key;
  };
  constexpr Named names[] = {{"DEL", 0x7F},  {"RUBOUT", 0x7F},  {"ESC", 0x1B}, {"ESCAPE", 0x1B},
                             {"LFD", '\n'},  {"NEWLINE", '\n'}, {"RET", '\r'}, {"RETURN", '\r'},
                             {"SPACE", ' '}, {"SPC", ' '},      {"TAB", '\t'}};
  unsigned char key = 0;
  for (const Named& n : names) {
    if (same_word(name, n.name)) key = n.key;
  }
  if (key == 0) {
    if (name.size() != 1) return false;
    key = static_cast<unsigned char>(name[0]);
  }
  // Control keeps the low five bits: Control-u is 0x75 & 0x1F = 0x15. It comes before Meta, whose
  // 0x80 bit the mask would clear.
  if (ctrl)
    key = key == '?' ? 0x7F : static_cast<unsigned char>(lower(static_cast<char>(key)) & 0x1F);
  if (meta && !meta_as_escape) key = static_cast<unsigned char>(key | 0x80);  // as \M-x
  size = 0;
  // Meta-x is then two bytes, 0x1B 0x78; otherwise it is the single byte 0xF8.
  if (meta && meta_as_escape) keys[size++] = 0x1B;
  keys[size++] = key;
  return true;
}

// The text between quotes that begin `text`, its escapes kept for parse_keys: where the
// quotes end, npos where they do not.
std::size_t quoted_end(std::string_view text) {
  // A backslash takes the next character with it, so an escaped quote doesn't end the text: in
  // `"\"x"` the quote at 2 is passed and 4 is returned.
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == text[0]) {
      return at;
    }
  }
  return std::string_view::npos;
}

// The line must not be empty, which apply_line sees to. Keys in quotes go through parse_keys, a
// bare name through key_named; both give the same kind of key bytes. Where either fails, it
// returns before anything is bound, so an earlier binding stays.
void bind_line(Parse& p, std::string_view line) {
  unsigned char keys[binding_keys];
  std::size_t size = 0;
  std::string_view rest;
  if (line.front() == '"') {
    const std::size_t end = quoted_end(line);
    if (end == std::string_view::npos ||
        !parse_keys(line.substr(1, end - 1), keys, size, p.editing.settings.convert_meta)) {
      return;
    }
    rest = trimmed(line.substr(end + 1));
    if (rest.empty() || rest.front() != ':') return;
    rest = trimmed(rest.substr(1));
  } else {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        !key_named(trimmed(line.substr(0, colon)), keys, size, p.editing.settings.convert_meta)) {
      return;
    }
    rest = trimmed(line.substr(colon + 1));
  }
  Keymaps& keymaps = p.editing.keymaps;
  if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    const std::size_t end = quoted_end(rest);
    if (end == std::string_view::npos) return;
    char text[macro_text];
    const std::size_t text_size = parse_macro(rest.substr(1, end - 1), text);
    (void)bind_macro(keymaps, p.keymap, keys, size, text, text_size, true);
    return;
  }
  // Words after the command's name are ignored.
  const std::string_view name = rest.substr(0, rest.find_first_of(" \t"));
  // A command readline has not (or this program has not) leaves the key bound to nothing, as
  // readline leaves it.
  (void)bind(keymaps, p.keymap, keys, size, command_named(name), true);
}

void read_file(Parse& p, std::string_view path);

void apply_line(Parse& p, std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return;
  // Directives come before the skip test, because $else and $endif must be seen within a skipped
  // part for reading to start again. $include therefore asks skipped itself.
  if (line.front() == '$') {
    std::string_view rest = line;
    const std::string_view directive = next_word(rest);
    if (same_word(directive, "$include")) {
      if (!skipped(p)) read_file(p, rest);
      return;
    }
    return conditional(p, directive, rest);
  }
  if (skipped(p)) return;
  std::string_view rest = line;
  // next_word moves `rest` past the word, while `line` stays whole for bind_line, which needs the
  // key's name.
  if (same_word(next_word(rest), "set")) return set_variable(p, rest);
  bind_line(p, line);
}

void apply(Parse& p, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    apply_line(p, text.substr(0, end));
    // The last line may end without a newline.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A file's path as readline takes it: ~/ for the home folder.
std::size_t full_path(std::string_view path, char (&full)[1024]) {
  std::size_t size = 0;
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
    size = platform::home_folder(full, sizeof full);
    if (size == 0) return 0;
    // Drops the ~ but keeps the slash, which joins the home folder to the rest.
    path.remove_prefix(1);
  }
  // A path that doesn't fit with its terminator gives 0 and is not opened, rather than being cut
  // to name some other file.
  if (size + path.size() + 1 > sizeof full) return 0;
  std::memcpy(full + size, path.data(), path.size());
  size += path.size();
  full[size] = '\0';
  return size;
}

// Reads the file after what is read already, and takes its lines: false where there is none.
bool read_into_arena(Parse& p, std::string_view path) {
  char full[1024];
  if (full_path(path, full) == 0) return false;
  const std::size_t before = arena_used;
  const std::size_t size = platform::read_init_file(full, arena + before, sizeof arena - before);
  if (size == 0) return false;
  arena_used += size;
  Parse inner{p.editing, p.depth + 1, p.keymap, {}, 0};
  apply(inner, {arena + before, size});
  // A `set keymap` in an included file stays in force for the includer's lines after the $include.
  p.keymap = inner.keymap;
  // The bytes can be given up because settings, keys and macros were copied out of them. Files
  // included one after another reuse the same space; only nested ones add up.
  arena_used = before;
  return true;
}

void read_file(Parse& p, std::string_view path) {
  // With includes_deep at 8, files at depths 0 to 7 are read; an $include at depth 7 finds 8 >= 8
  // and is dropped.
  if (p.depth + 1 >= includes_deep) return;  // an $include loop ends here
  (void)read_into_arena(p, trimmed(path));
}

}  // namespace

// Adds to the bindings and settings as they stand, starting in the keymap of the mode already set.
void apply_inputrc(Editing& editing, std::string_view text, int depth) {
  Parse p{editing, depth, editing.settings.vi ? Keymap::vi_insert : Keymap::emacs, {}, 0};
  apply(p, text);
}

void read_inputrc(Editing& editing) {
  // Must be set before the first line is applied, as bind_line reads it for Meta keys; the file
  // can still change it.
  editing.settings.convert_meta = !editing.utf8;  // as readline sets it for the locale
  Parse p{editing, -1, Keymap::emacs, {}, 0};
  arena_used = 0;
  const char* chosen = platform::environment("INPUTRC");
  // INPUTRC is final: where its file can't be read, the other two paths are not tried.
  if (chosen != nullptr && *chosen != '\0') {
    (void)read_into_arena(p, chosen);
    return;
  }
  if (!read_into_arena(p, "~/.inputrc")) (void)read_into_arena(p, "/etc/inputrc");
}

// The defaults must go in first, since bind_defaults empties the whole table and would wipe what
// the file binds. The editor holds its own copy of the bell setting, so that is brought up to date
// last.
void read_inputrc_again(Editing& editing) {
  bind_defaults(editing.keymaps);
  editing.settings = Settings{};
  read_inputrc(editing);
  editing.editor.bell = editing.settings.bell;
}

}  // namespace console
