// What the opener asks of the system. One implementation per platform is
// linked in by the build; the unit tests link a recording fake instead.
// Results that the callers do not examine are not returned.
#ifndef PDFJUMP_PLATFORM_H
#define PDFJUMP_PLATFORM_H

#include <cstdint>

namespace platform {

using ProcessHandle = std::uintptr_t;  // 0: no process
using DdeInstance = std::uint32_t;     // 0: ask for a new instance
using DdeStringHandle = std::uintptr_t;
using DdeConversation = std::uintptr_t;  // 0: no conversation
using DdeData = std::uintptr_t;

// The program that opens `documentPath`, written into `result`, which holds
// `resultSize` zero bytes on entry; left empty when there is none.
void FindAssociatedExecutable(const char* documentPath, char* result,
                              std::uint32_t resultSize);

// Starts `executable` with the verb "open" and `parameters` (null: none) as
// one text; the started process, or 0 when none was started.
ProcessHandle StartViewer(const char* executable, const char* parameters);
// POSIX: starts argv[0], a full path, with the null-ended `argv` as its
// argument vector, in a session of its own; 0 when none was started.
ProcessHandle StartViewerWithArguments(const char* const* argv);
// True when `path` names a file that can be run.
bool IsExecutableFile(const char* path);
// Returns when the process has ended or `timeoutMs` have passed.
void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs);
void CloseProcess(ProcessHandle process);

// A client instance that refuses every server transaction and answers every
// notification with nothing. False (and nothing to release) on failure.
bool DdeInitializeClient(DdeInstance& instance);
DdeStringHandle DdeCreateString(DdeInstance instance, const char* text);
DdeConversation DdeConnectTo(DdeInstance instance, DdeStringHandle service,
                             DdeStringHandle topic);
void DdeFreeString(DdeInstance instance, DdeStringHandle text);
// Length in bytes of a NUL-terminated text.
std::uint32_t TextLength(const char* text);
// A data handle over `size` bytes; owned by the library once executed.
DdeData DdeCreateData(DdeInstance instance, const char* bytes,
                      std::uint32_t size);
// A synchronous execute transaction; its outcome is not reported.
void DdeExecute(DdeConversation conversation, DdeData data,
                std::uint32_t timeoutMs);
void DdeDisconnectFrom(DdeConversation conversation);
void DdeUninitializeClient(DdeInstance instance);

}  // namespace platform

#endif
