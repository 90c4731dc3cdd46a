"""The stand-in Windows viewers (tests/fixtures), installed in a Wine bed at
the paths of the viewers they stand for, each logging beside itself what it
was given."""

import os
import subprocess
import sys
import time

from runs import wait_until
from winebed import WINE_COULD_NOT_START, open_command

# Past pdfjump's 3000 ms wait on the viewer and the exchanges after it.
LIFE_MS = 4000


def whole_lines(log):
    """The lines of `log` written so far; a line still being written is
    left for the next look."""
    if not log.exists():
        return []
    text = log.read_bytes().decode("ascii")
    return text[:text.rfind("\n") + 1].splitlines()


def as_sent(commands):
    """What a stand-in Acrobat receives for `commands`: one conversation per
    command, each text with its terminating NUL."""
    return [[c.encode("cp1252") + b"\0"] for c in commands]


class StandIn:
    """A stand-in viewer installed at `rel`, logging each start beside itself
    and staying `stay_ms` (read from <exe>.stay at each start)."""

    def __init__(self, bed, rel, stay_ms=0, source=None):
        self.bed = bed
        self.rel = rel
        self.windows_path = bed.install(
            source or os.environ["PDFJUMP_STANDIN_VIEWER"], rel)
        self.open_command = open_command(self.windows_path)
        self.log = bed.host(rel + ".log")
        self.log.unlink(missing_ok=True)
        bed.host(rel + ".stay").write_text(str(stay_ms))

    def associate(self):
        """Makes it the viewer of .pdf files."""
        self.bed.set_pdf_viewer(self.windows_path)
        return self

    def starts(self):
        """One dict per start: pid, tick, created (ms), cmdline, args (in the
        ANSI code page), argw (the wide arguments, in UTF-8), cwd, exit."""
        records = []
        pids = {}
        for line in whole_lines(self.log):
            word, _, rest = line.partition(" ")
            if word == "start":
                pid, tick = rest.split()
                record = {"pid": pid, "tick": int(tick), "args": [],
                          "argw": [], "exit": None}
                pids[pid] = record
                records.append(record)
            elif word == "created":
                records[-1]["created"] = int(rest)
            elif word == "exit":
                pid, tick = rest.split()
                pids[pid]["exit"] = int(tick)
            else:
                value = b"" if rest == "-" else bytes.fromhex(rest)
                if word == "arg":
                    records[-1]["args"].append(value)
                elif word == "argw":
                    records[-1]["argw"].append(value)
                else:
                    records[-1][word] = value
        return records

    def wait_until_ended(self, timeout=20):
        """Waits until every start has logged its exit."""
        wait_until(lambda: all(r["exit"] is not None for r in self.starts()),
                   timeout, f"{self.rel} ended")


