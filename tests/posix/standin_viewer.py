#!/usr/bin/env python3
"""A stand-in for a POSIX PDF viewer: appends one JSON line with its argument
vector and process facts to $PDFJUMP_STANDIN_LOG, then stays for
$PDFJUMP_STANDIN_STAY_MS milliseconds (0 when unset) and exits. Installed
under a viewer's name, it shows what pdfjump starts for that viewer."""

import json
import os
import sys
import time

started = time.monotonic()
record = {
    "argv": sys.argv,
    "pid": os.getpid(),
    "ppid": os.getppid(),
    "sid": os.getsid(0),
    "cwd": os.getcwd(),
    "started": started,
    # Where the three standard streams lead.
    "streams": [os.readlink(f"/proc/self/fd/{fd}") for fd in (0, 1, 2)],
}
with open(os.environ["PDFJUMP_STANDIN_LOG"], "a", encoding="utf-8") as log:
    log.write(json.dumps(record) + "\n")
time.sleep(int(os.environ.get("PDFJUMP_STANDIN_STAY_MS", "0")) / 1000)
