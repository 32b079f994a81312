"""The sub-dialogs no control of the sample family opens, laid out by hand as
the others are: another family's description may open any of them from a
button or a rule. The Settings page's rotation, sort, action, command,
bypass-orientation, paper-position and authentication dialogs; the zoom of
each side; the insert-sheet, back-cover and inside-cover dialogs beside the
front cover's; remote printing with its address book; the colour matching's
defaults; the header and footer's text; the custom size typed in; the
stencil family's master printing pages; the rotation dialogs of the
printed result; the extensions' picture and the folding dialog.
page_layouts.py takes LAYOUTS and TEXTS from here (see there).

Each dialog keeps the frame of the others: a label beside its field in a
column of labels as wide as the widest label of either library
(text_metrics.py), a picture left of the choice it shows, the closing
buttons in one row at the bottom right with "Restore Defaults" at the
bottom left.
"""
import text_metrics
from dialog_frame import BUTTON_H, BUTTON_W, FIELD_H, GAP, MARGIN, closing_row, dialog_size

LAYOUTS = {}
TEXTS = {}
SEPARATORS = set()
STYLES = {}

CHECK = 12  # the box of a check box or radio button and the gap after it
DEFAULTS = ("Restore Defaults", "標準に戻す")
DEFAULTS_W = 70
PICTURE = (16, 15)  # a small picture beside its choice


def texts(did, captions):
    """The captions of a dialog's controls: {control id: (English, Japanese)}."""
    for cid, pair in captions.items():
        TEXTS[(did, cid)] = pair


def room(did, *cids, extra=0, edges=None):
    """The width the widest caption of these controls needs in either
    library, plus `extra` (a check box's box, a button's edges); with
    `edges` (those in pixels) no less than the widest needs exactly."""
    need = exact = 0
    for cid in cids:
        for lang, caption in zip(("us", "jp"), TEXTS[(did, cid)]):
            need = max(need, text_metrics.width(caption, lang))
            if edges is not None:
                exact = max(exact, text_metrics.exact_need(caption, lang, edges))
    return max(need + extra, exact)


def dialog(did, rows, width=None, height=None):
    w, h = dialog_size(rows)
    LAYOUTS[did] = (max(width or 0, w), max(height or 0, h), rows)


def labelled(did, x, y, label, field, label_w, field_w, field_h=FIELD_H):
    """A label beside its field, the label's text level with the field's."""
    return [(label, x, y + 2, label_w, 9), (field, x + label_w + 2, y, field_w, field_h)]


def closing(width, y, default=None, ids=(1, 2, 9)):
    """The closing row; a dialog too narrow for "Restore Defaults" beside
    the closing buttons grows (the buttons move right, the dialog's width
    follows its rightmost control)."""
    if default:
        width = max(width, 2 * MARGIN + DEFAULTS_W + GAP + len(ids) * (BUTTON_W + GAP) - GAP)
    return closing_row(width, y, ids=ids, left=((default, DEFAULTS_W),) if default else ())


# ---------------------------------------------------------------- Rotation (1012)
# The printed page of either orientation with its picture, and the switch
# that turns the pages.
texts(1012, {
    2177: ("Portrait pages", "縦向きのページ"), 2178: ("Landscape pages", "横向きのページ"),
    2181: ("Turn the pages by 180 degrees", "ページを180度回転する"),
})
_W = max(200, room(1012, 2181, extra=CHECK) + 2 * MARGIN)
_C = (_W - 2 * MARGIN) // 2
dialog(1012, [
    (2177, MARGIN, 7, _C - 4, 9), (2179, MARGIN, 18, 40, 26),
    (2178, MARGIN + _C, 7, _C, 9), (2180, MARGIN + _C, 18, 40, 26),
    (2181, MARGIN, 50, _W - 2 * MARGIN, 10),
    *closing(_W, 68),
], width=_W)

# ---------------------------------------------------------------- Sort (1014)
# How the copies are sorted, each way with its picture.
texts(1014, {
    2561: ("Sorting", "ソート"),
    2184: ("Standard", "標準"), 2186: ("Rotate each copy", "1部ごとに回転"), 2185: ("Shift each copy", "1部ごとにずらす"),
    2190: DEFAULTS,
})
_R = room(1014, 2184, 2186, 2185, extra=CHECK)
_W = max(240, MARGIN + 7 + PICTURE[0] + 4 + _R + 7 + MARGIN)
dialog(1014, [
    (2561, MARGIN, 7, _W - 2 * MARGIN, 72),
    (2187, MARGIN + 7, 19, *PICTURE), (2184, MARGIN + 27, 22, _R, 10),
    (2189, MARGIN + 7, 38, *PICTURE), (2186, MARGIN + 27, 41, _R, 10),
    (2188, MARGIN + 7, 57, *PICTURE), (2185, MARGIN + 27, 60, _R, 10),
    *closing(_W, 86, default=2190),
], width=_W)

