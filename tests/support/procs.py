"""What /proc tells of other processes: how to find them by their
environment and what each one is doing. A process that is gone reads as
empty, never as an error. And how to end one that a test started."""

import os
import subprocess


def _read(pid, name):
    try:
        with open(f"/proc/{pid}/{name}", "rb") as f:
            return f.read()
    except OSError:
        return b""


def cmdline(pid):
    return _read(pid, "cmdline")


def state(pid):
    """The state letter of `pid` ("R", "S", "Z", ...); None when gone."""
    stat = _read(pid, "stat")
    # The name in parentheses may hold blanks and parentheses itself.
    return stat.rpartition(b")")[2].split()[0].decode() if stat else None


def children(pid):
    """Sorted names of the processes whose parent is `pid`, ended ones not
    yet waited for included."""
    names = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        stat = _read(entry, "stat")
        head, _, rest = stat.rpartition(b")")
        if rest and int(rest.split()[1]) == pid:
            names.append(head.partition(b"(")[2].decode(errors="replace"))
    return sorted(names)


def ended(pid):
    """Whether process `pid` (a child not yet waited for) has ended."""
    return state(pid) in (None, "Z")


def cpu_ticks(pid):
    """User and system clock ticks that process `pid` has used so far."""
    fields = _read(pid, "stat").rpartition(b")")[2].split()
    return int(fields[11]) + int(fields[12])


def open_files(pid):
    """What the descriptors of `pid` name ("/dev/null", "pipe:[...]",
    "anon_inode:inotify", ...); one closed meanwhile is left out."""
    folder = f"/proc/{pid}/fd"
    names = []
    for fd in os.listdir(folder):
        try:
            names.append(os.readlink(os.path.join(folder, fd)))
        except OSError:
            pass
    return names


def executable(pid):
    """The base name of the program that process `pid` runs."""
    return os.path.basename(os.readlink(f"/proc/{pid}/exe"))


def find(entry, command=None, skip=()):
    """Live processes, besides `skip`, whose environment holds `entry`
    (b"NAME=value") and, with `command`, whose command line holds it in
    lower case. Sorted pids."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in skip:
            continue
        pid = int(name)
        if command is not None and \
                command.encode() not in cmdline(pid).lower():
            continue
        if entry in _read(pid, "environ").split(b"\0") and not ended(pid):
            found.append(pid)
    return sorted(found)


def writing_to(pid, target):
    """Whether a thread of process `pid` sits in write(2) on a descriptor
    that leads to `target` (as readlink gives it: "pipe:[123]") just now."""
    try:
        write = "1" if "64" in os.readlink(f"/proc/{pid}/exe") else "4"
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return False  # ended; what it wrote is still being read
    for task in tasks:
        try:
            call, descriptor = _read(pid, f"task/{task}/syscall").split()[:2]
            if call.decode() == write and os.readlink(
                    f"/proc/{pid}/fd/{int(descriptor, 16)}") == target:
                return True
        except (OSError, ValueError):
            pass
    return False


def stop(process, timeout=5):
    """Ends `process` (a Popen) if it still runs: asked first, then
    killed when it has not ended within `timeout` seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
