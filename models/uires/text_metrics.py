"""Widths of texts in dialog units, as the dialog fonts of the two libraries
measure them: the English templates use "MS Shell Dlg" at 8 points, the
Japanese ones "MS UI Gothic" at 9 points (96 dots per inch). A Latin
character takes the advance of a Helvetica-metric face, a full-width
character (kana, kanji, full-width forms) the whole em, as the window layer's
text measure has them; Windows and Wine use faces of nearly the same widths.
The layouts are checked against these widths with a margin, so that a text
keeps room when a machine's face runs a little wider.
"""

# Advances of the printable ASCII characters in thousandths of an em.
_ADVANCE = [
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584]

# The font of each library: (em in pixels, dialog base units x and y).
FONTS = {"us": (11, 6, 13), "jp": (12, 7, 14)}
# Room kept beyond the measured width (a face a little wider than the table).
SLACK = 1.12


def _wide(c):
    o = ord(c)
    return (0x1100 <= o <= 0x115F or 0x2E80 <= o <= 0xA4CF or 0xAC00 <= o <= 0xD7A3 or 0xF900 <= o <= 0xFAFF
            or 0xFE30 <= o <= 0xFE4F or 0xFF00 <= o <= 0xFF60 or 0xFFE0 <= o <= 0xFFE6)


def char_pixels(c, em):
    o = ord(c)
    if 32 <= o <= 126:
        t = _ADVANCE[o - 32]
    elif _wide(c):
        t = 1000
    elif o < 32:
        return 0
    else:
        t = 556
    return max(1, (em * t + 500) // 1000)


def shown(text):
    """The text as a control shows it: "&" marks the next character."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "&" and i + 1 < len(text):
            i += 1
        out.append(text[i])
        i += 1
    return "".join(out)


def pixels(text, lang):
    em = FONTS[lang][0]
    return sum(char_pixels(c, em) for c in shown(text))


def dlu_x(px, lang):
    """Pixels as horizontal dialog units (rounded up)."""
    bx = FONTS[lang][1]
    return -(-px * 4 // bx)


def width(text, lang, slack=True):
    """The width of a line of text in horizontal dialog units."""
    px = pixels(text, lang)
    return dlu_x(int(px * SLACK + 0.999) if slack else px, lang)
