// What plain POSIX calls give: a viewer started from an argument vector in
// a session of its own, its state and processor time, a path made absolute,
// a look at a local server's socket, the clock and a pause.
#include <fcntl.h>
#include <glib.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform_posix.h"

extern char** environ;

namespace platform {

std::optional<std::string> AbsolutePath(const char* path) {
  // The folder is resolved as the system resolves it (a ".." after a link
  // leaves the link's target, which lexical clean-up gets wrong); the name
  // stays, since a browser tells a PDF file by its extension.
  const std::string whole = path;
  if (whole.empty()) return std::nullopt;
  const std::size_t slash = whole.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                          : whole.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? whole : whole.substr(slash + 1);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string absolute = resolved;
  std::free(resolved);
  if (name.empty()) return absolute;
  if (absolute.back() != '/') absolute += '/';
  return absolute + name;
}

namespace {

// The run's environment, without the activation tokens unless `keep`.
std::vector<char*> ViewerEnvironment(bool keep) {
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const bool token = std::strncmp(*entry, "XDG_ACTIVATION_TOKEN=", 21) == 0 ||
                       std::strncmp(*entry, "DESKTOP_STARTUP_ID=", 19) == 0;
    if (keep || !token) environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  return environment;
}

}  // namespace

ProcessHandle StartViewerWithArguments(const char* const* argv,
                                       bool withActivation) {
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
  std::vector<char*> environment = ViewerEnvironment(withActivation);
  const int failed =
      posix_spawn(&pid, argv[0], &actions, &attributes,
                  const_cast<char* const*>(argv), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? 0 : static_cast<ProcessHandle>(pid);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IsRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsExecutableFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
         access(path, X_OK) == 0;
}

bool PathExists(const char* path) {
  struct stat status;
  return stat(path, &status) == 0;
}

bool LocalServerAnswers(const char* name) {
  // Where Qt's QLocalServer puts its socket: QDir::tempPath().
  const char* folder = std::getenv("TMPDIR");
  const std::string path =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
      "/" + name;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Never blocked by a server whose queue is full: that one is busy.
  const int socket =
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  // A file left by a server that ended refuses the connection.
  const bool answers =
      connect(socket, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) == 0;
  close(socket);
  return answers;
}

std::optional<std::uint64_t> ProcessCpuNs(ProcessHandle process) {
  clockid_t clock;
  timespec used;
  if (clock_getcpuclockid(static_cast<pid_t>(process), &clock) != 0 ||
      clock_gettime(clock, &used) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(used.tv_nsec);
}

bool IsProcessRunning(ProcessHandle process) {
  int status = 0;
  // Reaps it once it has ended; one that is not our child counts as ended.
  return waitpid(static_cast<pid_t>(process), &status, WNOHANG) == 0;
}

std::uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void Pause(std::uint32_t ms) { g_usleep(static_cast<gulong>(ms) * 1000u); }

}  // namespace platform
