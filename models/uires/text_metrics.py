"""Widths of texts in dialog units, as the dialog fonts of the two libraries
measure them: the English templates use "MS Shell Dlg" at 8 points, the
Japanese ones "MS UI Gothic" at 9 points (96 dots per inch). In the English
face a Latin character takes the advance of a Helvetica-metric face; in the
Japanese face a Latin character takes half the em; a full-width character
(kana, kanji, full-width forms) takes the whole em in both. So the window
layer's text measure has them, and so Wine measures them with its faces
(Liberation Sans, IPA Gothic) pixel for pixel: `fits` is the look test's and
the Wine run's rule.

The layouts size a control by `width`, the room rule they were first made
with (the English face's advances in both libraries, 7 units across for the
Japanese font, 12 % over), and are checked with the exact measure (`fits`);
make_resources.py gives a generated control the exact width (`exact_need`)
where the room rule would leave its text cut, and stops when a hand-laid
control's text is cut.
"""

# Advances of the printable ASCII characters in thousandths of an em.
_ADVANCE = [
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584]

# Advances of the Latin-1 characters 0xA0-0xFF in the English face.
_LATIN1 = [
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333, 400, 584, 333, 333,
    333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611, 667, 667, 667, 667, 667, 667, 1000, 722,
    667, 667, 667, 667, 278, 278, 278, 278, 722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722,
    722, 667, 667, 611, 556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500]

# The Latin-1 symbols of the Japanese character set: full-width in its face.
_JIS_SYMBOLS = "\u00A7\u00A8\u00B0\u00B1\u00B4\u00B6\u00D7\u00F7"

# The font of each library: (em in pixels, dialog base units x and y).
FONTS = {"us": (11, 6, 12), "jp": (12, 6, 13)}
# The room rule of the generated layouts: (em, base units x) and the margin.
_ROOM_FONTS = {"us": (11, 6), "jp": (12, 7)}
_ROOM_SLACK = 1.12


def _wide(c):
    o = ord(c)
    return (0x1100 <= o <= 0x115F or 0x2E80 <= o <= 0xA4CF or 0xAC00 <= o <= 0xD7A3 or 0xF900 <= o <= 0xFAFF
            or 0xFE30 <= o <= 0xFE4F or 0xFF00 <= o <= 0xFF60 or 0xFFE0 <= o <= 0xFFE6)


def char_pixels(c, em, lang="us"):
    o = ord(c)
    if o < 32:
        return 0
    if _wide(c):
        t = 1000
    elif lang == "jp":
        t = 1000 if c in _JIS_SYMBOLS else 500
    elif o <= 126:
        t = _ADVANCE[o - 32]
    elif 0xA0 <= o <= 0xFF:
        t = _LATIN1[o - 0xA0]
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
    """The width of a line of text in pixels, in the library's dialog font."""
    em = FONTS[lang][0]
    return sum(char_pixels(c, em, lang) for c in shown(text))


def room_pixels(units, lang):
    """Horizontal dialog units as pixels, as a dialog maps them."""
    bx = FONTS[lang][1]
    return (units * bx + 2) // 4


def fits(text, lang, units, edges=0):
    """Whether a line of text with `edges` pixels beside it (a button's
    edges, a check box's box) fits a control `units` wide."""
    return pixels(text, lang) + edges <= room_pixels(units, lang)


def exact_need(text, lang, edges=0):
    """The width in dialog units a line of text with `edges` pixels beside it
    needs, exactly."""
    return -(-(4 * (pixels(text, lang) + edges) - 2) // FONTS[lang][1])


def room_units(px, lang):
    """Pixels beside a text (a button's edges) as the room rule counts them."""
    return -(-px * 4 // _ROOM_FONTS[lang][1])


def lines(units, lang):
    """How many lines of text a label `units` high shows."""
    return ((units * FONTS[lang][2] + 4) // 8) // FONTS[lang][2]


def width(text, lang):
    """The width in dialog units the layouts' room rule gives a line of text."""
    em, bx = _ROOM_FONTS[lang]
    px = sum(char_pixels(c, em) for c in shown(text))
    return -(-int(px * _ROOM_SLACK + 0.999) * 4 // bx)
