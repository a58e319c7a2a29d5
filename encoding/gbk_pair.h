#pragma once

namespace encoding {

// One row of the table that turns the program's texts into GBK at compile time.
struct GbkPair {
  char32_t code_point;
  unsigned short gbk;  // lead byte in the high half, trail byte in the low half
};

}  // namespace encoding