class StandInAcrobat:
    """The stand-in Acrobat installed at `rel`, configured by <exe>.conf and
    logging each DDE event to <exe>.log."""

    FIELDS = {
        "ready": ("service",),
        "initiate": ("service", "topic"),
        "connect": ("service", "topic", "accepted"),
        "confirm": ("conv",),
        "execute": ("conv", "posted", "data"),
        "answer": ("conv",),
        "disconnect": ("conv", "posted"),
        "held": ("path", "by"),
        "adopted": ("path",),
        "released": ("path",),
        "refused": ("path",),
        "missing": ("path",),
    }
    HEX = ("service", "topic", "data", "path")

    def __init__(self, bed, rel, service="acroview", mode="answer",
                 late_ms=0, life_ms=LIFE_MS, register_ms=0, source=None,
                 open_by_hand=()):
        self.bed = bed
        self.rel = rel
        self.exe = bed.host(rel)
        source = source or os.environ["PDFJUMP_STANDIN_ACROBAT"]
        # Rewriting the image of a process that is just ending could crash it.
        with open(source, "rb") as file:
            image = file.read()
        if not self.exe.exists() or self.exe.read_bytes() != image:
            bed.install(source, rel)
        self.windows_path = bed.win(rel)
        self.log = bed.host(rel + ".log")
        self.log.unlink(missing_ok=True)
        self.stop_file = bed.host(rel + ".stop")
        self.stop_file.unlink(missing_ok=True)
        bed.host(rel + ".conf").write_text(
            f"service={service}\nmode={mode}\nlate_ms={late_ms}\n"
            f"life_ms={life_ms}\nregister_ms={register_ms}\n" +
            "".join(f"open={path}\n" for path in open_by_hand))
        self.process = None

    def associate(self, progid=None, application=None, topic=None,
                  kind="REG_SZ"):
        """Makes it the viewer of .pdf files; with `progid`, under that
        ProgID as an install registers it, with `application` and `topic`
        as the open verb's DDE names where given."""
        if progid is None:
            self.bed.set_pdf_viewer(self.windows_path)
            return self
        register_progid(self.bed, progid, open_command(self.windows_path),
                        application, topic, kind)
        self.bed.reg("add", r"HKCR\.pdf", "/ve", "/d", progid, "/f")
        return self

    def start(self, until="ready", timeout=60):
        """Starts it directly, not through pdfjump, and waits for `until`.
        A start that Wine's loader could not make (nothing logged, and
        Wine's words on the output) is made once more, and that is said."""
        deadline = time.monotonic() + timeout
        for attempt in (1, 2):
            self.process = subprocess.Popen(
                ["wine", str(self.exe)], env=self.bed.env,
                cwd=self.exe.parent, stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            while (not self.of(until) and self.process.poll() is None
                   and time.monotonic() < deadline):
                time.sleep(0.1)
            if (attempt == 2 or self.events()
                    or self.process.poll() is None):
                break
            output = self.process.stdout.read()
            if not output.startswith(WINE_COULD_NOT_START):
                break
            print(f"wine did not start {self.rel}, started again: {output!r}",
                  file=sys.stderr)
        if not self.of(until):
            state = self.process.poll()
            raise AssertionError(
                f"still not {self.rel} {until} after {timeout} s; it logged "
                f"{[e['event'] for e in self.events()]}, "
                + ("still running" if state is None else f"exit code {state}"))
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=20)

    def finish(self):
        """Has every start of it exit now, however it was started, and waits
        until they have."""
        self.stop_file.touch()
        try:
            self.wait_until_ended()
        finally:
            self.stop_file.unlink(missing_ok=True)

    def documents(self):
        """What it did with its documents, in order: (event, full path in
        lower case) for adopted, released, refused and missing, (event, full
        path, "dde" or "hand") for held."""
        kinds = ("held", "adopted", "released", "refused", "missing")
        return [(e["event"], e["path"].decode("latin-1"))
                + ((e["by"],) if "by" in e else ())
                for e in self.events() if e["event"] in kinds]

    def events(self):
        records = []
        for line in whole_lines(self.log):
            word, pid, tick, *rest = line.split(" ")
            record = {"event": word, "pid": pid, "tick": int(tick)}
            for name, value in zip(self.FIELDS.get(word, ()), rest):
                if name in self.HEX:
                    record[name] = b"" if value == "-" else bytes.fromhex(value)
                elif name == "accepted":
                    record[name] = value == "yes"
                elif name == "by":
                    record[name] = value
                else:
                    record[name] = int(value)
            records.append(record)
        return records

    def of(self, kind):
        return [e for e in self.events() if e["event"] == kind]

    def asked(self):
        """(service, topic) of every initiate broadcast that it saw."""
        return [(e["service"], e["topic"]) for e in self.of("initiate")]

    def conversations(self):
        """Its conversations in order, each checked to have been the only
        one open: service, topic, connect and disconnect events, executes."""
        conversations = []
        current = None
        for event in self.events():
            kind = event["event"]
            if kind == "connect" and event["accepted"]:
                if current is not None:
                    raise AssertionError("a connect inside a conversation")
                current = {"service": event["service"],
                           "topic": event["topic"], "connect": event,
                           "conv": None, "executes": []}
            elif kind == "confirm":
                if current is None or current["conv"] is not None:
                    raise AssertionError("a confirm outside a connect")
                current["conv"] = event["conv"]
            elif kind in ("execute", "disconnect"):
                if current is None or event["conv"] != current["conv"]:
                    raise AssertionError(f"{kind} of no open conversation")
                if kind == "execute":
                    current["executes"].append(event)
                else:
                    current["disconnect"] = event
                    conversations.append(current)
                    current = None
        if current is not None:
            raise AssertionError("a conversation was left open")
        return conversations

    def received(self):
        """The data of each execute, grouped by conversation."""
        return [[e["data"] for e in c["executes"]]
                for c in self.conversations()]

    def wait_until_ended(self, timeout=30):
        """Waits until every start has logged its exit."""
        wait_until(lambda: {e["pid"] for e in self.of("start")} <=
                   {e["pid"] for e in self.of("exit")}, timeout,
                   f"{self.rel} ended")
        if self.process:
            self.process.wait(timeout=10)

    def check_ready_in_time(self):
        """A server that came up after pdfjump's 3000 ms wait would lose
        commands through no fault of pdfjump's; say so plainly."""
        starts = {e["pid"]: e["tick"] for e in self.of("start")}
        for ready in self.of("ready"):
            late = ready["tick"] - starts[ready["pid"]]
            if late > 2500:
                raise AssertionError(f"the stand-in took {late} ms to register")


def register_progid(bed, progid, command, application=None, topic=None,
                    kind="REG_SZ"):
    """A ProgID as Acrobat and Reader register theirs: the open verb's
    command, and its ddeexec key with the DDE command and, where given, the
    application (service, a value of type `kind`) and topic subkeys.
    Anything left from an earlier case goes first."""
    key = "HKCR\\" + progid
    subprocess.run(["wine", "reg", "delete", key, "/f"], env=bed.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    bed.reg("add", key, "/ve", "/d", "PDF document", "/f")
    bed.reg("add", key + r"\shell\Open\command", "/ve", "/d", command, "/f")
    ddeexec = key + r"\shell\Open\ddeexec"
    bed.reg("add", ddeexec, "/ve", "/d", '[DocOpen("%1")]', "/f")
    if application is not None:
        bed.reg("add", ddeexec + r"\application", "/ve", "/t", kind, "/d",
                application, "/f")
    if topic is not None:
        bed.reg("add", ddeexec + r"\topic", "/ve", "/d", topic, "/f")
