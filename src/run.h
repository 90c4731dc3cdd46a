// The run: the walk over the arguments, the association lookup and the page
// from SyncTeX. Pure logic; the platform's viewers plug in as a Host.
#ifndef PDFJUMP_RUN_H
#define PDFJUMP_RUN_H

#include <cstdio>

#include "host.h"

// Runs the whole program on an argument vector and returns the exit status.
// Every line goes to `out`, which is flushed before this returns.
int RunPdfJump(int argc, const char* const* argv, const Host& host,
               std::FILE* out);

void PrintUsage(const char* programName, std::FILE* out);

#endif
