#include "dialogue/screens.h"

int main() { return dialogue::run_program(); }
