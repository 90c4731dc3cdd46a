#include <cstdio>

#include "run.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include "platform_win32.h"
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
  // argv holds the ANSI code page's form, with '?' for what it lacks.
  (void)argc;
  (void)argv;
  const std::vector<std::string> arguments = platform::CommandLineArguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  const platform::ProgramOutput output = platform::OpenProgramOutput();
  const int status = RunPdfJump(static_cast<int>(arguments.size()),
                                pointers.data(), host, output.stream);
  platform::CloseProgramOutput(output);
  return status;
#else
  // The POSIX viewers have one table for both programs.
  return RunPdfJump(argc, argv, kPosixHost, stdout);
#endif
}
