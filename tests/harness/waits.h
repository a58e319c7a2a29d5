#pragma once
// Waiting without sleeping to synchronise: a test checks for what it expects until it holds,
// within a generous limit after which it fails.

#include <functional>

namespace harness {

// How long a test waits for what it expects: 10 seconds; 40 for the Windows program, which
// wine, under the load of the whole suite, now and then takes ten seconds and more to start.
int limit_ms();

// Checks `done` every millisecond until it holds; false if the limit passes first.
[[nodiscard]] bool within_limit(const std::function<bool()>& done);

}  // namespace harness
