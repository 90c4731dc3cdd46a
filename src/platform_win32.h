// What only Windows offers the viewers: the shell's launch, process handles,
// the registry's association keys, a clock, the code page and the DDEML
// client.
#ifndef PDFJUMP_PLATFORM_WIN32_H
#define PDFJUMP_PLATFORM_WIN32_H

#include <cstdint>
#include <string>

#include "platform.h"

namespace platform {

using DdeInstance = std::uint32_t;  // 0: ask for a new instance
using DdeStringHandle = std::uintptr_t;
using DdeConversation = std::uintptr_t;  // 0: no conversation
using DdeData = std::uintptr_t;

// Starts `executable` with the verb "open" and `parameters` (null: none) as
// one text; the started process, or 0 when none was started.
ProcessHandle StartViewer(const char* executable, const char* parameters);
void CloseProcess(ProcessHandle process);
// False once the process has ended.
bool IsProcessRunning(ProcessHandle process);

// `path` made absolute against the current directory, in the ANSI code page
// as the program's other texts; empty when it cannot be made.
std::string FullPathName(const char* path);

enum RegistryRoot {
  RegistryClassesRoot,
  RegistryCurrentUser,
};
// The whole text of a string value under `key` (`valueName` null: the key's
// default value), as the system reads it; empty when the key or the value is
// missing or holds no text.
std::string ReadRegistryText(RegistryRoot root, const std::string& key,
                             const char* valueName);

// Milliseconds from some fixed moment; only differences mean anything.
std::uint64_t MonotonicMs();
// Waits `ms`, handling this thread's window messages meanwhile: a DDE
// instance's windows must not hold up other programs' broadcasts.
void Pause(std::uint32_t ms);

// The program's own text, in the ANSI code page, as UTF-8; empty when it is
// not valid in that code page.
std::string AnsiToUtf8(const std::string& ansi);

// A client instance that refuses every server transaction and answers every
// notification with nothing. False (and nothing to release) on failure.
bool DdeInitializeClient(DdeInstance& instance);
// The same for a Unicode conversation: the server reads its execute texts
// as UTF-16.
bool DdeInitializeUnicodeClient(DdeInstance& instance);
DdeStringHandle DdeCreateString(DdeInstance instance, const char* text);
DdeConversation DdeConnectTo(DdeInstance instance, DdeStringHandle service,
                             DdeStringHandle topic);
void DdeFreeString(DdeInstance instance, DdeStringHandle text);
// A data handle over `size` bytes; owned by the library once executed.
DdeData DdeCreateData(DdeInstance instance, const char* bytes,
                      std::uint32_t size);
// A data handle over `utf8Text` in UTF-16, terminator included, for a
// Unicode conversation; 0 when the text is not valid UTF-8.
DdeData DdeCreateUnicodeData(DdeInstance instance, const char* utf8Text);
// A synchronous execute transaction; true when the server accepted it.
bool DdeExecute(DdeConversation conversation, DdeData data,
                std::uint32_t timeoutMs);
void DdeDisconnectFrom(DdeConversation conversation);
void DdeUninitializeClient(DdeInstance instance);

}  // namespace platform

#endif
