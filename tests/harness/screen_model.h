#pragma once
// A terminal's screen as the tests model it, to read what the line editor's output shows and
// where the cursor stands, as an xterm-like terminal would take the same bytes: GBK text (a
// double-byte character two columns wide, moved whole to the next row when it does not fit),
// CR, LF (as CR LF, the terminal's own output setting), BS, and CSI sequences that move the
// cursor or erase. Writing the last column leaves the cursor there with a wrap pending, which
// the next character carries out first.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

class ScreenModel {
 public:
  // A character of two or four bytes takes two columns, but those of `narrow`: one.
  explicit ScreenModel(int columns, std::vector<std::string> narrow = {})
      : columns_(columns), narrow_(std::move(narrow)) {}
  void feed(std::string_view bytes);

  // Each row's text, without the blanks at its end.
  std::vector<std::string> rows() const;
  // The row the cursor is on, as rows() gives it.
  std::string cursor_row() const;
  int x() const { return x_; }
  int y() const { return y_; }
  bool wrap_pending() const { return pending_; }

 private:
  struct Cell {
    std::string text = " ";  // the character's bytes; empty for a wide character's right half
    bool right_half = false;
  };
  std::vector<Cell>& row(int y);
  void put(std::string_view character, int width);
  void control_sequence(std::string_view parameters, char final);

  int columns_;
  std::vector<std::string> narrow_;
  std::vector<std::vector<Cell>> rows_;
  int x_ = 0, y_ = 0;
  bool pending_ = false;
  std::string partial_;  // the bytes of a character or a sequence not yet whole
};

}  // namespace harness
