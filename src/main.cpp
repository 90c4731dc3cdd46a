#include <cstdio>

#include "run.h"

#ifdef _WIN32
#include "windows_viewers.h"
#ifndef PDFJUMP_EARLIER_RELEASE
#define PDFJUMP_EARLIER_RELEASE 0
#endif
#else
#include "posix_viewers.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  const Host& host =
      PDFJUMP_EARLIER_RELEASE ? kEarlierWindowsHost : kWindowsHost;
#else
  // The POSIX viewers have one table for both programs.
  const Host& host = kPosixHost;
#endif
  return RunPdfJump(argc, argv, host, stdout);
}
