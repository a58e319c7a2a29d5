#include "dialogue/console.h"
#include "dialogue/screens.h"

int main() {
  console::start();
  const bool started = dialogue::start_up();
  if (started) dialogue::run();
  console::flush();
  return started ? 0 : 1;
}
