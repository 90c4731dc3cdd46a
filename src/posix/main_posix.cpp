#include <cstdio>

#include "opening_posix.h"
#include "run.h"

int main(int argc, char** argv) {
  // The POSIX viewers have one table for both programs.
  return RunPdfJump(argc, argv, posix::kHost, stdout);
}
