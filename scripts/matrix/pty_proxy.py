#!/usr/bin/python3
# Runs a program on a pty of its own between it and the real terminal: every byte
# passes through unchanged, keys can be added from a FIFO or typed ahead of the
# program's start, the output (and the input) is logged, and --fault long-osc joins
# consecutive OSC 4 colour sets into one long OSC 4.
import argparse
import fcntl
import os
import pty
import re
import select
import signal
import sys
import termios
import tty

OSC4_SET = re.compile(rb"\x1b\]4;([^\x07\x1b]*)(\x07|\x1b\\)")
# The length a joined run is brought to: past the 4.2 KB a VTE terminal drops, as long
# as a restore of entries 16-255 in VTE's own reply form (5,440 bytes).
LONG_OSC = 5440


def one_osc4(run, least):
    """One OSC 4 of a run's pairs; a run of two or more sets is lengthened to least
    bytes by repeating its pairs, which leaves the same colours where it is taken."""
    body = b";".join(run)
    if len(run) > 1:
        while len(body) + 5 < least:
            body += b";" + b";".join(run)
    return b"\x1b]4;" + body + b"\x07"


def join_osc4(data, least=0):
    """Joins runs of back-to-back OSC 4 sets (never queries) into one sequence of at
    least least bytes."""
    out, pos = [], 0
    run = []
    for m in OSC4_SET.finditer(data):
        if m.start() != pos or b"?" in m.group(1):
            if run:
                out.append(one_osc4(run, least))
                run = []
            out.append(data[pos:m.start()])
            if b"?" in m.group(1):
                out.append(m.group(0))
                pos = m.end()
                continue
        run.append(m.group(1))
        pos = m.end()
    if run:
        out.append(one_osc4(run, least))
    out.append(data[pos:])
    return b"".join(out)


def copy_size(src, dst):
    try:
        size = fcntl.ioctl(src, termios.TIOCGWINSZ, b"\0" * 8)
        fcntl.ioctl(dst, termios.TIOCSWINSZ, size)
    except OSError:
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--keys", help="FIFO whose bytes are typed into the program")
    ap.add_argument("--log", help="file that gets every byte the program wrote")
    ap.add_argument("--input-log", help="file that gets every byte sent to the program")
    ap.add_argument("--status", help="file that gets the program's exit status")
    ap.add_argument("--fault", choices=["long-osc"])
    ap.add_argument("--type-ahead", help="keys typed before the program has even started")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    cmd = a.command[1:] if a.command[:1] == ["--"] else a.command

    pid, master = pty.fork()
    if pid == 0:
        os.execvp(cmd[0], cmd)
    if a.type_ahead:
        os.write(master, a.type_ahead.encode())
    copy_size(0, master)
    signal.signal(signal.SIGWINCH, lambda *_: (copy_size(0, master),
                                               os.kill(pid, signal.SIGWINCH)))
    saved = termios.tcgetattr(0) if os.isatty(0) else None
    if saved:
        tty.setraw(0)
    keys = os.open(a.keys, os.O_RDWR | os.O_NONBLOCK) if a.keys else None
    log = open(a.log, "ab") if a.log else None
    input_log = open(a.input_log, "ab") if a.input_log else None
    pending = b""  # program output held back while an OSC 4 run may go on
    try:
        while True:
            fds = [master, 0] + ([keys] if keys is not None else [])
            timeout = 0.05 if pending else None
            try:
                ready, _, _ = select.select(fds, [], [], timeout)
            except InterruptedError:
                continue
            if not ready and pending:
                os.write(1, join_osc4(pending, LONG_OSC))
                pending = b""
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                if log:
                    log.write(data)
                    log.flush()
                if a.fault == "long-osc":
                    pending += data
                    # hold the tail only while it ends in an OSC 4 set
                    if not re.search(rb"\x1b\]4;[^?]*?(\x07|\x1b\\)$", pending):
                        os.write(1, join_osc4(pending, LONG_OSC))
                        pending = b""
                else:
                    os.write(1, data)
            for fd in (0, keys):
                if fd is not None and fd in ready:
                    data = os.read(fd, 4096)
                    if data:
                        if input_log:
                            input_log.write(data)
                            input_log.flush()
                        os.write(master, data)
        if pending:
            os.write(1, join_osc4(pending, LONG_OSC))
    finally:
        if saved:
            termios.tcsetattr(0, termios.TCSADRAIN, saved)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    code = 128 - code if code < 0 else code
    if a.status:
        with open(a.status, "w") as f:
            f.write(f"{code}\n")
    sys.exit(code)


if __name__ == "__main__":
    main()
