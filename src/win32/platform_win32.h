// What only Windows offers: the UTF-16 command line and console, the shell's
// launch, process handles, the registry's association keys, a clock, the
// ANSI code page and the DDEML client. Every text here is UTF-8; the
// conversion to and from UTF-16 happens inside.
#ifndef PDFJUMP_PLATFORM_WIN32_H
#define PDFJUMP_PLATFORM_WIN32_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

namespace platform {

using DdeInstance = std::uint32_t;  // 0: ask for a new instance
using DdeStringHandle = std::uintptr_t;
using DdeConversation = std::uintptr_t;  // 0: no conversation
using DdeData = std::uintptr_t;

// The program's arguments, read from its UTF-16 command line: every name
// Windows can hold gets through, not only those of the ANSI code page.
std::vector<std::string> CommandLineArguments();

// Where the run's UTF-8 lines go: standard output itself for a file or a
// pipe, or, on a console, a stream whose lines are written to it as UTF-16,
// each once whole.
struct ProgramOutput {
  std::FILE* stream;
  std::uintptr_t relay;  // 0: none, stream is standard output
};
ProgramOutput OpenProgramOutput();
// Returns once every line is out.
void CloseProgramOutput(const ProgramOutput& output);

// Starts `executable` with the verb "open" and `parameters` (null: none) as
// one text; the started process, or 0 when none was started.
ProcessHandle StartViewer(const char* executable, const char* parameters);
void CloseProcess(ProcessHandle process);

enum RegistryRoot {
  RegistryClassesRoot,
  RegistryCurrentUser,
  // The machine's keys as 64-bit programs see them and as 32-bit ones do;
  // on 32-bit Windows the two are one.
  RegistryMachine64,
  RegistryMachine32,
};
// The whole text of a string value under `key` (`valueName` null: the key's
// default value), as the system reads it; empty when the key or the value is
// missing or holds no text.
std::string ReadRegistryText(RegistryRoot root, const std::string& key,
                             const char* valueName);
// The names of the values under `key`, the default value left out, and of
// the keys directly under it, each whole, in the registry's order; none when
// the key is missing.
std::vector<std::string> RegistryValueNames(RegistryRoot root,
                                            const std::string& key);
std::vector<std::string> RegistrySubkeyNames(RegistryRoot root,
                                             const std::string& key);

// The program that `commandLine` starts, as the system reads a command
// line's first word; empty for an empty line.
std::string CommandLineProgram(const std::string& commandLine);
// `path` without the quotes around it, if it has them.
std::string UnquotedPath(const std::string& path);
// Whether `path` starts at a drive's root or a share, so that it names the
// same file from any folder.
bool IsFullPath(const std::string& path);
// The program that the system opens files ending in `extension` (".pdf")
// with, by its full path; empty when there is none.
std::string AssociatedProgram(const char* extension);

// Waits `ms`, handling this thread's window messages meanwhile: a DDE
// instance's windows must not hold up other programs' broadcasts.
void Pause(std::uint32_t ms);

// `utf8` in the system's ANSI code page, as a CF_TEXT conversation carries
// it; false when a character has no exact form there (or the text is not
// UTF-8).
bool ToAnsiCodePage(const std::string& utf8, std::string& ansi);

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

// The foreground window: the one the keyboard goes to. Windows lets a
// process take it, or give it away, only while that process is the
// foreground one, was started by it, or was given the right; and only until
// the user's next input.
using WindowHandle = std::uintptr_t;  // 0: none

// The process of the server at the other end of `conversation`, by its
// window; 0 when the conversation does not tell.
std::uint32_t DdeServerProcess(DdeConversation conversation);
// Gives `processId` (0: every process) the right to take the foreground
// window; false when this process has no right to give.
bool AllowForeground(std::uint32_t processId);
// The foreground window now; 0 for none.
WindowHandle ForegroundWindow();
// Makes `window` the foreground window; false when the system refused it.
bool SetForeground(WindowHandle window);

}  // namespace platform

#endif
