#pragma once
// The run-wide state that the screens share. All of it is static; all of it is zero at start
// except `pro`, which starts as the built-in catalogue.

#include <cstdint>

#include "goods/records.h"

namespace goods {

inline constexpr int order_capacity = 20;

extern product pro[goods_count];             // the in-memory catalogue
extern userproduct userpro[order_capacity];  // slots 0..j-1 recorded; slot j being entered
extern std::int32_t j;                       // recorded order lines, at most 20 (see below)
extern std::int32_t dgs;                     // slot in `pro` of the goods being ordered
extern std::int32_t ac;                      // their units still available

// Puts the state back as it is when the program starts. Within a run `j` only grows; a new run
// in the same process (the fuzzer, the in-process tests) begins again at 0.
void begin_run();

// stock - ordered, held to the int32 range: an edited file can hold any two counts.
std::int32_t units_left(const product& goods);
// None left to order: the one form of "sold out".
inline bool sold_out(const product& goods) { return units_left(goods) <= 0; }

}  // namespace goods