# ---------------------------------------------------------------- Job actions (1016)
# The kinds of job a user may choose on the pages, each a switch, in two
# columns.
texts(1016, {
    2211: ("Merged job", "結合ジョブ"), 2212: ("Sample print", "試し印刷"), 2213: ("Held print", "保留印刷"),
    3139: ("Stored in a file", "ファイルに保存"), 2589: ("Form overlay", "フォームオーバーレイ"),
    3042: ("Hold", "保留"), 3043: ("Save", "保存"), 3109: ("Print and save", "印刷して保存"),
    2429: ("Remote printing", "リモート印刷"), 2215: ("Locked print", "機密印刷"),
    2214: DEFAULTS,
})
_ACTIONS = (2211, 2212, 2213, 3139, 2589, 3042, 3043, 3109, 2429, 2215)
_R = max(110, room(1016, *_ACTIONS, extra=CHECK))
_W = max(2 * MARGIN + 2 * _R + 8, 240)
dialog(1016, [
    *[(cid, MARGIN + (n // 5) * (_R + 8), 7 + 14 * (n % 5), _R, 10) for n, cid in enumerate(_ACTIONS)],
    *closing(_W, 80, default=2214),
], width=_W)

# ---------------------------------------------------------------- Zoom of each side (1018)
# The zoom across and down, each a number with its spin and the picture of
# its side; the page's picture beside them.
texts(1018, {
    2230: ("Zoom", "倍率"),
    2232: ("Down (%):", "縦 (%)："), 2236: ("Across (%):", "横 (%)："),
})
_L = room(1018, 2232, 2236) + 2
_G = 7 + PICTURE[0] + 4 + _L + 2 + 36 + 10 + 7
dialog(1018, [
    (2230, MARGIN, 7, _G, 52),
    (2231, MARGIN + 7, 19, *PICTURE), *labelled(1018, MARGIN + 27, 20, 2232, 2233, _L, 36),
    (2234, MARGIN + 27 + _L + 2 + 36, 20, 10, FIELD_H),
    (2235, MARGIN + 7, 37, *PICTURE), *labelled(1018, MARGIN + 27, 38, 2236, 2237, _L, 36),
    (2238, MARGIN + 27 + _L + 2 + 36, 38, 10, FIELD_H),
    (2239, MARGIN + _G + 8, 7, 40, 52),
    *closing(max(MARGIN + _G + 8 + 40 + MARGIN, 170), 66),
])

# ---------------------------------------------------------------- the cover dialogs
# The insert sheets, the back cover and the inside cover, as the front cover
# (sub_dialogs_covers_files_printer.py): the machine with its trays on the
# left, the sheet's tray and media beside it; under them the labels of the
# sheet's tray and of the document's tray, each with its picture (each label
# in two forms, of which a family shows one); what is printed on the sheet in
# a group below, each choice with its picture at the right, and a switch of
# the side printed.
COVER_W = 276


def cover_dialog(did, machine, tray, media, sheet_row, document_row, group, choices, outside, default):
    """`tray` and `media` (label, combo); `sheet_row` (picture, label,
    label); `document_row` (picture, label); `choices` (radio, picture) in
    order; `outside` a switch below them or None."""
    lw = room(did, tray[0], media[0], document_row[1]) + 2
    fw = COVER_W - MARGIN - (86 + lw + 2)
    rows = [
        (machine, MARGIN, 7, 72, 56),
        *labelled(did, 86, 7, tray[0], tray[1], lw, fw),
        *labelled(did, 86, 23, media[0], media[1], lw, fw),
        (sheet_row[0], 86, 42, *PICTURE), (sheet_row[1], 104, 45, 165, 9), (sheet_row[2], 104, 45, 165, 9),
        (document_row[0], 86, 60, *PICTURE), (document_row[1], 104, 63, lw, 9),
        (2462, 106 + lw, 63, COVER_W - MARGIN - 106 - lw, 9), (2463, 106 + lw, 63, COVER_W - MARGIN - 106 - lw, 9),
    ]
    height = 16 + 15 * len(choices) + (14 if outside else 0)
    rows.append((group, MARGIN, 77, COVER_W - 2 * MARGIN, height))
    # The choices' pictures one above the other, a unit apart: two pictures
    # 15 units high 15 apart touch, and where a unit is one and a half
    # pixels high (Wine's 12-pixel English font) one rounds onto the next.
    y = 90
    for radio, picture in choices:
        rows += [(radio, 14, y, 200, 10), (picture, COVER_W - 30, y - 3, PICTURE[0], PICTURE[1] - 1)]
        y += 15
    if outside:
        rows.append((outside, 14, y, 200, 10))
    rows += closing(COVER_W, 77 + height + 7, default=default)
    dialog(did, rows, width=COVER_W)


texts(1031, {
    2442: ("Insert tray:", "合紙トレイ："), 2862: ("Media type:", "用紙種類："),
    2518: ("Insert sheet", "合紙"), 2519: ("Insert sheet", "合紙"),
    2444: ("Document pages:", "本文："), 2462: ("Document pages", "本文"), 2463: ("Document pages", "本文"),
    2563: ("Printing on the insert sheets", "合紙への印刷"),
    2447: ("Blank", "印刷しない"), 2448: ("Print", "印刷する"),
    2449: DEFAULTS,
})
cover_dialog(1031, 2441, (2442, 2443), (2862, 2863), (2530, 2518, 2519), (2531, 2444), 2563,
             ((2447, 2445), (2448, 2446)), None, 2449)

texts(1043, {
    2750: ("Back cover tray:", "裏表紙トレイ："), 2864: ("Media type:", "用紙種類："),
    2754: ("Back cover sheet", "裏表紙"), 2760: ("Back cover sheet", "裏表紙"),
    2755: ("Document pages:", "本文："), 2462: ("Document pages", "本文"), 2463: ("Document pages", "本文"),
    2741: ("Printing on the back cover", "裏表紙への印刷"),
    2747: ("Blank", "印刷しない"), 2746: ("Front side", "表面に印刷"), 2745: ("Both sides", "両面に印刷"),
    2898: ("Print on the outside", "外側に印刷する"),
    2748: DEFAULTS,
})
cover_dialog(1043, 2749, (2750, 2752), (2864, 2865), (2751, 2754, 2760), (2757, 2755), 2741,
             ((2747, 2742), (2746, 2743), (2745, 2744)), 2898, 2748)

texts(4014, {
    2845: ("Inside cover tray:", "中表紙トレイ："), 2849: ("Media type:", "用紙種類："),
    2847: ("Inside cover sheet", "中表紙"), 2848: ("Inside cover sheet", "中表紙"),
    2851: ("Document pages:", "本文："), 2462: ("Document pages", "本文"), 2463: ("Document pages", "本文"),
    2852: ("Printing on the inside cover", "中表紙への印刷"),
    2856: ("Blank", "印刷しない"), 2857: ("Print", "印刷する"),
    2859: ("Print on the outside", "外側に印刷する"),
    2858: DEFAULTS,
})
cover_dialog(4014, 2843, (2845, 2846), (2849, 2855), (2844, 2847, 2848), (2850, 2851), 2852,
             ((2856, 2853), (2857, 2854)), 2859, 2858)

# ---------------------------------------------------------------- Remote printing (1034)
# Where the job is sent: a telephone number typed with its line, or an
# address of the address book, which its button opens.
texts(1034, {
    2482: ("Telephone number:", "電話番号："), 2483: ("Address:", "宛先："),
    2488: ("Line:", "回線："), 2487: ("Address Book...", "宛先表..."),
})
_L = room(1034, 2482, 2483, extra=CHECK)
_B = room(1034, 2487, extra=8)
_F = max(120, _B + 40)
_W = MARGIN + _L + 2 + _F + MARGIN
dialog(1034, [
    (2482, MARGIN, 9, _L, 10), (2486, MARGIN + _L + 2, 7, _F, FIELD_H),
    *labelled(1034, MARGIN + 12, 23, 2488, 2485, _L - 12, _F),
    (2483, MARGIN, 43, _L, 10), (2484, MARGIN + _L + 2, 41, _F, FIELD_H),
    (2487, _W - MARGIN - _B, 57, _B, BUTTON_H),
    *closing(_W, 79),
], width=_W)

# ---------------------------------------------------------------- Address book (1035)
# The entry in edit (name, number, line) over the list of the addresses; the
# buttons that add, change and delete an entry beside the list.
texts(1035, {
    2496: ("Name:", "名前："), 2497: ("Telephone number:", "電話番号："), 2492: ("Line:", "回線："),
    2493: ("Addresses:", "宛先一覧："),
    2499: ("&Add", "追加(&A)"), 2500: ("&Change", "変更(&C)"), 2501: ("&Delete", "削除(&D)"),
})
_L = room(1035, 2496, 2497, 2492) + 2
_B = max(60, room(1035, 2499, 2500, 2501, extra=8))
_F = 150
_W = MARGIN + _L + 2 + _F + 8 + _B + MARGIN
dialog(1035, [
    *labelled(1035, MARGIN, 7, 2496, 2494, _L, _F),
    *labelled(1035, MARGIN, 23, 2497, 2489, _L, _F),
    *labelled(1035, MARGIN, 39, 2492, 2491, _L, _F),
    (2493, MARGIN, 58, 150, 9),
    (2490, MARGIN, 69, _W - 3 * MARGIN - _B, 80),
    (2499, _W - MARGIN - _B, 69, _B, BUTTON_H), (2500, _W - MARGIN - _B, 87, _B, BUTTON_H),
    (2501, _W - MARGIN - _B, 105, _B, BUTTON_H),
    *closing(_W, 156, ids=(8, 9)),
], width=_W)

# ---------------------------------------------------------------- Colour matching's defaults (1036)
# The colour matching of the driver put back to its defaults; the dialog
# says what its button does.
texts(1036, {2575: DEFAULTS})
dialog(1036, [*closing(240, 7, default=2575)], width=240)

# ---------------------------------------------------------------- Header and footer text (1039)
texts(1039, {
    2666: ("Text:", "文字列："),
    2668: ("The text printed in the header or the footer.", "ヘッダーまたはフッターに印刷する文字列です。"),
})
_L = room(1039, 2666) + 2
_W = 260
dialog(1039, [
    *labelled(1039, MARGIN, 7, 2666, 2667, _L, _W - 2 * MARGIN - _L - 2),
    (2668, MARGIN, 25, _W - 2 * MARGIN, 18),
    *closing(_W, 48, ids=(1, 2)),
], width=_W)

# ---------------------------------------------------------------- Commands (1040)
# The command set the job starts with, for each of the two load-sharing
# modes the printer offers; each set a choice.
texts(1040, {
    2669: ("No load sharing", "負荷分散なし"), 2670: ("Load sharing, first set", "負荷分散 (1)"),
    2671: ("Load sharing, second set", "負荷分散 (2)"),
    2672: ("No load sharing", "負荷分散なし"), 2673: ("Load sharing, first set", "負荷分散 (1)"),
    2674: ("Load sharing, all trays", "負荷分散 (全トレイ)"),
    2675: DEFAULTS,
})
_R = room(1040, 2669, 2670, 2671, 2672, 2673, 2674, extra=CHECK)
_W = max(2 * MARGIN + 2 * _R + 8, 240)
dialog(1040, [
    *[(cid, MARGIN + (n // 3) * (_R + 8), 7 + 14 * (n % 3), _R, 10)
      for n, cid in enumerate((2669, 2670, 2671, 2672, 2673, 2674))],
    *closing(_W, 52, default=2675),
], width=_W)

# ---------------------------------------------------------------- Custom size typed in (1041)
# The width and length, each in its unit's field with its spin (the inch and
# other-unit fields lie on the first: one shows), the ranges under them and
# the unit button; the paper source; the orientation, each button with its
# picture (the roll-paper layouts lie on the sheet's); the list of the
# stored sizes.
texts(1041, {
    2688: ("Width:", "幅："), 2681: ("Length:", "長さ："),
    2711: ("", ""), 2710: ("", ""),
    2695: ("Unit...", "単位..."),
    2696: ("Paper source:", "給紙方法："),
    2698: ("Orientation", "用紙の向き"),
    2701: ("Portrait", "縦"), 2702: ("Landscape", "横"),
    3073: ("Portrait", "縦"), 3074: ("Landscape", "横"), 3076: ("Portrait", "縦"), 3075: ("Landscape", "横"),
    2703: ("Stored Sizes...", "登録サイズ..."),
    2704: DEFAULTS,
})
_L = room(1041, 2688, 2681, 2696) + 2
_N = 40  # a number field
_X = MARGIN + _L + 2  # the fields' column
_W = max(260, _X + 150 + MARGIN)


def _length(y, label, fields, spins, rng):
    rows = [(label, MARGIN, y + 2, _L, 9)]
    for field, spin in zip(fields, spins):
        rows += [(field, _X, y, _N, FIELD_H), (spin, _X + _N + 1, y, 10, FIELD_H)]
    rows.append((rng, _X + _N + 14, y + 2, _W - MARGIN - (_X + _N + 14), 9))
    return rows


dialog(1041, [
    *_length(7, 2688, (2689, 2690, 2691), (2692, 2693, 2694), 2711),
    *_length(23, 2681, (2682, 2683, 2684), (2685, 2686, 2687), 2710),
    (2695, _X, 39, 60, BUTTON_H),
    *labelled(1041, MARGIN, 59, 2696, 2697, _L, _W - MARGIN - _X),
    (2698, MARGIN, 77, _W - 2 * MARGIN, 36),
    (2699, MARGIN + 6, 89, 16, 18), (2701, MARGIN + 26, 93, 60, 10),
    (2700, MARGIN + 100, 89, 16, 18), (2702, MARGIN + 120, 93, 60, 10),
    (3081, MARGIN + 6, 89, 16, 18), (3073, MARGIN + 26, 93, 60, 10),
    (3082, MARGIN + 100, 89, 16, 18), (3074, MARGIN + 120, 93, 60, 10),
    (3083, MARGIN + 6, 89, 16, 18), (3076, MARGIN + 26, 93, 60, 10),
    (3084, MARGIN + 100, 89, 16, 18), (3075, MARGIN + 120, 93, 60, 10),
    (2703, MARGIN, 119, 80, BUTTON_H),
    *closing(_W, 139, default=2704),
], width=_W)

# ---------------------------------------------------------------- Bypass orientation (4013)
# Whether the bypass tray's paper is fed a set way, and which, each way with
# its picture.
texts(4013, {
    2837: ("Bypass tray paper", "手差しトレイの用紙"),
    2836: ("Feed it in a set orientation", "用紙の向きを指定する"),
    2876: ("The same for every size", "すべてのサイズで同じ"),
    2840: ("Portrait", "縦"), 2841: ("Landscape", "横"),
    2842: DEFAULTS,
})
_W = max(220, room(4013, 2836, 2876, extra=CHECK + 14) + 2 * MARGIN)
dialog(4013, [
    (2837, MARGIN, 7, _W - 2 * MARGIN, 70),
    (2836, MARGIN + 7, 20, _W - 2 * MARGIN - 14, 10),
    (2876, MARGIN + 7, 34, _W - 2 * MARGIN - 14, 10),
    (2838, MARGIN + 7, 50, 16, 18), (2840, MARGIN + 27, 54, 60, 10),
    (2839, MARGIN + 100, 50, 16, 18), (2841, MARGIN + 120, 54, 60, 10),
    *closing(_W, 84, default=2842),
])

# ---------------------------------------------------------------- Paper position (4018)
texts(4018, {
    2971: ("Set how the paper lies in the tray", "用紙の置き方を指定する"),
    2979: ("Paper position", "用紙の位置"),
    2982: ("Long edge first", "長辺から"), 2983: ("Short edge first", "短辺から"),
    2984: DEFAULTS,
})
_R = room(4018, 2982, 2983, extra=CHECK)
_W = max(220, room(4018, 2971, extra=CHECK) + 2 * MARGIN, 2 * MARGIN + 2 * (27 + _R))
dialog(4018, [
    (2971, MARGIN, 7, _W - 2 * MARGIN, 10),
    (2979, MARGIN, 22, _W - 2 * MARGIN, 38),
    (2980, MARGIN + 7, 34, 16, 18), (2982, MARGIN + 27, 38, _R, 10),
    (2981, MARGIN + 34 + _R, 34, 16, 18), (2983, MARGIN + 54 + _R, 38, _R, 10),
    *closing(_W, 67, default=2984),
])

# ---------------------------------------------------------------- Authentication (4022)
# Whether the printer asks who prints; the user's name and password, each
# with a note of what it takes.
texts(4022, {
    3000: ("Authenticate the user", "ユーザー認証を使う"),
    3002: ("User name:", "ユーザー名："), 3004: ("Up to 32 characters.", "32文字まで。"),
    3005: ("Password:", "パスワード："), 3007: ("Up to 32 characters.", "32文字まで。"),
    3001: ("", ""),
    3008: DEFAULTS,
})
_L = room(4022, 3002, 3005) + 2
_F = 110
_H = room(4022, 3004, 3007)
_W = max(240, MARGIN + _L + 2 + _F + 6 + _H + MARGIN)
dialog(4022, [
    (3000, MARGIN, 7, _W - 2 * MARGIN, 10),
    (3001, MARGIN, 22, _W - 2 * MARGIN, 2),
    *labelled(4022, MARGIN, 29, 3002, 3003, _L, _F), (3004, MARGIN + _L + 2 + _F + 6, 31, _H, 9),
    *labelled(4022, MARGIN, 45, 3005, 3006, _L, _F), (3007, MARGIN + _L + 2 + _F + 6, 47, _H, 9),
    *closing(_W, 66, default=3008),
])
SEPARATORS.add((4022, 3001))
STYLES[(4022, 3006)] = "ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP"

# ---------------------------------------------------------------- Rotation of the printed result (4026, 4028)
# How the printed result lies, a choice each; the pages of either orientation
# with their pictures; the switch that turns them. The second dialog adds
# the layouts of pages per sheet and of the booklet, each a list with its
# pictures.
texts(4026, {
    3024: ("As printed", "印刷したとおり"), 3025: ("Turned for reading", "読める向きに回転"),
    3066: ("Turn the pages by 180 degrees", "ページを180度回転する"),
    3061: ("Printed result:", "印刷結果："),
    3062: ("Portrait pages", "縦向きのページ"), 3063: ("Landscape pages", "横向きのページ"),
})
_R = room(4026, 3024, 3025, extra=CHECK)
_W = max(220, room(4026, 3066, extra=CHECK) + 2 * MARGIN, MARGIN + room(4026, 3061) + 4 + _R + MARGIN)
_C = (_W - 2 * MARGIN) // 2
_X = MARGIN + room(4026, 3061) + 4
dialog(4026, [
    (3061, MARGIN, 7, room(4026, 3061) + 2, 9),
    (3024, _X, 7, _R, 10), (3025, _X, 21, _R, 10),
    (3062, MARGIN, 38, _C - 4, 9), (3064, MARGIN, 49, 40, 26),
    (3063, MARGIN + _C, 38, _C, 9), (3065, MARGIN + _C, 49, 40, 26),
    (3066, MARGIN, 81, _W - 2 * MARGIN, 10),
    *closing(_W, 99),
])

texts(4028, {
    3089: ("Printed result", "印刷結果"),
    3087: ("As printed", "印刷したとおり"), 3088: ("Turned for reading", "読める向きに回転"),
    3090: ("Turn the pages by 180 degrees", "ページを180度回転する"),
    3091: ("", ""),
    3092: ("Portrait pages", "縦向きのページ"), 3093: ("Landscape pages", "横向きのページ"),
    3096: ("Pages per sheet", "集約"), 3101: ("Booklet", "製本"),
    3106: DEFAULTS,
})
_W = 300
_G = _W - 2 * MARGIN
_H = (_G - 8) // 2  # the two groups of layouts side by side
dialog(4028, [
    (3089, MARGIN, 7, _G, 96),
    (3087, MARGIN + 7, 20, 120, 10), (3088, MARGIN + 7 + 130, 20, _G - 144, 10),
    (3091, MARGIN + 7, 35, _G - 14, 2),
    (3092, MARGIN + 7, 41, 120, 9), (3094, MARGIN + 7, 52, 40, 26),
    (3093, MARGIN + 137, 41, _G - 144, 9), (3095, MARGIN + 137, 52, 40, 26),
    (3090, MARGIN + 7, 84, _G - 14, 10),
    (3096, MARGIN, 109, _H, 50),
    (3097, MARGIN + 7, 121, *PICTURE), (3098, MARGIN + 27, 121, *PICTURE),
    (3100, MARGIN + 7, 140, _H - 14, FIELD_H),
    (3101, MARGIN + _H + 8, 109, _H, 50),
    (3102, MARGIN + _H + 15, 121, *PICTURE), (3103, MARGIN + _H + 35, 121, *PICTURE),
    (3105, MARGIN + _H + 15, 140, _H - 14, FIELD_H),
    *closing(_W, 166, default=3106),
])
SEPARATORS.add((4028, 3091))

# ---------------------------------------------------------------- Master printing (4016, 4030)
# The stencil family's page of master printing: the preset chooser, its name
# and its two buttons at the top left with the page preview below them, as
# on the document pages; on the right the switches of the master and the
# print run, the job separator and sorting each with its picture and what it
# does, the sheets skipped, eco mode and speed. The second dialog adds the
# printing cycle and the panel's reset, in groups parted by lines.
_MASTER_TEXTS = {
    "preset": ("Preset:", "お気に入り："),
    "maintenance": ("Edit...", "編集..."), "save": ("Save...", "登録..."),
    "side": ("Print both sides of the master", "マスターの両面に印刷"),
    "auto": ("Print as soon as the master is made", "製版後すぐに印刷"),
    "separator": ("Job separator", "ジョブ区切り"),
    "sort": ("Sort the copies", "部単位で仕分ける"),
    "separator_show": ("A strip of paper between the jobs", "ジョブの間に紙片を入れます"),
    "sort_show": ("Each copy in a pile of its own", "1部ずつ仕分けます"),
    "skip": ("Skip feed", "スキップ給紙"), "skip_label": ("Sheets:", "枚数："),
    "eco": ("Eco mode", "エコモード"), "speed": ("Speed:", "速度："),
    "second": ("Second master", "セカンドマスター"),
}


def master_dialog(did, ids, extra_rows=(), extra_texts=None, borders=()):
    """The master-printing dialog `did`; `ids` names its controls by role."""
    captions = {ids[role]: _MASTER_TEXTS[role] for role in _MASTER_TEXTS}
    captions.update(extra_texts or {})
    captions[ids["default"]] = DEFAULTS
    for cid in borders:
        captions[cid] = ("", "")
    texts(did, captions)
    lw = room(did, ids["preset"]) + 2
    right = 146
    col = 340 - MARGIN - right
    cw = room(did, ids["speed"], ids["skip_label"]) + 2
    rows = [
        (ids["preset"], MARGIN, 9, lw, 9), (ids["preset_combo"], MARGIN + lw + 2, 7, 132 - lw - 2, 96),
        (ids["name"], MARGIN, 23, 132, FIELD_H),
        (ids["maintenance"], MARGIN, 39, 65, BUTTON_H), (ids["save"], MARGIN + 67, 39, 65, BUTTON_H),
        (2039, MARGIN, 58, 132, 96),
        (ids["side"], right, 7, col, 10), (ids["auto"], right, 21, col, 10),
        (borders[0], right, 36, col, 2),
        (ids["separator_picture"], right, 42, *PICTURE), (ids["separator"], right + 20, 45, col - 20, 10),
        (ids["separator_show"], right + 20, 57, col - 20, 9),
        (ids["sort_picture"], right, 70, *PICTURE), (ids["sort"], right + 20, 73, col - 20, 10),
        (ids["sort_show"], right + 20, 85, col - 20, 9),
        (borders[1], right, 99, col, 2),
        (ids["skip"], right, 105, 90, 10),
        (ids["skip_label"], right + 96, 107, cw, 9), (ids["skip_field"], right + 98 + cw, 105, 30, FIELD_H),
        (ids["skip_spin"], right + 129 + cw, 105, 10, FIELD_H),
        (ids["eco"], right, 121, 90, 10), (ids["eco_combo"], right + 96, 119, col - 96, 96),
        (ids["speed"], right, 137, cw, 9), (ids["speed_combo"], right + cw + 2, 135, col - cw - 2, 96),
        (ids["second"], right, 153, col, 10),
        *extra_rows,
        (ids["default"], MARGIN, 235, DEFAULTS_W, BUTTON_H),
    ]
    dialog(did, rows, width=340, height=256)
    for cid in borders:
        SEPARATORS.add((did, cid))


master_dialog(4016, {
    "preset": 2920, "preset_combo": 2921, "name": 2924, "maintenance": 2922, "save": 2923,
    "side": 2901, "auto": 2902, "separator": 2903, "sort": 2905, "separator_show": 2904, "sort_show": 2906,
    "separator_picture": 2925, "sort_picture": 2926, "skip": 2907, "skip_label": 2910, "skip_field": 2908,
    "skip_spin": 2909, "eco": 2911, "eco_combo": 2912, "speed": 2913, "speed_combo": 2914, "second": 2919,
    "default": 2978,
}, borders=(3021, 3022))
master_dialog(4030, {
    "preset": 3111, "preset_combo": 3112, "name": 3113, "maintenance": 3114, "save": 3115,
    "side": 3117, "auto": 3118, "separator": 3120, "sort": 3121, "separator_show": 3122, "sort_show": 3123,
    "separator_picture": 3124, "sort_picture": 3125, "skip": 3127, "skip_label": 3128, "skip_field": 3129,
    "skip_spin": 3130, "eco": 3131, "eco_combo": 3132, "speed": 3133, "speed_combo": 3134, "second": 3135,
    "default": 3136,
}, extra_rows=(
    (3116, 146, 169, 340 - MARGIN - 146, 44),
    (3137, 153, 183, 60, 9), (3138, 215, 181, 340 - MARGIN - 7 - 215, 96),
    (3201, 153, 197, 340 - MARGIN - 7 - 153, 10),
    (3175, 146, 218, 340 - MARGIN - 146, 2), (3176, 146, 218, 340 - MARGIN - 146, 2),
    (3177, 146, 218, 340 - MARGIN - 146, 2), (3178, 146, 218, 340 - MARGIN - 146, 2),
    (3179, 146, 218, 340 - MARGIN - 146, 2),
), extra_texts={
    3116: ("Printing cycle", "印刷サイクル"), 3137: ("Cycle:", "サイクル："),
    3201: ("Reset the printer's panel after the job", "ジョブの後で操作パネルを戻す"),
}, borders=(3119, 3126, 3175, 3176, 3177, 3178, 3179))

# ---------------------------------------------------------------- Extensions (4033)
# The machine with the extensions installed, and OK.
dialog(4033, [
    (3208, MARGIN, 7, 120, 90),
    *closing_row(134, 103, ids=(1,)),
])

# ---------------------------------------------------------------- Folding (4034)
# The paper size and what it is folded to; the kinds of fold, a choice each
# (the long fan, program and custom folds with their lists), the corner
# fold and the punch.
texts(4034, {
    3214: ("Paper size:", "用紙サイズ："), 3215: ("", ""),
    3216: ("Fold", "折り方"),
    3217: ("No fold", "折らない"), 3218: ("Half fold", "二つ折り"), 3219: ("Letter fold in", "三つ折り (内)"),
    3220: ("Letter fold out", "三つ折り (外)"), 3221: ("Z-fold", "Z折り"), 3228: ("Double parallel fold", "観音折り"),
    3222: ("Long fan fold:", "長尺の蛇腹折り："), 3226: ("Program fold:", "プログラム折り："),
    3224: ("Custom fold:", "ユーザー設定の折り："),
    3230: ("Fold the corner", "角を折る"), 3229: ("Punch", "パンチ"),
    3231: DEFAULTS,
})
_R = room(4034, 3217, 3218, 3219, 3220, 3221, 3228, 3222, 3226, 3224, extra=CHECK, edges=17)
_L = room(4034, 3214) + 2
_W = max(280, MARGIN + 7 + _R + 4 + 100 + 7 + MARGIN)
_LIST = MARGIN + 7 + _R + 4
dialog(4034, [
    (3214, MARGIN, 7, _L, 9), (3215, MARGIN + _L + 2, 7, _W - 2 * MARGIN - _L - 2, 9),
    (3216, MARGIN, 22, _W - 2 * MARGIN, 140),
    (3217, MARGIN + 7, 35, _R, 10), (3218, MARGIN + 7, 49, _R, 10), (3219, MARGIN + 7, 63, _R, 10),
    (3220, MARGIN + 7, 77, _R, 10), (3221, MARGIN + 7, 91, _R, 10), (3228, MARGIN + 7, 105, _R, 10),
    (3222, MARGIN + 7, 119, _R, 10), (3223, _LIST, 118, _W - MARGIN - 7 - _LIST, 96),
    (3226, MARGIN + 7, 133, _R, 10), (3227, _LIST, 132, _W - MARGIN - 7 - _LIST, 96),
    (3224, MARGIN + 7, 147, _R, 10), (3225, _LIST, 146, _W - MARGIN - 7 - _LIST, 96),
    (3230, MARGIN, 168, 120, 10), (3229, MARGIN + 130, 168, 100, 10),
    *closing(_W, 186, default=3231),
])
