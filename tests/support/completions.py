"""What the real shells offer when Tab is pressed: bash (with Debian's
bash-completion) and zsh are run interactively on a pseudo-terminal and the
line is typed into them; fish answers its own query, `complete -C`.

Each query gives the set of words that the completion would leave on the
line (a folder without its trailing slash) and, for bash and zsh, the line
as it stands after the Tab."""

import os
import pty
import select
import shlex
import subprocess
import tempfile
import time
from pathlib import Path

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def _environment(home, data_dirs, bin_dir):
    path = os.environ.get("PATH", "/usr/bin:/bin")
    env = {"HOME": str(home), "TERM": "dumb", "LANG": "C.UTF-8",
           "PATH": f"{bin_dir}:{path}" if bin_dir else path}
    env["XDG_DATA_HOME"] = str(Path(home) / "data")
    env["XDG_CONFIG_HOME"] = str(Path(home) / "config")
    if data_dirs:
        env["XDG_DATA_DIRS"] = ":".join(str(d) for d in data_dirs)
    return env


def _type_into(shell, setup, lines, cwd, env, records, timeout=30):
    """Starts `shell` on a pseudo-terminal in `cwd`, types the `setup`
    lines, then each of `lines` followed by a Tab and Ctrl-X, which the
    setup binds to append the line to `records` and empty it; waits until
    every line is recorded."""
    master, slave = pty.openpty()
    process = subprocess.Popen(shell, stdin=slave, stdout=slave, stderr=slave,
                               cwd=cwd, env=env, start_new_session=True)
    os.close(slave)
    seen = b""

    def recorded():
        return records.read_bytes().count(b"\0") if records.exists() else 0

    try:
        for command in setup:
            os.write(master, command.encode() + b"\n")
        for line in lines:
            os.write(master, line.encode() + b"\t\x18")
        deadline = time.monotonic() + timeout
        while recorded() < len(lines) and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    seen += os.read(master, 65536)
                except OSError:
                    break
        if recorded() < len(lines):
            raise RuntimeError(f"{shell[0]} recorded {recorded()} of "
                               f"{len(lines)} lines: "
                               f"{seen.decode(errors='replace')[-2000:]}")
    finally:
        process.kill()
        process.wait()
        os.close(master)


def _split(path, count):
    """`count` records of `path`, each ended by a NUL."""
    data = path.read_text() if path.exists() else ""
    return data.split("\0")[:count]


def bash(lines, cwd, data_dirs=(), bin_dir=None):
    """bash with bash-completion, which loads pdfjump's completion as it
    loads any: by the command's name, from `data_dirs` (XDG_DATA_DIRS); the
    shells look for pdfjump on PATH with `bin_dir` first. Gives the
    registration that `complete -p pdfjump` prints once it is loaded, and
    for each line (words, line after Tab)."""
    with tempfile.TemporaryDirectory(prefix="pdfjump-bash-") as scratch:
        out = Path(scratch)
        env = _environment(out, data_dirs, bin_dir)
        setup = [
            f"source {BASH_COMPLETION}",
            "_completion_loader pdfjump",
            f"complete -p pdfjump >{out}/registration",
            # The loaded function, wrapped so that its answers are kept.
            "__f=$(complete -p pdfjump); __f=${__f#*-F }; __f=${__f%% *}",
            "__keep() { \"$__f\" \"$@\"; "
            f"printf '%s\\n' \"${{COMPREPLY[@]}}\" >>{out}/replies; }}",
            "complete -F __keep pdfjump",
            "__line() { printf '%s\\0' \"$READLINE_LINE\" >>" f"{out}/lines; "
            f"printf '\\0' >>{out}/replies; READLINE_LINE=; }}",
            "bind -x '\"\\C-x\": __line'",
        ]
        _type_into(["bash", "--norc", "--noprofile", "-i"], setup, lines, cwd,
                   env, out / "lines")
        registration = (out / "registration").read_text().strip()
        answers = []
        for line, replies, after in zip(lines, _split(out / "replies",
                                                     len(lines)),
                                        _split(out / "lines", len(lines))):
            # Readline replaces the word after the last blank or colon.
            word = line.rsplit(" ", 1)[-1]
            before = word[:word.rfind(":") + 1]
            answers.append(({(before + reply).rstrip("/")
                             for reply in replies.splitlines() if reply},
                            after))
        return registration, answers


def zsh(lines, cwd, fpath=(), bin_dir=None):
    """zsh with compinit, pdfjump's completion found on `fpath` (or on the
    default one) as zsh finds any. Gives for each line (words, line after
    Tab)."""
    with tempfile.TemporaryDirectory(prefix="pdfjump-zsh-") as scratch:
        out = Path(scratch)
        env = _environment(out, (), bin_dir)
        setup = []
        if fpath:
            setup.append("fpath=(" + " ".join(shlex.quote(str(p))
                                              for p in fpath) + " $fpath)")
        setup += [
            f"autoload -Uz compinit && compinit -u -d {out}/zcompdump",
            # Every match offered, kept as it would stand on the line,
            # unquoted.
            "compadd() { local -a __m __p __P; "
            "zparseopts -E -a __x p:=__p P:=__P; "
            "builtin compadd -O __m \"$@\"; local __w; "
            "for __w in $__m; do print -r -- "
            "\"${(Q)IPREFIX}${(Q)__P[2]}${(Q)__p[2]}${(Q)__w}\""
            f" >>{out}/words; done; builtin compadd \"$@\" }}",
            "__line() { print -rn -- \"$BUFFER\"$'\\0' >>" f"{out}/lines; "
            f"print -rn -- $'\\0' >>{out}/words; BUFFER= }}",
            "zle -N __line",
            "bindkey '^X' __line",
            "bindkey '^I' complete-word",
        ]
        _type_into(["zsh", "-f", "-i"], setup, lines, cwd, env,
                   out / "lines")
        return [({w.rstrip("/") for w in words.splitlines() if w}, after)
                for words, after in zip(_split(out / "words", len(lines)),
                                        _split(out / "lines", len(lines)))]


def fish(lines, cwd, data_dirs=(), bin_dir=None):
    """fish's own answer for each of `lines`, its completions found by
    `data_dirs` (XDG_DATA_DIRS, vendor_completions.d) as fish finds any, for
    a pdfjump on PATH (`bin_dir` first): fish loads no completion for a
    command it cannot find. Gives for each line its words, without their
    descriptions."""
    with tempfile.TemporaryDirectory(prefix="pdfjump-fish-") as scratch:
        env = _environment(Path(scratch), data_dirs, bin_dir)
        result = subprocess.run(
            ["fish", "-c", "for line in $argv; "
             "complete --do-complete=$line; printf '\\0'; end", *lines],
            cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            check=True, timeout=60)
        if result.stderr:
            raise RuntimeError(result.stderr.decode(errors="replace"))
        records = result.stdout.decode().split("\0")[:len(lines)]
        return [{entry.split("\t")[0].rstrip("/")
                 for entry in record.splitlines() if entry}
                for record in records]
