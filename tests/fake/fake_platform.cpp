/*
 * Stands in for the platform functions common to both systems with one in-memory state, so that a
 * whole run of the program can be scripted and then inspected. A test calls Reset, sets fields
 * through State and calls Run, which gives back the exit status and the printed text; the
 * transcript of calls stays in the state. Time is a number in that state which waits and pauses
 * move on, so nothing here sleeps, and whether a process still runs follows from comparing that
 * number with its start.
 */
#include "fake_platform.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform_posix.h"
#include "run.h"

namespace fake {

Platform& Instance() {
  static Platform platform;
  return platform;
}

void Note(const std::string& call) { Instance().calls.push_back(call); }

std::string ReadAll(std::FILE* file) {
  std::fflush(file);
  // The position equals the length only while the stream stands at its end. That is why the last
  // step seeks back there: later writes then append, and a later call reads the whole text again.
  const long end = std::ftell(file);
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file);
  const std::size_t got = std::fread(&text[0], 1, text.size(), file);
  text.resize(got);
  std::fseek(file, 0, SEEK_END);
  return text;
}

bool Outcome(unsigned bit, bool otherwise) {
  Platform& platform = Instance();
  if (platform.outcomes.empty()) return otherwise;
  // A call uses up one byte whichever bit it asks for. With two bytes scripted, the third call
  // reads the first byte again.
  const unsigned char byte = static_cast<unsigned char>(
      platform.outcomes[platform.nextOutcome++ % platform.outcomes.size()]);
  return (byte & (1u << bit)) != 0;
}

// With a life of 500 and a start at 1000, the process runs at 1499 and has ended at 1500. A
// negative life gives true even before a start, so callers that care also test startedAtMs for 0.
bool LatestProcessRuns() {
  const Platform& platform = Instance();
  return platform.processLifeMs < 0 ||
         platform.nowMs - platform.startedAtMs <
             static_cast<std::uint64_t>(platform.processLifeMs);
}

std::uintptr_t Started() {
  Platform& platform = Instance();
  if (!Outcome(0, true)) return 0;
  platform.startedAtMs = platform.nowMs;
  return platform.nextProcess;
}

OpenRequest Request(std::int32_t page, const std::string& pageText,
                    const std::string& destination) {
  OpenRequest request;
  request.pageNumber = page;
  request.pageText = pageText;
  request.destination = destination;
  return request;
}

OpenRequest Request(std::int32_t page, const std::string& destination) {
  return Request(page, std::to_string(page), destination);
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing comes first in the condition so that the file is closed after a short write too; a
  // failure to flush at the close counts as a failed write.
  return std::fclose(file) == 0 && written;
}

std::string MakeTestFolder(const std::string& name) {
  std::string pattern = "/tmp/pdfjump-" + name + "-XXXXXX";
  // mkdtemp puts the folder's real name over the X's in place, so `pattern` is the result.
  return mkdtemp(&pattern[0]) == nullptr ? std::string() : pattern;
}

void RemoveTestFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string SyncTexText(const std::string& input, const std::string& records,
                        int count) {
  // The records go in as given, so the last one must end in its own line break or "!12" would run
  // on from it.
  return "SyncTeX Version:1\nInput:1:" + input +
         "\nOutput:pdf\nMagnification:1000\nUnit:1\nX Offset:0\n"
         "Y Offset:0\nContent:\n" +
         records + "!12\nPostamble:\nCount:" + std::to_string(count) +
         "\n!8\nPost scriptum:\n";
}

std::optional<std::string> Optional(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Platform& State() { return Instance(); }

void Reset() { Instance() = Platform{}; }

RunResult Run(const Host& host, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::FILE* out = std::tmpfile();
  Instance().output = out;
  RunResult result;
  result.status =
      RunPdfJump(static_cast<int>(argv.size()), argv.data(), host, out);
  // Cleared before the file is closed, so that the state keeps no pointer to a closed stream.
  Instance().output = nullptr;
  result.output = ReadAll(out);
  std::fclose(out);
  return result;
}

}  // namespace fake

namespace platform {

std::string FindAssociatedExecutable(const char* documentPath) {
  fake::Note(std::string("FindAssociatedExecutable ") + documentPath);
  const auto found = fake::Instance().associations.find(documentPath);
  if (found == fake::Instance().associations.end()) return std::string();
  return found->second;
}

std::optional<std::string> AbsolutePath(const char* path) {
  fake::Note(std::string("AbsolutePath ") + path);
  if (!fake::Instance().absolutePathSucceeds) return std::nullopt;
  const std::string& directory = fake::Instance().workingDirectory;
  // Absolute already: on POSIX (a current folder from the root) a path from
  // the root; on Windows a drive's path from its root and a UNC path.
  if (!directory.empty() && directory[0] == '/') {
    // Nothing is put between the two parts, so the working directory must end in its separator:
    // "/home/me/docs/" and "a.pdf" give "/home/me/docs/a.pdf".
    return path[0] == '/' ? std::string(path) : directory + path;
  }
  const bool drive = std::strlen(path) >= 3 && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  if (drive || (path[0] == '\\' && path[1] == '\\')) return std::string(path);
  return directory + path;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const auto found = fake::Instance().environment.find(name);
  if (found == fake::Instance().environment.end()) return std::nullopt;
  return found->second;
}

bool IsRegularFile(const char* path) {
  fake::Note(std::string("IsRegularFile ") + path);
  return fake::Instance().missingFiles.count(path) == 0;
}

bool PathExists(const char* path) {
  fake::Note(std::string("PathExists ") + path);
  const fake::Platform& platform = fake::Instance();
  return platform.posix.executables.count(path) != 0 ||
         platform.posix.otherFiles.count(path) != 0 ||
         platform.win32.folders.count(path) != 0 ||
         platform.missingFiles.count(path) == 0;
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  fake::Note("WaitForProcess " + std::to_string(process) + " " +
             std::to_string(timeoutMs));
  fake::Platform& platform = fake::Instance();
  // The wait ends at the timeout or at the process's end, whichever is sooner. Started at 1000
  // with a life of 300, a wait of 500 begun at 1100 takes 200 and leaves the clock at 1300; once
  // the process has ended it takes nothing.
  std::uint64_t waited = timeoutMs;
  if (platform.processLifeMs >= 0) {
    const std::uint64_t end =
        platform.startedAtMs +
        static_cast<std::uint64_t>(platform.processLifeMs);
    const std::uint64_t left = end > platform.nowMs ? end - platform.nowMs : 0;
    if (left < waited) waited = left;
  }
  platform.nowMs += waited;
}

bool IsProcessRunning(ProcessHandle process) {
  fake::Note("IsProcessRunning " + std::to_string(process));
  return fake::LatestProcessRuns();
}

std::uint64_t MonotonicMs() { return fake::Instance().nowMs; }

void Pause(std::uint32_t ms) {
  fake::Note("Pause " + std::to_string(ms));
  fake::Instance().nowMs += ms;
}

}  // namespace platform
