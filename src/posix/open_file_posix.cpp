/*
 * Opens a path read-only; started programs do not inherit the descriptor.
 */
#include <fcntl.h>

#include "open_file.h"

namespace platform {

int OpenForReading(const char* path) {
  return open(path, O_RDONLY | O_CLOEXEC);
}

}  // namespace platform
