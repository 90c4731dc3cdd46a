#include <cstdio>

#include "opener.h"

#ifndef PDFJUMP_EARLIER_RELEASE
#define PDFJUMP_EARLIER_RELEASE 0
#endif

int main(int argc, char** argv) {
  const ViewerRelease release =
      PDFJUMP_EARLIER_RELEASE ? ReleaseEarlier : ReleaseCurrent;
  return RunPdfJump(argc, argv, release, stdout);
}
