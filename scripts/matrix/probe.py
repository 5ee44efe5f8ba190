#!/usr/bin/python3
# Runs inside a terminal under test: sends the colour, SGR and screen sequences one
# stage at a time and records the replies; the driver shoots the window at each stage.
# probe.py WORK [identity]: with identity, only the identity queries (XTVERSION, DA2, DA1).
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_io import (LENGTHS, MARKS, PAIR_TESTS, ask, ask_timed, at,  # noqa: E402
                       calibration, entry_blocks, hand_shake, out, color_spec)

work = sys.argv[1]
BEL = "\x07"
ST = "\x1b\\"
result = {"TERM": os.environ.get("TERM", ""), "replies": {}}


def stage(name, body):
    out("\x1b[0m\x1b[H\x1b[2J" + calibration() + entry_blocks() + body + at(24, 0))
    hand_shake(work, name)


# the identity queries: XTVERSION (CSI > 0 q, answered by DCS > | TEXT ST), the same with
# the parameter left out, DA2 (CSI > c) and DA1 (CSI c), all in their 7-bit forms
XTVERSION, XTVERSION_BARE, DA2, DA1 = "\x1b[>0q", "\x1b[>q", "\x1b[>c", "\x1b[c"
DA1_REPLY = rb"(\x1b\[|\x9b)\?[0-9;]*c"
# DECRQM of cursor keys, origin, autowrap, cursor shown, insert and bracketed paste:
# asked before and after XTVERSION alone, to see whether it changed a mode
MODES = "".join(f"\x1b[{m}$p" for m in ("?1", "?6", "?7", "?25", "4", "?2004"))
# the row of the visible check: marker text with XTVERSION alone between its halves
VISIBLE_ROW, VISIBLE_LEFT, VISIBLE_RIGHT = 5, "before[", "]after"


def timed(query):
    """The reply to query (which ends with DA1) as it came: [ms, text] chunks."""
    return [[ms, data.decode("latin-1")]
            for ms, data in ask_timed(query, until=DA1_REPLY, wait=2.0, linger=0.3)]


def identity():
    """Each reply as it came, in order, and what XTVERSION alone does to the screen."""
    got = {"xtversion-da2-da1": timed(XTVERSION + DA2 + DA1),
           "xtversion-da1": timed(XTVERSION + DA1),
           "xtversion-bare-da1": timed(XTVERSION_BARE + DA1),
           "da2-da1": timed(DA2 + DA1)}
    out("\x1b[0m\x1b[H\x1b[2J" + calibration() + at(VISIBLE_ROW, 0) + VISIBLE_LEFT)
    got["modes-before"] = timed(MODES + DA1)
    # XTVERSION alone: no DA1 behind it ends the wait, so the full 2 s
    got["xtversion-alone"] = [[ms, data.decode("latin-1")] for ms, data in
                              ask_timed(XTVERSION + VISIBLE_RIGHT, wait=2.0)]
    got["modes-after"] = timed(MODES + DA1)
    # where the cursor stands after the right half: 1-based column len(both halves) + 1
    got["cursor-after"] = ask("\x1b[6n").decode("latin-1")
    out(at(VISIBLE_ROW + 1, 0) + "next row")
    hand_shake(work, "xtversion-visible")
    result["identity"] = got


if sys.argv[2:] == ["identity"]:
    identity()
    with open(os.path.join(work, "probe.json"), "w") as f:
        json.dump(result, f, indent=1)
    hand_shake(work, "done")
    sys.exit(0)


def osc4(pairs):
    return "\x1b]4;" + ";".join(f"{e};{c}" for e, c in pairs) + BEL


def padded(target, first, n):
    hexmark = color_spec(MARKS["lengths"])
    fill = "255;rgb:40/40/40"
    pairs = [f"{target};{hexmark}"] if first else []
    body = lambda p: "\x1b]4;" + ";".join(p) + BEL
    while len(body(pairs + [fill] + ([f"{target};{hexmark}"] if not first else []))) <= n:
        pairs.append(fill)
    if not first:
        pairs.append(f"{target};{hexmark}")
    return body(pairs)


stage("baseline", "")
out(osc4((e, color_spec(MARKS["all-240"])) for e in range(16, 256)))
stage("all-240", "")
out("\x1b]104" + BEL)
stage("reset-all", "")
out("".join(osc4((e, color_spec(MARKS["pairs"])) for e in range(base, base + n))
            for n, base in PAIR_TESTS))
stage("pairs", "")
out("\x1b]104" + BEL)
seqs = {}
for i, n in enumerate(LENGTHS):
    for first in (True, False):
        s = padded((16 if first else 40) + i, first, n)
        seqs[f"{n}-{'first' if first else 'last'}"] = len(s)
        out(s)
