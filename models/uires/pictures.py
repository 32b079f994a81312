"""The pictures of the sample family's resource libraries, drawn pixel by
pixel: the machine and its installable options, the value pictures of the
pages (paper sizes, colour modes, paper sources, output trays, orientations,
print modes) and the pictures of the picture lists (page orders of N-up,
binding of both sides, staple and punch positions).

Every picture is an 8-bit .bmp with the palette below; the first entry is the
key colour (0xCC, 0x00, 0x33), drawn transparently. A picture id belongs to
the library the driver looks it up in (its table of picture ranges): the
language library or the language-neutral companion; none of these pictures
carries text, so both language libraries hold the same ones.
"""

KEY = (0xCC, 0x00, 0x33)
PALETTE = [KEY, (0, 0, 0), (255, 255, 255), (128, 128, 128), (192, 192, 192), (64, 64, 64),
           (0, 102, 204), (230, 230, 230), (255, 204, 0), (204, 0, 0), (0, 153, 0),
           (0, 170, 230), (230, 0, 140), (255, 240, 0), (160, 210, 255), (90, 60, 30)]
K, BLACK, WHITE, GREY, SILVER, DARK, BLUE, LIGHT, YELLOW, RED, GREEN, CYAN, MAGENTA, LEMON, SKY, BROWN = \
    range(len(PALETTE))

# The driver's picture ranges: (first, last, library), the first row holding
# an id wins; "ui" is the language library, "neutral" the companion.
RANGES = [(8213, 10000, "neutral"), (6001, 6228, "ui"), (6239, 6400, "ui"), (7955, 7972, "ui"),
          (7983, 7999, "ui"), (8101, 8169, "ui"), (8184, 8212, "ui"), (6229, 6238, "neutral"),
          (6401, 7954, "neutral"), (7973, 7982, "neutral"), (8000, 8100, "neutral"), (8170, 8183, "neutral")]


def library_of(pid):
    for first, last, lib in RANGES:
        if first <= pid <= last:
            return lib
    return None


# ---------------------------------------------------------------- drawing

def canvas(w, h, fill=K):
    return [[fill] * w for _ in range(h)]


def put(px, x, y, c):
    if 0 <= y < len(px) and 0 <= x < len(px[0]):
        px[y][x] = c


