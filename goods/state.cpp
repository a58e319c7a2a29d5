/*
 * Holds the catalogue, order lines and counters as globals, resets them together for a new run,
 * and derives remaining units from a record's two counts.
 */
#include "goods/state.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "goods/catalogue.h"

namespace goods {

// Listed one by one: a slot added to goods_count but not here would start zeroed.
product pro[goods_count] = {
    builtin_catalogue[0], builtin_catalogue[1], builtin_catalogue[2], builtin_catalogue[3],
    builtin_catalogue[4], builtin_catalogue[5], builtin_catalogue[6], builtin_catalogue[7],
    builtin_catalogue[8], builtin_catalogue[9],
};
userproduct userpro[order_capacity];
std::int32_t j;
std::int32_t dgs;
std::int32_t ac;

void begin_run() {
  std::copy(std::begin(builtin_catalogue), std::end(builtin_catalogue), std::begin(pro));
  std::fill(std::begin(userpro), std::end(userpro), userproduct{});
  j = dgs = ac = 0;
}

std::int32_t units_left(const product& goods) {
  using limits = std::numeric_limits<std::int32_t>;
  // Widened before subtracting: stock -2147483648 less 1 ordered is -2147483649, beyond 32 bits,
  // which the clamp returns as -2147483648.
  const std::int64_t left = std::int64_t{goods.stock} - goods.ordered;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, limits::min(), limits::max()));
}

}  // namespace goods
