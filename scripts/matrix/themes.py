# The theme check: a 16-colour palette loaded as a theme into kitty, alacritty, foot,
# xterm (X resources) and Konsole, and the ANSI colours sampled in a screenshot. The
# theme files are written here in each terminal's format, or made by
# `tinctor-palette convert` when that program is given or found beside tinctor.
import glob
import os
import shutil
import subprocess

import hosts
from sample import calibrate, close, hexc, load
from screen_io import entry_cell
from stages import run_stages, work_dir

ANSI_OF_REGISTER = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
# A test palette, registers 0-15 as 6-bit (red, green, blue): every colour differs
# from every terminal's default, and no byte is 10 (the text-mode line break).
THEME = [(3, 5, 7), (9, 2, 40), (6, 44, 12), (8, 38, 47), (45, 4, 9), (41, 7, 39),
         (43, 25, 3), (37, 36, 35), (20, 22, 24), (23, 25, 60), (19, 61, 26), (27, 59, 62),
         (62, 24, 18), (58, 28, 61), (61, 60, 29), (57, 58, 56)]
# The terminals, and the file each one's theme is written to.
FORMATS = {"kitty": "kitty.conf", "alacritty": "alacritty.yml", "foot": "foot.ini",
           "xterm": "tinctor.Xresources", "konsole": "tinctor.colorscheme"}
# The format tinctor-palette convert writes for each terminal: alacritty 0.11 reads
# YAML, xterm X resources; the others are named as the terminal.
TOOL_FORMATS = {"alacritty": "alacritty-yaml", "xterm": "xresources"}
# How tinctor-palette is asked for one conversion (one place to change it).
CONVERT = ["{tool}", "convert", "--to", "{format}", "{source}", "{target}"]


def eight(c):
    return tuple((v << 2) | (v >> 4) for v in c)


def ansi_colours(palette):
    """The 8-bit colour of each ANSI slot 0-15 for a palette of registers 0-15."""
    out = [None] * 16
    for r, c in enumerate(palette):
        out[ANSI_OF_REGISTER[r]] = eight(c)
    return out


def write_palette_file(path, palette):
    """The editor's palette file: red, green, blue, 0 per register, 0x0A stored as CR LF."""
    data = bytearray()
    for c in palette:
        for b in (*c, 0):
            data += b"\r\n" if b == 10 else bytes([b])
    with open(path, "wb") as f:
        f.write(data)


NAMES = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"]


def write_theme(fmt, path, palette):
    """The theme in one terminal's own format, made here (no tinctor-palette)."""
    a = ["%02x%02x%02x" % c for c in ansi_colours(palette)]
    if fmt == "kitty":
        text = "".join(f"color{i} #{a[i]}\n" for i in range(16))
    elif fmt == "alacritty":
        text = "colors:\n" + "".join(
            f"  {part}:\n" + "".join(f"    {NAMES[i]}: '#{a[i + off]}'\n" for i in range(8))
            for part, off in (("normal", 0), ("bright", 8)))
    elif fmt == "foot":
        text = "[colors]\n" + "".join(f"regular{i}={a[i]}\n" for i in range(8)) + "".join(
            f"bright{i}={a[i + 8]}\n" for i in range(8))
    elif fmt == "xterm":
        text = "".join(f"XTerm*color{i}: #{a[i]}\n" for i in range(16))
    elif fmt == "konsole":
        rgb = [",".join(str(int(a[i][j:j + 2], 16)) for j in (0, 2, 4)) for i in range(16)]
        text = "[General]\nDescription=tinctor\nOpacity=1\n\n[Background]\nColor=0,0,0\n\n" \
               "[Foreground]\nColor=200,200,200\n\n" + "".join(
                   f"[Color{i}]\nColor={rgb[i]}\n\n[Color{i}Intense]\nColor={rgb[i + 8]}\n\n"
                   for i in range(8))
    with open(path, "w") as f:
        f.write(text)


def convert(tool, fmt, source, target):
    fmt = TOOL_FORMATS.get(fmt, fmt)
    argv = [p.format(tool=tool, format=fmt, source=source, target=target) for p in CONVERT]
    r = subprocess.run(argv, capture_output=True, text=True, timeout=30)
    return r.returncode, (r.stderr or r.stdout).strip()


