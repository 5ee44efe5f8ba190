# What runs inside a terminal under test: colour blocks at fixed cells, a calibration
# row, replies to queries, and the hand-shake with the driver that shoots the window.
import os
import select
import sys
import termios
import time
import tty

MARK = (0x12, 0x9A, 0x56)  # a colour no terminal has by default
# one mark per stage, so what an earlier stage left (a reset that did not work) never
# counts as applied later
MARKS = {"all-240": MARK, "pairs": (0x9A, 0x56, 0x12), "lengths": (0x56, 0x12, 0x9A),
         "forms-sgr": (0x34, 0xBC, 0x78), "passthrough": (0xBC, 0x78, 0x34),
         "ansi-after-exit": (0x78, 0x34, 0xBC)}


def color_spec(c):
    return "rgb:%02x/%02x/%02x" % c
CAL_ROW = 0
# Pair counts: each run of entries set by one OSC 4 of that many pairs.
PAIR_TESTS = [(2, 16), (7, 18), (8, 25), (16, 33), (64, 49), (128, 113)]
# Lengths: one OSC 4 of about n bytes whose first (entry 16 + i) or last (entry 40 + i)
# pair sets the mark; the filler pairs set entry 255.
LENGTHS = [500, 1000, 2000, 4000, 4090, 4096, 4100, 4200, 8000, 16000, 32000, 65000, 130000]


def out(s):
    os.write(1, s.encode() if isinstance(s, str) else s)


def at(row, col):
    return f"\x1b[{row + 1};{col + 1}H"


def calibration():
    """Row 0 in reverse video across all 80 columns: the driver finds the cells by it.
    The cursor is hidden, since on the row it would cut the run short."""
    return "\x1b[?25l" + at(CAL_ROW, 0) + "\x1b[0;7m" + " " * 80 + "\x1b[0m"


# The characters of the editor's text, shown by the terminal itself in the default
# colours, one every other cell on REF_ROW: the driver reads tinctor's text by them.
REF_CHARS = "TINCORSEP=0123456789abcdefGB:<>"
REF_ROW = 7


def reference_row():
    return "\x1b[0m" + "".join(at(REF_ROW, 2 * i) + ch for i, ch in enumerate(REF_CHARS))


# What the user had on the normal screen before the program: the calibration row and
# a row of entry MARKER_ENTRY below it (an entry the program leaves alone), the
# program started on the row after.
MARKER_ROW = 1
MARKER_ENTRY = 202


def normal_screen():
    return (calibration() + at(MARKER_ROW, 0) + f"\x1b[48;5;{MARKER_ENTRY}m" + " " * 80
            + "\x1b[0m" + at(MARKER_ROW + 1, 0) + "\x1b[?25h")


def entry_blocks(first_row=1):
    """Entries 16-255 as one cell each, 80 to a row; then ANSI 0-15 as 5 cells each."""
    s = ""
    for e in range(16, 256):
        i = e - 16
        s += at(first_row + i // 80, i % 80) + f"\x1b[48;5;{e}m "
    s += "\x1b[0m"
    for a in range(16):
        s += at(first_row + 3, a * 5) + f"\x1b[48;5;{a}m     "
    return s + "\x1b[0m"


def entry_cell(e, first_row=1):
    """(row, col) of entry e as entry_blocks draws it: entries 16-255 and ANSI 0-15."""
    if e >= 16:
        return first_row + (e - 16) // 80, (e - 16) % 80
    return first_row + 3, e * 5 + 2


def hand_shake(work, stage, timeout=30):
    """Tells the driver the screen is ready for a shot and waits until it has one."""
    with open(os.path.join(work, "stage.tmp"), "w") as f:
        f.write(stage)
    os.replace(os.path.join(work, "stage.tmp"), os.path.join(work, "stage"))
    deadline = time.time() + timeout
    ack = os.path.join(work, "ack")
    while time.time() < deadline:
        try:
            if open(ack).read() == stage:
                return
        except OSError:
            pass
        time.sleep(0.05)


def ask(query, wait=1.5, settle=0.3):
    """Sends a query in raw mode and returns what came back within wait seconds."""
    fd = 0
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        termios.tcflush(fd, termios.TCIFLUSH)
        out(query)
        got = b""
        deadline = time.time() + wait
        while time.time() < deadline:
            left = deadline - time.time()
            r, _, _ = select.select([fd], [], [], max(0.0, min(left, settle if got else left)))
            if not r:
                if got:
                    break
                continue
            got += os.read(fd, 65536)
        return got
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)


def ask_timed(query, until=None, wait=2.0, linger=0.3):
    """Sends a query in raw mode and returns the reply as it came: a list of
    (milliseconds after the query was written, bytes), read for wait seconds, or
    until the bytes so far match the regex until and then linger seconds more, so that
    anything arriving after the awaited reply is seen too."""
    import re
    fd = 0
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        termios.tcflush(fd, termios.TCIFLUSH)
        start = time.monotonic()
        out(query)
        chunks, got = [], b""
        deadline = start + wait
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            r, _, _ = select.select([fd], [], [], left)
            if not r:
                break
            data = os.read(fd, 65536)
            chunks.append((round((time.monotonic() - start) * 1000, 1), data))
            got += data
            if until is not None and re.search(until, got):
                deadline = min(deadline, time.monotonic() + linger)
                until = None
        return chunks
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)


if __name__ == "__main__":
    # screen_io.py blocks: the calibration row and the colour blocks, for a shell
    # screen_io.py ask 'TEXT': sends TEXT (\e and \a escapes), prints the reply on stderr
    if sys.argv[1:] == ["blocks"]:
        out("\x1b[H\x1b[2J" + calibration() + entry_blocks() + at(6, 0) + "\x1b[?25h")
    elif sys.argv[1:2] == ["ask"]:
        text = sys.argv[2].replace("\\e", "\x1b").replace("\\a", "\x07")
        print(repr(ask(text.replace("\\\\", "\\"))), file=sys.stderr)
