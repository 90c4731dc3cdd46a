// The platform on POSIX desktops: file associations from GIO, viewers
// started with posix_spawn. There is no DDE here, so every exchange ends at
// its first step.
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform.h"

extern char** environ;

namespace platform {

namespace {

// The parameters are composed for the Windows argument rules; split them the
// same way so that each value arrives as the one argument it was.
std::vector<std::string> SplitWindowsArguments(const char* text) {
  std::vector<std::string> arguments;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return arguments;
    std::string argument;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      std::size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      if (*p == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && p[1] == '"') {
          argument += '"';  // "" inside quotes, as the C runtime reads it
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        argument.append(backslashes, '\\');
        if (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
          argument += *p++;
        }
      }
    }
    arguments.push_back(argument);
  }
}

std::string ResolveExecutable(const char* executable) {
  if (executable == nullptr || *executable == '\0') return std::string();
  if (executable[0] == '/') return executable;
  gchar* found = g_find_program_in_path(executable);
  std::string path = found ? found : "";
  g_free(found);
  return path;
}

}  // namespace

void FindAssociatedExecutable(const char* documentPath, char* result,
                              std::uint32_t resultSize) {
  GFile* file = g_file_new_for_commandline_arg(documentPath);
  GFileInfo* info =
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  std::string executable;
  if (info != nullptr) {
    const char* type = g_file_info_get_content_type(info);
    GAppInfo* app =
        type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    if (app != nullptr) {
      executable = ResolveExecutable(g_app_info_get_executable(app));
      g_object_unref(app);
    }
    g_object_unref(info);
  }
  g_object_unref(file);
  // A cut path would name another program: leave the result empty instead.
  if (executable.size() < resultSize) {
    std::memcpy(result, executable.c_str(), executable.size() + 1);
  }
}

ProcessHandle StartViewer(const char* executable, const char* parameters) {
  std::vector<std::string> words =
      SplitWindowsArguments(parameters ? parameters : "");
  words.insert(words.begin(), executable);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, executable, nullptr, nullptr, argv.data(), environ) !=
      0) {
    return 0;
  }
  return static_cast<ProcessHandle>(pid);
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  const pid_t pid = static_cast<pid_t>(process);
  const timespec pause = {0, 10 * 1000 * 1000};
  for (std::uint32_t waited = 0; waited < timeoutMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    nanosleep(&pause, nullptr);
  }
}

// The viewer outlives the program; nothing is held for it.
void CloseProcess(ProcessHandle) {}

bool DdeInitializeClient(DdeInstance&) { return false; }
DdeStringHandle DdeCreateString(DdeInstance, const char*) { return 0; }
DdeConversation DdeConnectTo(DdeInstance, DdeStringHandle, DdeStringHandle) {
  return 0;
}
void DdeFreeString(DdeInstance, DdeStringHandle) {}
std::uint32_t TextLength(const char* text) {
  return static_cast<std::uint32_t>(std::strlen(text));
}
DdeData DdeCreateData(DdeInstance, const char*, std::uint32_t) { return 0; }
void DdeExecute(DdeConversation, DdeData, std::uint32_t) {}
void DdeDisconnectFrom(DdeConversation) {}
void DdeUninitializeClient(DdeInstance) {}

}  // namespace platform
