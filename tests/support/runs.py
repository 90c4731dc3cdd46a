"""One run of a program as the tests see it, and waiting on things."""

import os
import time


class Result:
    """How a run ended: its status, its output as the bytes it wrote, and
    the seconds it took. `encoding` is what the program writes in."""

    def __init__(self, status, output, seconds, encoding="latin-1"):
        self.status = status
        self.output = output
        self.seconds = seconds
        self.encoding = encoding

    @property
    def text(self):
        """The output as text, exactly."""
        return self.output.decode(self.encoding)

    @property
    def lines(self):
        """The output as text, its lines ended by LF whether CRLF or LF
        ended them."""
        return self.text.replace("\r\n", "\n")


def wait_until(condition, timeout, what):
    """Polls `condition` until it holds; fails saying `what` it never got."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"still not {what} after {timeout} s")
        time.sleep(0.1)


def wait_with_usage(process):
    """Waits for `process` (a Popen) by wait4. Gives its exit code and the
    CPU seconds, user and system, of it and what it waited for."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_utime + usage.ru_stime
