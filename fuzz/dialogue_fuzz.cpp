// libFuzzer target: the whole dialogue, from the start-up write of the catalogue to its end, on
// arbitrary bytes as its input, its data files in memory. After each input it checks
// what must hold after any session: the dialogue ended by itself, the order list within its 20
// lines, the catalogue file whole with every count of units ordered within stock, and the
// order file, if any, one whole line of goods of the catalogue.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/screens.h"
#include "goods/catalogue.h"
#include "goods/files.h"
#include "goods/records.h"
#include "goods/state.h"
#include "tests/doubles/file_system_memory.h"
#include "tests/doubles/platform_buffer.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "after this input: %s\n", what);
  std::abort();
}

namespace memory = goods::file_system::memory;

std::int32_t int32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return static_cast<std::int32_t>(value);
}

void check_catalogue_file() {
  const std::string bytes = memory::file(goods::catalogue_file).value_or("");
  check(bytes.size() == goods::goods_count * goods::product_size, "shangpin.dat is not 880 bytes");
  for (int slot = 0; slot < goods::goods_count; ++slot) {
    const std::size_t at = slot * goods::product_size;
    const std::int32_t stock = int32_at(bytes, at + goods::offset::stock);
    const std::int32_t ordered = int32_at(bytes, at + goods::offset::ordered);
    check(stock == goods::builtin_catalogue[slot].stock, "a stock changed");
    check(ordered >= 0 && ordered <= stock, "units ordered outside 0..stock");
  }
}

void check_order_file() {
  const std::optional<std::string> file = memory::file(goods::order_file);
  if (!file) return;
  const std::string& bytes = *file;
  check(bytes.size() == goods::userproduct_size, "dinggou.dat is not 84 bytes");
  bool of_goods = false;
  for (const goods::product& goods : goods::builtin_catalogue) {
    unsigned char record[goods::product_size];
    goods::encode(goods, record);
    of_goods = of_goods || std::memcmp(bytes.data(), record, goods::offset::quantity) == 0;
  }
  check(of_goods, "dinggou.dat holds no line of goods of the catalogue");
  const std::int32_t quantity = int32_at(bytes, goods::offset::quantity);
  check(quantity >= 0, "a negative quantity was recorded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memory::reset();
  // A first byte 0xFF: the rest is typed at a terminal, whose lines the console edits itself.
  console::platform::Arrival typed{};
  if (size > 0 && data[0] == 0xFF) {
    typed.bytes = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
    console::platform::set_input(
        &typed, 1,
        console::platform::Streams{
            .input_terminal = true, .output_terminal = true, .utf8_keys = false},
        true);
  } else {
    console::platform::set_input(data, size);
  }
  const int status = dialogue::run_program();
  check(status == 0, "the run did not end with exit status 0");
  check(goods::j >= 0 && goods::j <= goods::order_capacity, "j outside 0..20");
  check_catalogue_file();
  check_order_file();
  check(memory::open_descriptors() == 0, "a data file was left open");
  // What the run allocated is freed within it: an input that leaves more allocations than it
  // frees is run a second time, for a leak.
  memory::reset();
  return 0;
}
