// The Windows argument rules as the C runtime and CommandLineToArgvW apply
// them, written from their documentation independently of the program, so
// that tests can read composed parameters back.
#ifndef PDFJUMP_WINDOWS_ARGUMENTS_H
#define PDFJUMP_WINDOWS_ARGUMENTS_H

#include <string>
#include <vector>

std::vector<std::string> SplitLikeWindows(const std::string& line);

#endif
