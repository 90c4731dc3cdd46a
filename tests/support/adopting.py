#!/usr/bin/env python3
"""Runs a command and names the processes that it started, whether they
still run or have ended.

    adopting.py REPORT COMMAND [ARGUMENT...]

This process is a child subreaper while COMMAND runs. Wine starts a process
by a double fork, so every process that COMMAND starts, and every one that
those start in turn, becomes a child of this one; processes that anything
else starts do not. Their names go to REPORT, one a line; the exit status is
COMMAND's. Processes still running afterwards pass on to this one's parent.
"""

import ctypes
import os
import subprocess
import sys

import procs

PR_SET_CHILD_SUBREAPER = 36


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
    status = subprocess.call(sys.argv[2:])
    # The command is reaped; whatever else is a child now was adopted.
    names = procs.children(os.getpid())
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG)[0] == 0:
                break
        except ChildProcessError:
            break
    with open(sys.argv[1], "w") as report:
        report.write("".join(name + "\n" for name in names))
    sys.exit(status)


if __name__ == "__main__":
    main()
