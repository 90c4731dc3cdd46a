#include <string>
#include <vector>

#include "opening_win32.h"
#include "platform_win32.h"
#include "run.h"
#include "viewers_win32.h"

#ifndef PDFJUMP_EARLIER_RELEASE
#define PDFJUMP_EARLIER_RELEASE 0
#endif

int main() {
  const Host& host =
      PDFJUMP_EARLIER_RELEASE ? win32::kEarlierHost : win32::kHost;
  // Read from the UTF-16 command line: argv holds the ANSI code page's form,
  // with '?' for what it lacks.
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
}
