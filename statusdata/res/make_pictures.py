#!/usr/bin/env python3
"""Draws the status pictures of the library: a sketch of the machine, its
options and the marks that point at a part, as 16-colour bitmaps with 1-bit
masks ("_B": black where the picture covers, white where the drawing behind
shows). Run it in this folder to rewrite pictures/*.bmp."""
import struct

W, H = 300, 180
PALETTE = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255), (255, 0, 0), (255, 255, 0),
           (0, 128, 255), (0, 160, 0)] + [(0, 0, 0)] * 8
BLACK, GRAY, SILVER, WHITE, RED, YELLOW, BLUE, GREEN = range(8)


def bmp4(w, h, pix):
    row = ((w * 4 + 31) // 32) * 4
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(row)
        for x in range(w):
            v = pix[y][x] & 15
            line[x // 2] |= v << (4 if x % 2 == 0 else 0)
        bits += line
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(pal) + len(bits), 0, 0, 14 + 40 + len(pal))
    return head + info + pal + bits


def bmp1(w, h, mask):
    row = ((w + 31) // 32) * 4
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(row)
        for x in range(w):
            if mask[y][x]:
                line[x // 8] |= 0x80 >> (x % 8)
        bits += line
    pal = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 1, 0, len(bits), 2835, 2835, 2, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(pal) + len(bits), 0, 0, 14 + 40 + len(pal))
    return head + info + pal + bits


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.pix = [[BLACK] * w for _ in range(h)]
        self.cover = [[False] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, fill, edge=GRAY):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                border = y in (y0, y1 - 1) or x in (x0, x1 - 1)
                self.pix[y][x] = edge if border else fill
                self.cover[y][x] = True

    def triangle(self, x0, y0, size, fill):
        for k in range(size):
            self.rect(x0 + k, y0 + k // 2, x0 + k + 1, y0 + size - k // 2, fill, fill)

    def save(self, name, with_mask=True):
        open('pictures/%s.bmp' % name.lower(), 'wb').write(bmp4(self.w, self.h, self.pix))
        if with_mask:
            mask = [[not c for c in row] for row in self.cover]
            open('pictures/%s_b.bmp' % name.lower(), 'wb').write(bmp1(self.w, self.h, mask))


def full(name, draw, with_mask=True):
    c = Canvas(W, H)
    draw(c)
    c.save(name, with_mask)


full('BM_BASE', lambda c: (c.rect(110, 30, 250, 130, SILVER), c.rect(120, 40, 240, 60, WHITE),
                           c.rect(110, 100, 250, 130, GRAY)), with_mask=False)
full('BM_POWEROFF', lambda c: c.rect(160, 70, 200, 90, RED))
full('BM_CAUTION', lambda c: c.triangle(20, 10, 24, YELLOW))
full('BM_SERVICE', lambda c: c.rect(20, 40, 44, 64, BLUE))
full('BM_BANK_1', lambda c: c.rect(110, 130, 250, 143, SILVER))
full('BM_BANK_2', lambda c: c.rect(110, 130, 250, 156, SILVER))
full('BM_LCT', lambda c: c.rect(110, 130, 250, 160, SILVER))
full('BM_ADF', lambda c: c.rect(120, 15, 240, 30, WHITE))
full('BM_FIN1A', lambda c: c.rect(40, 20, 110, 130, SILVER))
full('BM_FIN1B', lambda c: c.rect(40, 33, 110, 143, SILVER))
full('BM_FIN2A', lambda c: c.rect(40, 40, 110, 130, SILVER))
full('BM_FIN2B', lambda c: c.rect(40, 52, 110, 143, SILVER))
full('BM_TABLE', lambda c: c.rect(110, 130, 250, 170, GRAY))
full('BM_LEFT12', lambda c: c.rect(90, 60, 110, 100, WHITE))
for n in range(1, 21):
    c = Canvas(16, 16)
    c.triangle(0, 0, 16, RED if n % 2 else GREEN)
    c.save('BM_POINT_%d' % n)
