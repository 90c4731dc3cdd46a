#include <cstdio>

#include "opener.h"

#ifndef PDFJUMP_EARLIER_RELEASE
#define PDFJUMP_EARLIER_RELEASE 0
#endif

#ifdef _WIN32
constexpr ViewerHost kHost = HostWindows;
#else
constexpr ViewerHost kHost = HostPosix;
#endif

int main(int argc, char** argv) {
  const ViewerRelease release =
      PDFJUMP_EARLIER_RELEASE ? ReleaseEarlier : ReleaseCurrent;
  return RunPdfJump(argc, argv, release, stdout, kHost);
}
