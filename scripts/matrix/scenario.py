#!/usr/bin/python3
# Runs inside a terminal under test: colour blocks before, a marked normal screen and
# tinctor on it behind the pty proxy (keys from the driver's FIFO), colour blocks
# after; the driver shoots each.
# scenario.py WORK [PROXY OPTIONS] -- TINCTOR [ARGS...]
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_io import (at, calibration, entry_blocks, hand_shake,  # noqa: E402
                       normal_screen, out, reference_row)

work = sys.argv[1]
rest = sys.argv[2:]
cut = rest.index("--")
proxy_opts, program = rest[:cut], rest[cut + 1:]

out("\x1b[0m\x1b[H\x1b[2J" + calibration() + entry_blocks() + reference_row() + at(6, 0))
hand_shake(work, "before")
out("\x1b[0m\x1b[H\x1b[2J" + normal_screen())
subprocess.run([sys.executable, os.path.join(work, "pty_proxy.py"), "--keys",
                os.path.join(work, "keys"), "--log", os.path.join(work, "program.log"),
                "--status", os.path.join(work, "status")] + proxy_opts + ["--"] + program)
hand_shake(work, "exited")  # the window as the program left it
out("\x1b[0m\x1b[H\x1b[2J" + calibration() + entry_blocks() + at(6, 0))
hand_shake(work, "after")
hand_shake(work, "done")
