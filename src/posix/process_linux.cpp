// What Linux has beyond POSIX: a process's open files and program in /proc,
// and a wait for its end on a process descriptor.
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform_posix.h"

namespace platform {

namespace {

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L +
         (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

bool ProcessHoldsFile(ProcessHandle process, const char* path) {
  struct stat file;
  if (stat(path, &file) != 0) return false;
  const std::string folder = "/proc/" + std::to_string(process) + "/fd";
  DIR* descriptors = opendir(folder.c_str());
  if (descriptors == nullptr) return false;
  bool holds = false;
  while (const dirent* entry = readdir(descriptors)) {
    struct stat open;
    // Each entry leads to the open file itself, whatever its name was.
    if (fstatat(dirfd(descriptors), entry->d_name, &open, 0) == 0 &&
        open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
      holds = true;
      break;
    }
  }
  closedir(descriptors);
  return holds;
}

std::string ProcessProgram(ProcessHandle process) {
  const std::string link = "/proc/" + std::to_string(process) + "/exe";
  char target[4096];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
    return std::string();
  }
  return std::string(target, static_cast<std::size_t>(length));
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
