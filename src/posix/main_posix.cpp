#include <cstdio>

#include "run.h"
#include "viewers_posix.h"

int main(int argc, char** argv) {
  // The POSIX viewers have one table for both programs.
  return RunPdfJump(argc, argv, posix::kHost, stdout);
}
