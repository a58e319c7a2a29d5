/*
 * Exits with answer_arguments' result if arguments are given, otherwise run_program's.
 */
#include "dialogue/options.h"
#include "dialogue/screens.h"

int main(int argc, char** argv) {
  if (argc > 1) return dialogue::answer_arguments(argc, argv);
  return dialogue::run_program();
}
