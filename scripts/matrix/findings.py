#!/usr/bin/python3
# Measures what each real terminal does with colour sequences (probe.py inside it) and
# writes the facts as JSON and a markdown table: findings.py OUTDIR [TERMINAL...].
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hosts  # noqa: E402
from sample import calibrate, close, hexc, load  # noqa: E402
from screen_io import LENGTHS, MARKS, PAIR_TESTS, entry_cell  # noqa: E402
from stages import run_stages, work_dir  # noqa: E402
from matrix import cell_mask, row_background  # noqa: E402


def xterm_256(e):
    if e < 232:
        i = e - 16
        lv = [0, 95, 135, 175, 215, 255]
        return (lv[i // 36], lv[i // 6 % 6], lv[i % 6])
    g = 8 + 10 * (e - 232)
    return (g, g, g)


def half_block_seams(img, grid, rows, cols, upper, lower):
    """Pixels of a field of U+2580 cells that show neither the upper nor the lower colour
    where they should: (bad pixel rows, bad pixel columns)."""
    x0, y0, _, _ = grid.box(rows[0], cols[0])
    _, _, x1, y1 = grid.box(rows[-1], cols[-1])
    px = img.load()
    bad_rows, bad_cols = set(), set()
    for y in range(y0 + 1, y1 - 1):
        fy = ((y - grid.y0) / grid.ch) % 1.0
        if 0.4 < fy < 0.6:
            continue  # the edge between the halves may fall either way
        want = upper if fy < 0.5 else lower
        misses = [x for x in range(x0 + 1, x1 - 1) if not close(px[x, y], want, 2)]
        if len(misses) > (x1 - x0) * 0.5:
            bad_rows.add(y)
        elif misses:
            bad_cols.update(misses)
    return len(bad_rows), len(bad_cols)


def analyse(name, shots, reply):
    f = {"terminal": name, "version": hosts.version(name), "TERM": reply.get("TERM")}
    base = load(shots["baseline"])
    grid, cal = calibrate(base)
    f["cell"] = f"{grid.cw:.1f}x{grid.ch}px"

    def colours(img):
        return {e: grid.at(img, *entry_cell(e)) for e in range(256)}

    b = colours(base)
    f["ansi_default"] = [hexc(b[a]) for a in range(16)]
    f["sgr256_xterm_table"] = sum(close(b[e], xterm_256(e), 8) for e in range(16, 256))
    MARK = MARKS["all-240"]
    a240 = colours(load(shots["all-240"]))
    marked = [e for e in range(16, 256) if close(a240[e], MARK)]
    f["osc4_240_pairs_applied"] = len(marked)
    f["osc4_240_first"] = marked[:3]
    r = colours(load(shots["reset-all"]))
    # only the entries the set changed tell whether the reset worked
    f["osc104_all_restores"] = f"{sum(close(r[e], b[e]) for e in marked)}/{len(marked)}"
    MARK = MARKS["pairs"]
    p = colours(load(shots["pairs"]))
    f["pairs_applied"] = {n: sum(close(p[e], MARK) for e in range(s, s + n))
                          for n, s in PAIR_TESTS}
    MARK = MARKS["lengths"]
    ln = colours(load(shots["lengths"]))
    f["lengths"] = {n: {"first": close(ln[16 + i], MARK), "last": close(ln[40 + i], MARK),
                        "bytes": reply["length_bytes"][f"{n}-first"]}
                    for i, n in enumerate(LENGTHS)}
    MARK = MARKS["forms-sgr"]
    fs_img = load(shots["forms-sgr"])
    fs = colours(fs_img)
    f["form_rgb_hh"] = close(fs[100], MARK)
    f["form_hash"] = close(fs[101], MARK)
    f["form_rgb_hhhh"] = close(fs[102], MARK)
    f["osc104_one"] = close(fs[103], b[103]) and not close(fs[103], MARK)
    f["osc4_st"] = close(fs[104], MARK)
    f["osc104_two"] = close(fs[105], b[105]) and close(fs[106], b[106])
    f["sgr24_bg"] = hexc(grid.at(fs_img, 8, 2))
    f["sgr24_fg"] = hexc(grid.at(fs_img, 8, 12))
    f["sgr24_ok"] = close(grid.at(fs_img, 8, 2), MARK, 8) and close(grid.at(fs_img, 8, 12),
                                                                     MARK, 8)
    f["sgr256_196"] = hexc(grid.at(fs_img, 8, 22))
    f["sgr256_21"] = hexc(grid.at(fs_img, 8, 32))
    f["half24"] = (hexc(grid.at(fs_img, 8, 42, fy=0.25)), hexc(grid.at(fs_img, 8, 42, fy=0.75)))
    up, low = grid.at(fs_img, 11, 20, fy=0.25), grid.at(fs_img, 11, 20, fy=0.75)
    f["half_seams"] = half_block_seams(fs_img, grid, range(10, 14), range(0, 40), up, low)
    f["el_24"] = hexc(grid.at(fs_img, 15, 70))
    f["el_256"] = hexc(grid.at(fs_img, 16, 70))
    f["default_bg"] = hexc(grid.at(base, 20, 40))
    for s in ("bce-24", "bce-256", "bce-black"):
        img = load(shots[s])
        f[s] = {"cell": hexc(grid.at(img, 20, 40)),
                "padding": hexc(img.getpixel((img.width - 1, img.height - 1)))}
    if shots.get("passthrough"):
        f["passthrough_set"] = close(colours(load(shots["passthrough"]))[60],
                                     MARKS["passthrough"])
    if shots.get("ansi-after-exit"):
        f["ansi1_after_exit"] = close(colours(load(shots["ansi-after-exit"]))[1],
                                      MARKS["ansi-after-exit"])
    if shots.get("altscreen"):
        img = load(shots["altscreen"])
        red, green = grid.at(img, 20, 10), grid.at(img, 21, 10)
        f["alt_before_kept"] = hexc(red)
        f["alt_inside_left"] = hexc(green)
    f["replies"] = reply["replies"]
    if "identity" in reply:
        f["identity"] = analyse_identity(name, shots, reply)
    return f


# one reply sequence: a DCS (7- or 8-bit introducer) with its terminator, a CSI, or
# any other single character (an unterminated DCS falls apart into those)
REPLY_SEQ = re.compile(r"(?:\x1bP|\x90)(?P<dcs>[^\x1b\x07\x9c]*)(?P<st>\x1b\\|\x07|\x9c)"
                       r"|(?:\x1b\[|\x9b)(?P<csi>[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e])|.", re.S)
TERMINATORS = {"\x1b\\": "ESC \\", "\x07": "BEL", "\x9c": "8-bit ST"}


def reply_sequences(chunks):
    """The replies in [ms, text] chunks as they came: (kind, text, ms of the chunk that
    completed it, terminator of a DCS), kind XTVERSION, DA1, DA2, CPR or other."""
    text, ends, n = "", [], 0
    for ms, data in chunks:
        text += data
        n += len(data)
        ends.append((n, ms))
    seqs = []
    for m in REPLY_SEQ.finditer(text):
        ms = next(t for end, t in ends if end >= m.end())
        kind, csi = "other", m.group("csi") or ""
        if m.group("dcs") is not None and m.group("dcs").startswith(">|"):
            kind = "XTVERSION"
        elif csi.startswith("?") and csi.endswith("c"):
            kind = "DA1"
        elif csi.startswith(">") and csi.endswith("c"):
            kind = "DA2"
        elif csi.endswith("R"):
            kind = "CPR"
        seqs.append((kind, m.group(0), ms, TERMINATORS.get(m.group("st"))))
    return seqs


def inked_columns(img, grid, row):
    """The columns of a row whose cell holds any ink, as ranges: '0-12'."""
    bg = row_background(img, grid, row)
    cols = [c for c in range(80) if sum(v > 0.5 for v in cell_mask(img, grid, row, c, bg)) > 2]
    spans = []
    for c in cols:
        if spans and spans[-1][1] == c - 1:
            spans[-1][1] = c
        else:
            spans.append([c, c])
    return ",".join(f"{a}-{b}" if a != b else str(a) for a, b in spans) or "none"


def analyse_identity(name, shots, reply):
    """XTVERSION, DA2 and DA1 replies, their order and timing, and what XTVERSION alone
    did on the screen."""
    got = reply["identity"]
    f = {"terminal": name, "version": hosts.version(name), "TERM": reply.get("TERM")}
    seqs = reply_sequences(got["xtversion-da2-da1"])
    first = {}
    for kind, text, ms, st in seqs:
        first.setdefault(kind, (text, ms, st))
    f["order"] = [k for k, *_ in seqs if k != "other"]
    f["other"] = "".join(t for k, t, *_ in seqs if k == "other")
    for kind in ("XTVERSION", "DA2", "DA1"):
        f[kind] = first[kind][0] if kind in first else None
        f[kind + "_ms"] = first[kind][1] if kind in first else None
    f["XTVERSION_end"] = first["XTVERSION"][2] if "XTVERSION" in first else None
    kinds = [k for k, *_ in seqs]
    f["after_da1"] = "".join(t for _, t, *_ in seqs[kinds.index("DA1") + 1:]) if "DA1" in kinds else ""
    for key in ("xtversion-da1", "xtversion-bare-da1", "da2-da1", "xtversion-alone"):
        f[key] = [[k, t, ms] for k, t, ms, _ in reply_sequences(got[key])]
    m = re.search(r"\x1b\[(\d+);(\d+)R", got.get("cursor-after", ""))
    f["cursor_after"] = [int(m.group(1)), int(m.group(2))] if m else None
    shot = shots.get("xtversion-visible")
    if shot:
        img = load(shot)
        grid, _ = calibrate(img)
        f["visible_row_ink"] = inked_columns(img, grid, 5)
        f["next_row_ink"] = inked_columns(img, grid, 6)
        f["other_rows_ink"] = [r for r in range(1, 24) if r not in (5, 6)
                               and inked_columns(img, grid, r) != "none"]
    for key in ("modes-before", "modes-after"):
        f[key] = [[k, t, ms] for k, t, ms, _ in reply_sequences(got.get(key, []))]
    before, after = (["".join(t for k, t, _ in f[key] if k == "other")]
                     for key in ("modes-before", "modes-after"))
    f["modes"] = ("not asked" if "modes-before" not in got
                  else "no DECRQM answer" if not before[0]
                  else "unchanged" if before == after
                  else "CHANGED: " + before[0] + " -> " + after[0])
    return f


def identity_summary(results):
    """The identity replies as a markdown table, one row per terminal."""
    def cell(text):
        return _reply(text) if text else "none"

    def ms(v):
        return "%.1f" % v if v is not None else "-"
    rows = ["| terminal | version | XTVERSION `CSI > 0 q` reply | ends with | DA2 reply | "
            "DA1 reply | order | ms after the queries (XTVERSION / DA2 / DA1) | "
            "`CSI > q` reply | other bytes | XTVERSION alone: bytes back, cursor after "
            "(want 6;14), ink on its row (want 0-12), other rows with ink, DECRQM modes "
            "before / after |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    for f in results:
        if "error" in f:
            rows.append(f"| {f['terminal']} | {f['error']} |" + " |" * 10)
            continue
        bare = next((t for k, t, _ in f["xtversion-bare-da1"] if k == "XTVERSION"), None)
        alone = "".join(t for _, t, _ in f["xtversion-alone"])
        cur = "%d;%d" % tuple(f["cursor_after"]) if f["cursor_after"] else "none"
        rows.append(f"| {f['terminal']} | {f['version']} | {cell(f['XTVERSION'])} | "
                    f"{f['XTVERSION_end'] or '-'} | {cell(f['DA2'])} | {cell(f['DA1'])} | "
                    f"{', '.join(f['order']) or 'none'} | {ms(f['XTVERSION_ms'])} / "
                    f"{ms(f['DA2_ms'])} / {ms(f['DA1_ms'])} | {cell(bare)} | "
                    f"{cell(f['other'] + f['after_da1'])} | {cell(alone)}, {cur}, "
                    f"{f.get('visible_row_ink', 'no shot')}, "
                    f"{','.join(map(str, f.get('other_rows_ink', []))) or 'none'}, "
                    f"{cell(f['modes']) if f['modes'].startswith('CHANGED') else f['modes']} |")
    return "\n".join(rows) + "\n"


def _reply(r):
    if not r:
        return "none"
    r = r.replace("\x1b", "ESC").replace("\x07", "BEL").replace("\x9c", "ST8")
    r = "".join(c if " " <= c <= "~" else "\\x%02x" % ord(c) for c in r)
    return "`" + r.replace("|", "\\|") + "`"  # a bar inside a table cell is escaped


def _limits(f):
    """Longest OSC 4 applied and shortest dropped, by where the mark stood."""
    out = []
    for where in ("first", "last"):
        ok = [v["bytes"] for v in f["lengths"].values() if v[where]]
        bad = [v["bytes"] for v in f["lengths"].values() if not v[where]]
        out.append(f"{where} pair: " + (f"{max(ok)} applied" if ok else "none applied")
                   + (f", {min(bad)} dropped" if bad else ""))
    return "; ".join(out)


def summary(results):
    """The measured facts as markdown tables, one row per terminal."""
    yes = lambda b: "yes" if b else "no"
    rows = ["| terminal | TERM | pairs of one OSC 4 applied (of 2/7/8/16/64/128/240) | "
            "OSC 4 length | rgb:hh / #rrggbb / rgb:hhhh | "
            "OSC 104 all (set entries back) / one / two |",
            "|---|---|---|---|---|---|"]
    for f in results:
        if "error" in f:
            rows.append(f"| {f['terminal']} | {f['error']} | | | | |")
            continue
        p = f["pairs_applied"]
        rows.append(f"| {f['terminal']} | {f['TERM']} | "
                    + "/".join(str(p[str(n)] if str(n) in p else p[n]) for n, _ in PAIR_TESTS)
                    + f"/{f['osc4_240_pairs_applied']} | {_limits(f)} | "
                    f"{yes(f['form_rgb_hh'])} / {yes(f['form_hash'])} / {yes(f['form_rgb_hhhh'])}"
                    f" | {f['osc104_all_restores']} / {yes(f['osc104_one'])} / "
                    f"{yes(f['osc104_two'])} |")
    rows += ["", "| terminal | OSC 4 query `4;1;?` answer | answer to `4;1;?;2;?` | DA1 answer |",
             "|---|---|---|---|"]
    for f in results:
        if "error" not in f:
            r = f["replies"]
            rows.append(f"| {f['terminal']} | {_reply(r['osc4-1'])} | {_reply(r['osc4-two'])} | "
                        f"{_reply(r['da1'])} |")
    rows += ["", "| terminal | 24-bit bg / fg (want " + hexc(MARKS["forms-sgr"]) + ") | "
             "256-colour: entries of the xterm table shown | `48;5;196` | "
             "`2J` after 24-bit / 256 / black bg: cell (padding) | `K` 24-bit / 256 | "
             "U+2580 field: bad pixel rows, cols | default bg |", "|---|---|---|---|---|---|---|"]
    for f in results:
        if "error" in f:
            continue
        bce = " / ".join(f"{f[k]['cell']} ({f[k]['padding']})"
                         for k in ("bce-24", "bce-256", "bce-black"))
        rows.append(f"| {f['terminal']} | {f['sgr24_bg']} / {f['sgr24_fg']} | "
                    f"{f['sgr256_xterm_table']}/240 | {f['sgr256_196']} | {bce} | "
                    f"{f['el_24']} / {f['el_256']} | {f['half_seams'][0]}, {f['half_seams'][1]}"
                    f" | {f['default_bg']} |")
    rows += ["", "| terminal | OSC 4 inside `ESC P … ESC \\` shows | its query answered | "
             "ANSI 1 set by a program that ended stays | after `?1049h` … `?1049l`: row "
             "before (red cd0000-ish) / row inside (green) |", "|---|---|---|---|---|"]
    for f in results:
        if "error" not in f:
            rows.append(f"| {f['terminal']} | {yes(f.get('passthrough_set'))} | "
                        f"{_reply(f['replies'].get('passthrough-osc4-1', ''))} | "
                        f"{yes(f.get('ansi1_after_exit'))} | {f.get('alt_before_kept')} / "
                        f"{f.get('alt_inside_left')} |")
    ids = [dict(f["identity"], terminal=f["terminal"]) for f in results if "identity" in f]
    return "\n".join(rows) + "\n" + ("\n" + identity_summary(ids) if ids else "")


def main():
    if sys.argv[1:2] == ["--again"]:  # findings.py --again OUT: analyse the shots again
        out_dir = sys.argv[2]
        old = json.load(open(os.path.join(out_dir, "findings.json")))
        results = []
        for f in old:
            label = f["terminal"].replace(" ", "_")
            shots = {st[len(label) + 1:-4]: os.path.join(out_dir, st)
                     for st in os.listdir(out_dir) if st.startswith(label + "-")
                     and st.endswith(".png") and "@" not in st[len(label):]}
            reply = json.load(open(os.path.join(out_dir, f"{label}-probe.json")))
            results.append(analyse(f["terminal"].partition("@")[0], shots, reply))
            results[-1]["terminal"] = f["terminal"]
        with open(os.path.join(out_dir, "findings.json"), "w") as f:
            json.dump(results, f, indent=1)
        with open(os.path.join(out_dir, "findings-tables.md"), "w") as f:
            f.write(summary(results))
        return
    if sys.argv[1:2] == ["--tables"]:  # findings.py --tables JSON: the tables again
        results = json.load(open(sys.argv[2]))
        sys.stdout.write(identity_summary(results) if results and "order" in results[0]
                         else summary(results))
        return
    # findings.py --identity OUT [TERMINAL...]: only the identity queries
    only_identity = sys.argv[1:2] == ["--identity"]
    args = sys.argv[2:] if only_identity else sys.argv[1:]
    out_dir = args[0]
    # NAME or NAME@FONT: the same terminal with another font
    names = args[1:] or list(hosts.TERMINALS)
    os.makedirs(out_dir, exist_ok=True)
    results = []
    for i, label in enumerate(names):
        name, _, font = label.partition("@")
        work = work_dir("tinctor-probe-")
        host = hosts.host_for(name, work, i)
        try:
            shots = run_stages(host, name, ["/usr/bin/python3", os.path.join(work, "probe.py"),
                                            work] + (["identity"] if only_identity else []),
                               work, out_dir, timeout=120, font=font or None,
                               label=label.replace(" ", "_"))
        finally:
            host.close()
        try:
            shutil.copy(os.path.join(work, "probe.json"),
                        os.path.join(out_dir, f"{label.replace(' ', '_')}-probe.json"))
            reply = json.load(open(os.path.join(work, "probe.json")))
            results.append((analyse_identity if only_identity else analyse)(name, shots, reply))
            results[-1]["terminal"] = label
        except Exception as e:
            results.append({"terminal": label, "error": f"{type(e).__name__}: {e}",
                            "stages": sorted(shots)})
        shutil.rmtree(work, ignore_errors=True)
        print(json.dumps(results[-1]), flush=True)
    base = "identity" if only_identity else "findings"
    with open(os.path.join(out_dir, base + ".json"), "w") as f:
        json.dump(results, f, indent=1)
    with open(os.path.join(out_dir, base + "-tables.md"), "w") as f:
        f.write(identity_summary(results) if only_identity else summary(results))


if __name__ == "__main__":
    main()