def rect(px, x0, y0, x1, y1, c, fill=None):
    """A frame from (x0, y0) to (x1, y1), exclusive, optionally filled."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            if y in (y0, y1 - 1) or x in (x0, x1 - 1):
                put(px, x, y, c)
            elif fill is not None:
                put(px, x, y, fill)


def fill(px, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(px, x, y, c)


def line(px, x0, y0, x1, y1, c):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        put(px, x0, y0, c)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def disc(px, cx, cy, r, c):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(px, x, y, c)


def triangle(px, pts, c):
    (ax, ay), (bx, by), (cx, cy) = pts
    for y in range(min(ay, by, cy), max(ay, by, cy) + 1):
        for x in range(min(ax, bx, cx), max(ax, bx, cx) + 1):
            d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
            d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
            d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
            if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                put(px, x, y, c)


# Digits of 3 x 5 pixels for the page numbers of the N-up pictures.
_DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


def number(px, x, y, n, c):
    """The number n drawn with its top left at (x, y); its width."""
    for i, d in enumerate(str(n)):
        for row, bits in enumerate(_DIGITS[d]):
            for col, b in enumerate(bits):
                if b == "1":
                    put(px, x + 4 * i + col, y + row, c)
    return 4 * len(str(n)) - 1


def letter_a(px, x, y, h, c):
    """A capital A of height h with its top at (x + h // 2, y)."""
    w = h
    line(px, x, y + h - 1, x + w // 2, y, c)
    line(px, x + w // 2, y, x + w - 1, y + h - 1, c)
    line(px, x + w // 4, y + h // 2 + 1, x + w - 1 - w // 4, y + h // 2 + 1, c)


def sheet(px, x0, y0, x1, y1, lines=True, fold=3):
    """A sheet of paper with a folded corner and lines of text."""
    rect(px, x0, y0, x1, y1, DARK, WHITE)
    for i in range(fold):
        put(px, x1 - 1 - fold + i, y0 + i, DARK)
        for j in range(fold - i):
            put(px, x1 - 1 - j, y0 + i, K if j < fold - i - 1 else DARK)
    if lines:
        for y in range(y0 + 3, y1 - 2, 2):
            for x in range(x0 + 2, x1 - 2):
                if x < x1 - 2 - (3 if y < y0 + fold + 2 else 0):
                    put(px, x, y, SILVER)


# ---------------------------------------------------------------- the machine

def machine():
    """The printer, 108 x 91, as the driver's hot areas place its parts:
    the output tray on top, trays 1 and 2 in the body, the bypass tray on the
    right, the stand below (where tray 3, tray 4 and the large-capacity tray
    go when installed)."""
    px = canvas(108, 91)
    rect(px, 16, 2, 92, 10, DARK, SILVER)            # scanner lid
    rect(px, 14, 10, 94, 70, DARK, LIGHT)            # body
    rect(px, 20, 14, 84, 24, GREY, WHITE)            # output tray
    for x in range(23, 81, 3):
        put(px, x, 18, SILVER)
    rect(px, 70, 27, 90, 35, BLACK, DARK)            # panel
    fill(px, 72, 29, 88, 33, SKY)
    for i in range(2):                               # trays 1 and 2
        rect(px, 18, 40 + 9 * i, 90, 48 + 9 * i, GREY, SILVER)
        fill(px, 50, 43 + 9 * i, 58, 45 + 9 * i, DARK)
    rect(px, 94, 44, 106, 48, GREY, WHITE)           # bypass tray
    line(px, 94, 48, 106, 58, GREY)
    line(px, 106, 48, 106, 58, GREY)
    rect(px, 10, 70, 98, 86, DARK, LIGHT)            # stand
    fill(px, 14, 86, 20, 90, DARK)                   # feet
    fill(px, 88, 86, 94, 90, DARK)
    return px


def machine_tray(index):
    """Tray 3 in the body (72 x 8) or tray 4 in the stand (72 x 7)."""
    h = 8 if index == 3 else 7
    px = canvas(72, h)
    rect(px, 0, 0, 72, h, GREY, SILVER)
    fill(px, 32, h // 2 - 1, 40, h // 2 + 1, DARK)
    return px


def machine_lct():
    """The large-capacity tray, the whole front of the stand (88 x 16)."""
    px = canvas(88, 16)
    rect(px, 0, 0, 88, 16, DARK, SKY)
    fill(px, 38, 6, 50, 9, DARK)
    return px


def finisher(large):
    """The finisher beside the output tray: 20 x 28, the larger one 22 x 36."""
    w, h = (22, 36) if large else (20, 28)
    px = canvas(w, h)
    rect(px, 0, 0, w, h, DARK, LIGHT)
    rect(px, 2, 6, w - 1, 11, GREY, WHITE)           # upper tray
    if large:
        rect(px, 2, 18, w - 1, 23, GREY, WHITE)      # shift tray
        rect(px, 3, 27, w - 3, 33, GREY, SILVER)     # saddle unit
    return px


def trays_strip():
    """The paper trays of the machine side by side, 120 x 20."""
    px = canvas(120, 20)
    for i, c in enumerate((SILVER, SILVER, SKY, SKY, LIGHT)):
        rect(px, 2 + 24 * i, 4, 22 + 24 * i, 16, GREY, c)
        number(px, 10 + 24 * i, 8, i + 1, DARK)
    return px


# ---------------------------------------------------------------- value pictures (16 x 16)

PAPERS = {  # choice id: (width, length) in millimetres, kind
    7008: (297, 420, "page"), 7009: (210, 297, "page"), 7011: (148, 210, "page"), 7070: (105, 148, "page"),
    7012: (257, 364, "page"), 7013: (182, 257, "page"), 7601: (216, 279, "page"), 7605: (216, 356, "page"),
    7603: (279, 432, "page"), 7606: (140, 216, "page"), 7007: (184, 267, "page"), 7014: (216, 330, "page"),
    7093: (197, 273, "page"), 7043: (100, 148, "card"), 7020: (105, 241, "envelope"),
    7037: (98, 191, "envelope"), 7027: (110, 220, "envelope"), 7028: (162, 229, "envelope"),
    7256: (150, 250, "custom"),
}


def paper(width_mm, length_mm, kind):
    """A sheet of the paper's proportions, larger for larger papers."""
    px = canvas(16, 16)
    h = max(8, min(15, round(6 + length_mm / 48)))
    w = max(5, round(h * width_mm / length_mm))
    x0, y0 = (16 - w) // 2, 16 - h
    if kind == "envelope":
        w, h = h, max(5, round(h * width_mm / length_mm))  # envelopes lie on their side
        x0, y0 = (16 - w) // 2, (16 - h) // 2
        rect(px, x0, y0, x0 + w, y0 + h, DARK, WHITE)
        line(px, x0, y0, x0 + w // 2, y0 + h // 2, GREY)
        line(px, x0 + w - 1, y0, x0 + w // 2, y0 + h // 2, GREY)
    elif kind == "card":
        rect(px, x0, y0, x0 + w, y0 + h, DARK, WHITE)
        rect(px, x0 + w - 4, y0 + 1, x0 + w - 1, y0 + 5, RED)
    elif kind == "custom":
        rect(px, x0, y0, x0 + w, y0 + h, DARK, WHITE)
        for i in range(0, w, 2):
            put(px, x0 + i, y0 + h // 2, BLUE)
        for i in range(0, h, 2):
            put(px, x0 + w // 2, y0 + i, BLUE)
    else:
        sheet(px, x0, y0, x0 + w, y0 + h, fold=min(3, w // 3))
    return px


def same_as_paper():
    px = canvas(16, 16)
    sheet(px, 1, 1, 10, 13, lines=False)
    sheet(px, 6, 3, 15, 15, lines=False)
    fill(px, 8, 8, 13, 9, DARK)
    fill(px, 8, 10, 13, 11, DARK)
    return px


def colour_mode(colour):
    px = canvas(16, 16)
    if colour:
        disc(px, 5.5, 6, 4.5, CYAN)
        disc(px, 10.5, 6, 4.5, MAGENTA)
        disc(px, 8, 10.5, 4.5, LEMON)
    else:
        disc(px, 8, 8, 6.5, DARK)
        disc(px, 8, 8, 4.5, GREY)
        disc(px, 8, 8, 2.5, SILVER)
    return px


def small_printer(px):
    rect(px, 1, 3, 15, 12, DARK, LIGHT)
    rect(px, 3, 1, 13, 4, GREY, WHITE)


def source(which):
    """The printer with the tray the paper comes from marked."""
    px = canvas(16, 16)
    small_printer(px)
    if which == "auto":
        for i in range(3):
            fill(px, 3, 6 + 2 * i, 13, 7 + 2 * i, GREEN)
        fill(px, 3, 13, 13, 15, GREEN)
    elif which == "bypass":
        line(px, 12, 8, 15, 6, BLUE)
        line(px, 12, 9, 15, 7, BLUE)
        fill(px, 14, 5, 16, 8, BLUE)
    elif which == "lct":
        rect(px, 11, 6, 16, 16, DARK, BLUE)
    else:
        n = int(which)
        y = 6 + 2 * (n - 1)
        if n <= 2:
            fill(px, 3, y, 13, y + 1, BLUE)
        else:
            rect(px, 1, 12, 15, 16, DARK, SILVER)
            fill(px, 3, 13 + (n - 3) * 2, 13, 14 + (n - 3) * 2, BLUE)
    return px


def output(which):
    px = canvas(16, 16)
    small_printer(px)
    if which == "upper":
        fill(px, 3, 2, 13, 3, BLUE)
    else:
        rect(px, 12, 3, 16, 14, DARK, SILVER)
        y = 5 if which == "proof" else 9
        fill(px, 13, y, 16, y + 2, BLUE)
    return px


def orientation(landscape):
    px = canvas(24, 24)
    if landscape:
        rect(px, 1, 5, 23, 20, DARK, WHITE)
        letter_a(px, 7, 8, 10, BLUE)
    else:
        rect(px, 4, 1, 19, 23, DARK, WHITE)
        letter_a(px, 7, 7, 10, BLUE)
    return px


def scale_arrow():
    px = canvas(16, 8)
    fill(px, 7, 0, 9, 4, DARK)
    triangle(px, [(4, 4), (11, 4), (7, 7)], DARK)
    put(px, 8, 7, DARK)
    return px


def quality(mode):
    px = canvas(16, 16)
    rect(px, 1, 0, 15, 16, DARK, WHITE)
    if mode == "standard":
        for y in (3, 5, 7, 9, 11):
            fill(px, 3, y, 13 if y != 11 else 9, y + 1, GREY)
    elif mode == "photo":
        fill(px, 2, 1, 14, 15, SKY)
        disc(px, 10, 5, 2, YELLOW)
        triangle(px, [(2, 14), (7, 7), (11, 14)], GREEN)
        triangle(px, [(7, 14), (11, 9), (14, 14)], DARK)
    elif mode == "dtp":
        for y in (3, 5, 7):
            fill(px, 3, y, 13, y + 1, GREY)
        fill(px, 3, 9, 9, 14, SKY)
        fill(px, 10, 10, 13, 11, GREY)
        fill(px, 10, 12, 13, 13, GREY)
    elif mode == "cad":
        for i in range(2, 15, 3):
            for j in range(1, 15):
                put(px, i, j, LIGHT)
                put(px, j, i, LIGHT)
        line(px, 3, 12, 12, 3, BLUE)
        rect(px, 4, 4, 9, 9, DARK)
        disc(px, 11, 11, 2, RED)
    elif mode == "speed":
        for y in (4, 7, 10):
            fill(px, 3, y, 7, y + 1, GREY)
        triangle(px, [(8, 2), (13, 7), (8, 12)], BLUE)
    elif mode == "vivid":
        for i, c in enumerate((RED, LEMON, GREEN, CYAN, BLUE, MAGENTA)):
            fill(px, 3 + 2 * i, 3, 5 + 2 * i, 13, c)
    elif mode == "tonersave":
        for y in (3, 5, 7, 9, 11):
            for x in range(3, 13, 2):
                put(px, x, y, SILVER)
        disc(px, 10, 10, 3, GREEN)
    return px


def sheet_style(tabs):
    px = canvas(16, 16)
    if tabs:
        fill(px, 1, 1, 6, 4, SILVER)
        fill(px, 6, 1, 11, 4, WHITE)
        rect(px, 1, 3, 15, 15, DARK, WHITE)
        rect(px, 5, 0, 11, 4, DARK, WHITE)
    else:
        rect(px, 1, 1, 15, 15, DARK, WHITE)
        for i in range(2):
            for j in range(2):
                rect(px, 3 + 6 * i, 3 + 6 * j, 7 + 6 * i, 7 + 6 * j, BLUE, SKY)
    return px


def feed(long_edge):
    """A sheet and the arrow it is fed in by."""
    px = canvas(16, 16)
    if long_edge:
        rect(px, 1, 5, 15, 15, DARK, WHITE)
        fill(px, 7, 0, 9, 4, BLUE)
        triangle(px, [(5, 2), (10, 2), (7, 5)], BLUE)
    else:
        rect(px, 4, 3, 13, 16, DARK, WHITE)
        fill(px, 7, 0, 9, 2, BLUE)
        triangle(px, [(5, 0), (10, 0), (7, 3)], BLUE)
    return px


def preset_button(save):
    """The preset buttons: the list of presets to edit, the settings saved."""
    px = canvas(16, 16)
    if save:
        rect(px, 1, 1, 15, 15, DARK, BLUE)
        fill(px, 4, 2, 12, 7, WHITE)
        fill(px, 5, 10, 11, 15, SILVER)
        fill(px, 9, 11, 10, 14, DARK)
    else:
        for i in range(3):
            rect(px, 1, 1 + 5 * i, 5, 5 + 5 * i, DARK, SKY)
            fill(px, 7, 2 + 5 * i, 15, 4 + 5 * i, GREY)
    return px


# ---------------------------------------------------------------- picture lists

def nup(count, order, landscape_cells=False):
    """A page of `count` numbered cells (2, 4, 9 or 16) in the page order
    `order`: "lr" left to right, "rl" right to left, "lrd" rows from the
    left, "rld" rows from the right, "tbr" columns from the left, "tbl"
    columns from the right; 77 x 78."""
    px = canvas(77, 78)
    rect(px, 12, 2, 65, 76, DARK, WHITE)
    cols = {2: 1, 4: 2, 9: 3, 16: 4}[count]
    rows = {2: 2, 4: 2, 9: 3, 16: 4}[count]
    x0, y0, w, h = 14, 4, 49, 70
    cw, ch = w // cols, h // rows
    cells = [(c, r) for r in range(rows) for c in range(cols)]
    if order in ("rl", "rld"):
        cells = [(cols - 1 - c, r) for r in range(rows) for c in range(cols)]
    elif order == "tbr":
        cells = [(c, r) for c in range(cols) for r in range(rows)]
    elif order == "tbl":
        cells = [(cols - 1 - c, r) for c in range(cols) for r in range(rows)]
    if count == 2 and order == "rl":
        cells = [(0, 1), (0, 0)]
    for n, (c, r) in enumerate(cells, 1):
        cx, cy = x0 + c * cw, y0 + r * ch
        rect(px, cx + 1, cy + 1, cx + cw - 1, cy + ch - 1, GREY, LIGHT)
        width = 4 * len(str(n)) - 1
        number(px, cx + (cw - width) // 2, cy + (ch - 5) // 2, n, BLUE)
    return px


def sheet_of_pages(wide, cols, rows):
    """The page preview of a sheet printed with cols x rows pages (1 x 1 for
    one page a sheet): a portrait sheet of 50 x 69, or a landscape (wide) one
    of 68 x 50, its pages framed and lined, as the single page picture is."""
    w, h = (68, 50) if wide else (50, 69)
    px = canvas(w, h)
    rect(px, 0, 0, w, h, DARK, WHITE)
    if cols == rows == 1:
        for y in range(6, h - 6, 5):
            for x in range(5, w - 5):
                if (x // 3) % 4:
                    px[y][x] = GREY
        return px
    cw, ch = (w - 4) // cols, (h - 4) // rows
    x0, y0 = (w - cw * cols) // 2, (h - ch * rows) // 2
    step = 3 if ch >= 12 else 2
    for r in range(rows):
        for c in range(cols):
            left, top = x0 + c * cw, y0 + r * ch
            rect(px, left + 1, top + 1, left + cw - 1, top + ch - 1, GREY, WHITE)
            for y in range(top + 3, top + ch - 3, step):
                for x in range(left + 3, left + cw - 3):
                    if (x - left) % 4 != 3:
                        px[y][x] = SILVER
    return px


def binding_mark(wide, left):
    """Both sides printed: the binding edge of the sheet (its left or its top
    edge) as a blue band, drawn over the page preview of the same sheet."""
    w, h = (68, 50) if wide else (50, 69)
    px = canvas(w, h)
    if left:
        fill(px, 1, 1, 4, h - 1, BLUE)
        for y in range(4, h - 4, 6):
            fill(px, 2, y, 3, y + 3, WHITE)
    else:
        fill(px, 1, 1, w - 1, 4, BLUE)
        for x in range(4, w - 4, 6):
            fill(px, x, 2, x + 3, 3, WHITE)
    return px


def duplex(kind):
    """Two sheets opened at their binding edge, 91 x 51: "long", "short",
    "booklet-left", "booklet-right"."""
    px = canvas(91, 51)
    if kind == "long":
        rect(px, 10, 6, 44, 48, DARK, WHITE)
        rect(px, 46, 6, 80, 48, DARK, WHITE)
        fill(px, 44, 6, 46, 48, BLUE)
        letter_a(px, 21, 20, 12, GREY)
        letter_a(px, 57, 20, 12, GREY)
    elif kind == "short":
        rect(px, 20, 2, 70, 25, DARK, WHITE)
        rect(px, 20, 27, 70, 49, DARK, WHITE)
        fill(px, 20, 25, 70, 27, BLUE)
        letter_a(px, 39, 8, 11, GREY)
        letter_a(px, 39, 32, 11, GREY)
    else:
        rect(px, 14, 8, 45, 46, DARK, WHITE)
        rect(px, 46, 8, 77, 46, DARK, WHITE)
        line(px, 45, 6, 45, 48, BLUE)
        line(px, 46, 6, 46, 48, BLUE)
        left = kind == "booklet-left"
        triangle(px, [(30, 26), (22, 20), (22, 32)] if not left else [(22, 26), (30, 20), (30, 32)], GREY)
        triangle(px, [(69, 26), (61, 20), (61, 32)] if not left else [(61, 26), (69, 20), (69, 32)], GREY)
    return px


def finishing_sheet():
    px = canvas(49, 42)
    rect(px, 12, 2, 38, 40, DARK, WHITE)
    for y in range(8, 36, 3):
        fill(px, 15, y, 35, y + 1, LIGHT)
    return px


def staple(where):
    """A sheet with its staples: "tl", "tr" (slanted), "top", "left",
    "right" (two), "saddle"."""
    px = finishing_sheet()
    if where == "tl":
        line(px, 13, 7, 18, 2, DARK)
        line(px, 14, 7, 19, 2, DARK)
    elif where == "tr":
        line(px, 32, 2, 37, 7, DARK)
        line(px, 31, 2, 36, 7, DARK)
    elif where == "top":
        fill(px, 17, 4, 22, 6, DARK)
        fill(px, 28, 4, 33, 6, DARK)
    elif where == "left":
        fill(px, 14, 10, 16, 15, DARK)
        fill(px, 14, 27, 16, 32, DARK)
    elif where == "right":
        fill(px, 34, 10, 36, 15, DARK)
        fill(px, 34, 27, 36, 32, DARK)
    elif where == "saddle":
        fill(px, 24, 2, 26, 40, LIGHT)
        fill(px, 24, 10, 26, 15, DARK)
        fill(px, 24, 27, 26, 32, DARK)
    return px


def punch(where, holes):
    px = finishing_sheet()
    span = {2: [0, 1], 3: [0, 1, 2], 4: [0, 1, 2, 3]}[holes]
    for i in span:
        if where == "top":
            step = 20 // (holes - 1)
            disc(px, 15 + 0.5 + step * i, 6, 1.5, DARK)
        else:
            step = 28 // (holes - 1)
            x = 16 if where == "left" else 34
            disc(px, x, 7 + step * i, 1.5, DARK)
    return px


# ---------------------------------------------------------------- the whole set

def colour_sample():
    """The colour sample of the custom quality's colour balance: a sky over
    green land with a red roof and a yellow sun, and a strip of the inks and
    greys below, which the balance's sliders tint as they will print."""
    w, h = 60, 42
    px = canvas(w, h, SKY)
    for y in range(h):
        for x in range(w):
            if y >= 34:
                px[y][x] = (CYAN, MAGENTA, LEMON, BLACK, DARK, GREY, SILVER, WHITE)[x * 8 // w]
            elif y >= 22 + (x // 6) % 3:
                px[y][x] = GREEN
            elif (x - 46) ** 2 + (y - 8) ** 2 <= 20:
                px[y][x] = YELLOW
    for y in range(14, 24):
        for x in range(10, 26):
            if y >= 19:
                px[y][x] = WHITE if not (15 <= x <= 18 and y >= 20) else BROWN
            elif abs(x - 18) <= y - 14:
                px[y][x] = RED
    for x in range(w):
        px[0][x] = px[h - 1][x] = DARK
    for y in range(h):
        px[y][0] = px[y][w - 1] = DARK
    return px


def all_pictures():
    """Every picture this module draws: id -> (file name, pixels)."""
    pics = {
        6001: ("machine", machine()),
        6601: ("machine_tray3", machine_tray(3)),
        6602: ("machine_tray4", machine_tray(4)),
        6603: ("machine_lct", machine_lct()),
        6604: ("machine_finisher", finisher(False)),
        6605: ("machine_finisher_large", finisher(True)),
        6606: ("machine_trays", trays_strip()),
        6610: ("orientation_portrait", orientation(False)),
        6611: ("orientation_landscape", orientation(True)),
        6612: ("scale_arrow", scale_arrow()),
        6630: ("sheet_presets", sheet_style(False)),
        6631: ("sheet_tabs", sheet_style(True)),
        6632: ("feed_short_edge", feed(False)),
        6633: ("feed_long_edge", feed(True)),
        6634: ("preset_edit", preset_button(False)),
        6635: ("preset_save", preset_button(True)),
        6636: ("colour_sample", colour_sample()),
        8024: ("paper_same_as_page", same_as_paper()),
        9401: ("colour_monochrome", colour_mode(False)),
        9402: ("colour_colour", colour_mode(True)),
        9007: ("source_auto", source("auto")),
        9001: ("source_tray1", source("1")),
        9003: ("source_tray2", source("2")),
        9002: ("source_tray3", source("3")),
        9256: ("source_tray4", source("4")),
        9011: ("source_lct", source("lct")),
        9004: ("source_bypass", source("bypass")),
        9502: ("output_upper", output("upper")),
        9531: ("output_finisher_proof", output("proof")),
        9532: ("output_finisher_shift", output("shift")),
    }
    for i, mode in enumerate(("standard", "photo", "dtp", "cad", "speed", "vivid", "tonersave")):
        pics[6620 + i] = (f"quality_{mode}", quality(mode))
    for pid, (w, h, kind) in PAPERS.items():
        pics[pid] = (f"paper_{pid}", paper(w, h, kind))
    # N-up page orders (kdmNUPType 1, 2; 33, 34, 37, 38; 65, 66, 69, 70; 97,
    # 98, 101, 102): rows from the left and from the right, columns from the
    # left and from the right.
    # The 16-page order 102 is 6243: 6224 + 5 is the finisher's picture on
    # the machine.
    for base, count in ((6206, 4), (6215, 9), (6224, 16)):
        for offset, order in ((0, "lrd"), (1, "rld"), (4, "tbr"), (5, "tbl")):
            pid = 6243 if (count, order) == (16, "tbl") else base + offset
            pics[pid] = (f"nup_{count}_{order}", nup(count, order))
    pics[6201] = ("nup_2_lr", nup(2, "lr"))
    pics[6202] = ("nup_2_rl", nup(2, "rl"))
    # The page previews with several pages a sheet: 2-up puts two pages on a
    # sheet of the other orientation, 4, 9 and 16 on one of the pages' own.
    for pid, wide, cols, rows in ((6010, True, 2, 1), (6009, False, 2, 2), (6011, False, 3, 3),
                                  (6013, False, 4, 4), (6016, False, 1, 2), (6012, True, 2, 2),
                                  (6014, True, 3, 3), (6015, True, 4, 4)):
        pics[pid] = (f"page_{'wide' if wide else 'tall'}_{cols}x{rows}", sheet_of_pages(wide, cols, rows))
    # The binding edge of a sheet printed on both sides, over its preview.
    for pid, wide, left in ((6047, False, True), (6048, False, False), (6049, True, True), (6050, True, False)):
        pics[pid] = (f"binding_{'wide' if wide else 'tall'}_{'left' if left else 'top'}", binding_mark(wide, left))
    # Both sides: long edge, short edge, booklets (kdmDuplexType 1, 2, 17, 18).
    for pid, kind in ((6329, "long"), (6330, "short"), (6332, "booklet-left"), (6333, "booklet-right")):
        pics[pid] = (f"duplex_{kind}", duplex(kind))
    # Staples (kdmStapleType 33, 34, 65, 66, 67, 68).
    for pid, where in ((6504, "tr"), (6505, "tl"), (6508, "top"), (6509, "right"), (6510, "left"),
                       (6511, "saddle")):
        pics[pid] = (f"staple_{where}", staple(where))
    # Punch holes (kdmPunchType 1-3 two, 17-19 three, 33-35 four: top, right, left).
    for base, holes in ((6400, 2), (6403, 3), (6406, 4)):
        for i, where in enumerate(("top", "right", "left")):
            pics[base + i] = (f"punch_{holes}_{where}", punch(where, holes))
    return pics
