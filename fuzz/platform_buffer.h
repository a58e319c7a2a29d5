#pragma once
// The fuzzer's console platform: what the next run of the dialogue reads.

#include <cstddef>

namespace console::platform {

void set_input(const unsigned char* bytes, std::size_t size);

}  // namespace console::platform