result["length_bytes"] = seqs
stage("lengths", "")
out("\x1b]104" + BEL)
MARK = MARKS["forms-sgr"]
hexmark, hashmark = color_spec(MARK), "#%02x%02x%02x" % MARK
# forms: 100 rgb:hh/hh/hh, 101 #rrggbb, 102 rgb:hhhh/hhhh/hhhh, 103 set then reset by
# OSC 104;103, 104 ended by ST, 105 and 106 in one OSC 104 with two entries
out(osc4([(100, hexmark)]) + osc4([(101, hashmark)])
    + osc4([(102, "rgb:%02x%02x/%02x%02x/%02x%02x" % (MARK[0], MARK[0], MARK[1], MARK[1],
                                                      MARK[2], MARK[2]))])
    + osc4([(103, hexmark)]) + "\x1b]104;103" + BEL
    + "\x1b]4;104;" + hexmark + ST + osc4([(105, hexmark), (106, hexmark)])
    + "\x1b]104;105;106" + BEL)
# SGR on row 8: 24-bit background, 24-bit foreground on a full block, 256-colour 196
# and 21; 16-colour 41
sgr = (at(8, 0) + "\x1b[48;2;%d;%d;%dm      \x1b[0m" % MARK
       + at(8, 10) + "\x1b[38;2;%d;%d;%dm\u2588\u2588\u2588\u2588\u2588\u2588\x1b[0m" % MARK
       + at(8, 20) + "\x1b[48;5;196m      " + at(8, 30) + "\x1b[48;5;21m      \x1b[0m"
       + at(8, 40) + "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm\u2580\u2580\u2580\u2580\u2580\u2580"
       % (255, 0, 0, 0, 0, 255) + "\x1b[0m")
# half blocks on rows 10-13: upper red, lower blue
half = "".join(at(r, 0) + "\x1b[38;5;196;48;5;21m" + "\u2580" * 40 + "\x1b[0m"
               for r in range(10, 14))
# erase in line with a 24-bit background on row 15, and with 256-colour 34 on row 16
el = (at(15, 0) + "\x1b[48;2;200;30;40m\x1b[K\x1b[0m" + at(16, 0) + "\x1b[48;5;34m\x1b[K\x1b[0m")
stage("forms-sgr", sgr + half + el)
out("\x1b]104" + BEL)
# background colour erase of the whole window
out("\x1b[0m\x1b[H" + "\x1b[48;2;200;30;40m\x1b[2J\x1b[0m" + calibration())
hand_shake(work, "bce-24")
out("\x1b[0m\x1b[H" + "\x1b[48;5;34m\x1b[2J\x1b[0m" + calibration())
hand_shake(work, "bce-256")
out("\x1b[0m\x1b[H\x1b[48;2;0;0;0m\x1b[2J\x1b[0m" + calibration())
hand_shake(work, "bce-black")

# replies
for name, q in [("osc4-1", "\x1b]4;1;?" + BEL), ("osc4-17", "\x1b]4;17;?" + BEL),
                ("osc4-1-st", "\x1b]4;1;?" + ST), ("osc4-two", "\x1b]4;1;?;2;?" + BEL),
                ("da1", "\x1b[c"),
                ("passthrough-osc4-1", "\x1bP\x1b]4;1;?" + BEL + ST)]:
    result["replies"][name] = ask(q).decode("latin-1")

# passthrough set (screen): entry 60 to the mark through ESC P ... ESC \
out("\x1bP" + osc4([(60, color_spec(MARKS["passthrough"]))]) + ST)
stage("passthrough", "")
out("\x1bP\x1b]104" + BEL + ST + "\x1b]104" + BEL)

# ANSI 1 set by a program that then ends: does it stay for the next one?
subprocess.run([sys.executable, "-c",
                "import os; os.write(1, b'\\x1b]4;1;%s\\x07')" % color_spec(MARKS["ansi-after-exit"])])
stage("ansi-after-exit", "")
out("\x1b]104" + BEL)

# the alternate screen: a red row 20 before ?1049h, a green row 21 inside it
out("\x1b[0m\x1b[H\x1b[2J" + calibration() + at(20, 0) + "\x1b[41m" + " " * 20 + "\x1b[0m")
out("\x1b[?1049h\x1b[H\x1b[2J" + at(21, 0) + "\x1b[42m" + " " * 20 + "\x1b[0m")
out("\x1b[?1049l")
hand_shake(work, "altscreen")
identity()

with open(os.path.join(work, "probe.json"), "w") as f:
    json.dump(result, f, indent=1)
hand_shake(work, "done")
