"""A virtual X display of its own for a test: Xvfb on the first free display
number, which it reports itself (-displayfd)."""

import os
import subprocess


def start(screen, detached=False):
    """Starts Xvfb with one screen of `screen` ("WxHxD"). Gives the process
    and its display (":N"). A `detached` Xvfb has a session of its own, to
    outlive the process that started it."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen",
         "0", screen], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=detached)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline()
    if not number.endswith("\n"):
        process.kill()
        process.wait()
        raise RuntimeError("Xvfb gave no display number")
    return process, ":" + number.strip()
