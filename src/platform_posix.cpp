// The platform on POSIX desktops: the default application from GIO, viewers
// started with posix_spawn in a session of their own.
#include "platform_posix.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace platform {

namespace {

// The application GIO would open a file of this type with: the default one,
// else the first recommended. Null when there is none.
GAppInfo* ApplicationForType(const char* type) {
  GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
  if (app != nullptr) return app;
  GList* recommended = g_app_info_get_recommended_for_type(type);
  if (recommended != nullptr) {
    app = G_APP_INFO(g_object_ref(recommended->data));
  }
  g_list_free_full(recommended, g_object_unref);
  return app;
}

// A full path on PATH (or the path itself when it has a slash), empty when
// no such program can be run.
std::string ResolveExecutable(const char* executable) {
  if (executable == nullptr || *executable == '\0') return std::string();
  gchar* found = g_find_program_in_path(executable);
  std::string path = found ? found : "";
  g_free(found);
  return path;
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L +
         (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

void FindAssociatedExecutable(const char* documentPath, char* result,
                              std::uint32_t resultSize) {
  // The type is guessed from the name alone, so a missing file (or a
  // directory, or a device) would still find a viewer; the Windows lookup
  // gives nothing for them.
  if (!g_file_test(documentPath, G_FILE_TEST_IS_REGULAR)) return;
  gchar* type = g_content_type_guess(documentPath, nullptr, 0, nullptr);
  GAppInfo* app = type ? ApplicationForType(type) : nullptr;
  g_free(type);
  if (app == nullptr) return;
  const std::string executable =
      ResolveExecutable(g_app_info_get_executable(app));
  g_object_unref(app);
  // A cut path would name another program: leave the result empty instead.
  if (executable.size() < resultSize) {
    std::memcpy(result, executable.c_str(), executable.size() + 1);
  }
}

std::string AbsolutePath(const char* path) {
  // The folder is resolved as the system resolves it (a ".." after a link
  // leaves the link's target, which lexical clean-up gets wrong); the name
  // stays, since a browser tells a PDF file by its extension.
  const std::string whole = path;
  if (whole.empty()) return std::string();
  const std::size_t slash = whole.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                          : whole.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? whole : whole.substr(slash + 1);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string absolute = resolved;
  std::free(resolved);
  if (name.empty()) return absolute;
  if (absolute.back() != '/') absolute += '/';
  return absolute + name;
}

ProcessHandle StartViewerWithArguments(const char* const* argv) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: the viewer outlives the program and its terminal.
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSID));
  // Nor does it hold on to our terminal or to a pipe reading our output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The vector is only read; the prototype lacks the const.
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes,
                                 const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? 0 : static_cast<ProcessHandle>(pid);
}

bool IsExecutableFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
         access(path, X_OK) == 0;
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  const pid_t pid = static_cast<pid_t>(process);
  // A process descriptor becomes readable when the process ends: one
  // blocking poll, no periodic checks.
  const long descriptor = syscall(SYS_pidfd_open, pid, 0);
  if (descriptor < 0) return;
  pollfd entry = {static_cast<int>(descriptor), POLLIN, 0};
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int ready = 0;
  for (;;) {
    const long left = static_cast<long>(timeoutMs) - MillisecondsSince(start);
    if (left <= 0) break;
    ready = poll(&entry, 1, static_cast<int>(left));
    if (ready >= 0 || errno != EINTR) break;
  }
  // Reaped only when it ended within the wait; otherwise it is left alone.
  if (ready > 0) {
    int status = 0;
    waitpid(pid, &status, WNOHANG);
  }
  close(static_cast<int>(descriptor));
}

}  // namespace platform
