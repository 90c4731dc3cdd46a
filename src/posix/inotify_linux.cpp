// GIO watches the application folders with inotify once it has read the
// desktop database, and the kernel's teardown of those watches holds up the
// program's exit by a millisecond, at times by 25: much of a jump to a
// running viewer. A run never waits for the database to change, so GIO is
// told there is no inotify and watches nothing. GIO calls these, not the C
// library's, because the program defines them.
#include <cerrno>

extern "C" int inotify_init1(int) {
  errno = ENOSYS;
  return -1;
}
extern "C" int inotify_init() {
  errno = ENOSYS;
  return -1;
}