def launch_options(fmt, path, home):
    """The options (or set-up) that make a terminal start with the theme file."""
    if fmt == "kitty":
        return ["--config", path]
    if fmt == "alacritty":
        return ["--config-file", path]
    if fmt == "foot":
        return ["-c", path]
    if fmt == "konsole":
        d = os.path.join(home, ".local", "share", "konsole")
        os.makedirs(d, exist_ok=True)
        shutil.copy(path, os.path.join(d, "tinctor.colorscheme"))
        return ["-p", "ColorScheme=tinctor"]
    return []


def check(tool, shots_dir, first_display=20):
    """Returns one line per terminal: the ANSI colours it shows with the theme loaded;
    its displays from first_display above the run's base."""
    lines = []
    made_by = (f"made by `{os.path.basename(tool)} convert`" if tool
               else "written by the check itself")
    for i, (fmt, name) in enumerate(FORMATS.items()):
        work = work_dir("tinctor-theme-")
        home = os.path.join(work, "home")
        os.makedirs(home)
        src = os.path.join(work, "theme.pal")
        write_palette_file(src, THEME)
        target = os.path.join(work, name)
        if tool:
            code, msg = convert(tool, fmt, src, target)
            if code != 0:
                lines.append(f"| {fmt} | FAIL: convert exited {code}: {msg[:80]} |")
                shutil.rmtree(work, ignore_errors=True)
                continue
        else:
            write_theme(fmt, target, THEME)
        for f in (work, home):
            os.chmod(f, 0o777)
        os.chmod(target, 0o644)
        host = hosts.host_for(fmt, work, first_display + i)
        try:
            if fmt == "xterm":
                subprocess.run(["xrdb", "-load", target], env=host.env, check=True)
            opts = launch_options(fmt, target, home)
            host.env["HOME"] = home if fmt == "konsole" else host.env.get("HOME", "/root")
            code = ("import sys; sys.path.insert(0, %r)\nfrom screen_io import *\n"
                    "out('\\x1b[H\\x1b[2J' + calibration() + entry_blocks())\n"
                    "hand_shake(%r, 'theme')\nhand_shake(%r, 'done')\n") % (work, work, work)
            with open(os.path.join(work, "show.py"), "w") as f:
                f.write(code)
            saved = hosts.TERMINALS[fmt]["argv"]
            hosts.TERMINALS[fmt]["argv"] = lambda a, g, s=saved, o=opts: _with(s(a, g), fmt, o)
            try:
                seen = run_stages(host, fmt, ["/usr/bin/python3", os.path.join(work, "show.py")],
                                  work, shots_dir, timeout=40, label=f"{fmt}-theme")
            finally:
                hosts.TERMINALS[fmt]["argv"] = saved
            img = load(seen["theme"])
            grid, _ = calibrate(img)
            want = ansi_colours(THEME)
            got = [grid.at(img, *entry_cell(s)) for s in range(16)]
            bad = [s for s in range(16) if not close(got[s], want[s], 4)]
            wrong = ", ".join(f"ANSI {s} {hexc(got[s])} not {hexc(want[s])}" for s in bad[:3])
            lines.append(f"| {fmt} | " + ("ok" if not bad else f"FAIL {16 - len(bad)}/16: {wrong}")
                         + " |")
        except Exception as e:
            lines.append(f"| {fmt} | FAIL: {type(e).__name__}: {e} |")
        finally:
            host.close()
            shutil.rmtree(work, ignore_errors=True)
    out = [f"Theme files {made_by}.", "", "| terminal | ANSI 0-15 of the loaded theme |",
           "|---|---|"] + lines
    if tool:
        out += ["", konsole_schemes(tool)]
    return "\n".join(out)


def _with(cmd, fmt, opts):
    binary = hosts.BINARY.get(fmt, fmt)
    at = cmd.index(binary) + 1
    return cmd[:at] + opts + cmd[at:]


def konsole_schemes(tool):
    """Every colour scheme Konsole ships, converted to every format; failures listed."""
    schemes = sorted(glob.glob("/usr/share/konsole/*.colorscheme"))
    failures = []
    work = work_dir("tinctor-schemes-")
    try:
        for s in schemes:
            for fmt, name in FORMATS.items():
                target = os.path.join(work, f"{os.path.basename(s)}.{name}")
                code, msg = convert(tool, fmt, s, target)
                made = os.path.exists(target) and os.path.getsize(target) > 0
                if code != 0 or not made:
                    failures.append(f"- {os.path.basename(s)} to {fmt}: exit {code} {msg[:100]}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    head = f"Konsole's {len(schemes)} colour schemes converted to {len(FORMATS)} formats: "
    return head + ("all converted." if not failures else f"{len(failures)} failed:\n"
                   + "\n".join(failures))
