// The commands that take Acrobat and Reader to a page or destination, sent
// by DDE once the viewer has been started.
#ifndef PDFJUMP_ACROBAT_DDE_H
#define PDFJUMP_ACROBAT_DDE_H

#include <cstdio>
#include <string>

#include "run.h"

constexpr unsigned kDdeTimeoutMs = 10000;

// The refusal message when the Acrobat commands for this document cannot be
// sent safely or whole; empty when they can.
std::string CheckAcrobatCommands(const std::string& documentPath,
                                 const OpenRequest& request);
// Echoes each command as a "cmd:" line, then sends it.
void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const char* ddeServiceName,
                         std::FILE* out);
// One conversation with the service on topic "control" for one execute.
void SendDdeExecute(const std::string& commandText, const char* serviceName);

#endif
