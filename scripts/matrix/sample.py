# Reading a terminal screenshot: the cell grid found from the calibration row, and the
# colour of a cell, of a part of it, or of an 80 x 25 cell view.
from PIL import Image


class Grid:
    def __init__(self, x0, y0, cell_w, cell_h):
        self.x0, self.y0, self.cw, self.ch = x0, y0, cell_w, cell_h

    def box(self, row, col):
        x = self.x0 + col * self.cw
        y = self.y0 + row * self.ch
        return (round(x), round(y), round(x + self.cw), round(y + self.ch))

    def at(self, img, row, col, fx=0.5, fy=0.5):
        """The colour at fraction (fx, fy) inside cell (row, col)."""
        x = self.x0 + (col + fx) * self.cw
        y = self.y0 + (row + fy) * self.ch
        return img.getpixel((min(int(x), img.width - 1), min(int(y), img.height - 1)))[:3]


def load(path):
    return Image.open(path).convert("RGB")


def calibrate(img, columns=80):
    """Finds the reverse-video row 0: the first band, at least 6 pixels high, of one run
    of one colour over half the width that is not the background."""
    w, h = img.size
    px = img.load()
    counts = {}
    for y in range(h // 2, h, 3):
        for x in range(0, w, 3):
            counts[px[x, y]] = counts.get(px[x, y], 0) + 1
    bg = max(counts, key=counts.get)
    band = None  # (x, n, colour, first y, rows)
    for y in range(0, h // 3):
        x, run = 0, None
        while x < w:
            c = px[x, y]
            x1 = x
            while x1 + 1 < w and px[x1 + 1, y] == c:
                x1 += 1
            if x1 - x + 1 > w * 0.5 and c != bg:
                run = (x, x1 - x + 1, c)
            x = x1 + 1
        if run and band and run == band[:3]:
            band = band[:4] + (band[4] + 1,)
            continue
        if band and band[4] >= 6:
            break
        band = run + (y, 1) if run else None
    if not band or band[4] < 6:
        raise RuntimeError("calibration row not found")
    x, n, c, y0, rows = band
    return Grid(x, y0, n / columns, rows), c


def close(a, b, tol=6):
    return all(abs(int(p) - int(q)) <= tol for p, q in zip(a, b))


def hexc(c):
    return "%02x%02x%02x" % tuple(c[:3])
