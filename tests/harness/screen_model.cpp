/*
 * Plays terminal output into a grid of cells. feed gathers bytes in partial_ until they make a
 * whole character or sequence, then passes it to put or control_sequence or moves the cursor
 * itself, so the input may be cut anywhere between calls. Rows are added as they are written to
 * and nothing scrolls, so y_ counts from the first row and may lie below the last one stored.
 */
#include "tests/harness/screen_model.h"

#include <algorithm>
#include <cstdlib>

namespace harness {
namespace {

bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

// The length of the GBK character `bytes` begins, 0 while it is not whole yet.
std::size_t character_length(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (!is_lead(at(0))) return 1;
  if (bytes.size() < 2) return 0;
  // A digit in second place marks the four-byte form: 0x81 0x30 needs two more bytes, while 0xB0
  // 0xA1 is already whole.
  if (!is_digit(at(1))) return 2;
  if (bytes.size() < 4) return 0;
  return 4;
}

}  // namespace

// The reference holds only until a call for a lower row makes rows_ grow.
std::vector<ScreenModel::Cell>& ScreenModel::row(int y) {
  if (static_cast<int>(rows_.size()) <= y) rows_.resize(y + 1);
  std::vector<Cell>& r = rows_[y];
  if (static_cast<int>(r.size()) < columns_) r.resize(columns_);
  return r;
}

void ScreenModel::put(std::string_view character, int width) {
  if (pending_ || x_ + width > columns_) {  // a wrap carried out, or a wide one moved whole
    // With 80 columns and x_ at 79, a wide character would need column 81, so the last cell is
    // blanked and the character starts the next row. With a wrap pending that cell holds a
    // character already written, which must stay.
    if (!pending_) row(y_)[x_] = Cell{};
    x_ = 0;
    ++y_;
    pending_ = false;
  }
  std::vector<Cell>& r = row(y_);
  // Writing over one half of a wide character destroys all of it: this blanks a left half that
  // loses its right, the next line a right half that loses its left.
  if (r[x_].right_half && x_ > 0) r[x_ - 1] = Cell{};
  if (x_ + width < columns_ && r[x_ + width].right_half) r[x_ + width] = Cell{};
  r[x_] = Cell{std::string(character), false};
  if (width == 2) r[x_ + 1] = Cell{"", true};
  x_ += width;
  if (x_ == columns_) {
    x_ = columns_ - 1;
    pending_ = true;
  }
}

void ScreenModel::control_sequence(std::string_view parameters, char final) {
  // Only the first number counts, since atoi stops at a semicolon: "5;3" gives 5.
  const int n = parameters.empty() ? 0 : std::atoi(std::string(parameters).c_str());
  const int moved = n == 0 ? 1 : n;  // a move of zero is a move of one
  pending_ = false;
  switch (final) {
    case 'C': x_ = std::min(columns_ - 1, x_ + moved); break;
    case 'D': x_ = std::max(0, x_ - moved); break;
    case 'A': y_ = std::max(0, y_ - moved); break;
    case 'B': y_ += moved; break;
    // Columns are numbered from 1 in the sequence and from 0 here, so both no parameter and 1 give
    // x_ 0.
    case 'G': x_ = std::clamp(moved - 1, 0, columns_ - 1); break;
    case 'K':
      for (int i = x_; i < columns_; ++i) row(y_)[i] = Cell{};
      break;
    case 'J':
      for (int i = x_; i < columns_; ++i) row(y_)[i] = Cell{};
      if (static_cast<int>(rows_.size()) > y_ + 1) rows_.resize(y_ + 1);
      break;
    default: break;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (const char c : bytes) {
    partial_ += c;
    const auto first = static_cast<unsigned char>(partial_[0]);
    if (first == 0x1B) {  // ESC [ parameters final
      if (partial_.size() < 2) continue;
      if (partial_[1] != '[') {
        partial_.clear();
        continue;
      }
      const auto last = static_cast<unsigned char>(partial_.back());
      // The bracket itself lies in the range of final bytes, so without the test for three bytes
      // every sequence would end at it.
      if (partial_.size() < 3 || last < 0x40 || last > 0x7E) continue;
      control_sequence(std::string_view(partial_).substr(2, partial_.size() - 3),
                       static_cast<char>(last));
    } else if (first == '\r') {
      x_ = 0;
      pending_ = false;
    } else if (first == '\n') {
      x_ = 0;
      ++y_;
      pending_ = false;
    } else if (first == '\b') {
      x_ = std::max(0, x_ - 1);  // from a pending wrap too, as xterm does
      pending_ = false;
    } else if (first >= 0x20) {
      const std::size_t length = character_length(partial_);
      if (length == 0 || partial_.size() < length) continue;
      const bool narrow =
          length == 1 || std::find(narrow_.begin(), narrow_.end(), partial_) != narrow_.end();
      put(partial_, narrow ? 1 : 2);
    }
    // Reached when the bytes have been used or are a control byte the model ignores; unfinished
    // ones took a continue above and stay.
    partial_.clear();
  }
}

std::vector<std::string> ScreenModel::rows() const {
  std::vector<std::string> shown;
  for (const std::vector<Cell>& r : rows_) {
    std::string text;
    for (const Cell& cell : r) text += cell.text;
    // In a blank row nothing is found, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    shown.push_back(text);
  }
  while (static_cast<int>(shown.size()) <= y_) shown.push_back("");
  return shown;
}

// rows() adds empty rows down to y_, so the index is valid even where nothing was written.
std::string ScreenModel::cursor_row() const { return rows()[y_]; }

}  // namespace harness
