"""The sub-dialogs of the presets, the print settings and the stamps, laid
out by hand: the preset editor, the dialogs of the Settings page's buttons
(rotation, unit, sorting, actions, custom paper sizes, user codes), the
scale, job type and About dialogs, the quality summary, the custom-quality
sheet with its dialogs, the text and image stamps and the margins.
page_layouts.py takes LAYOUTS and TEXTS from here (see there).

Each dialog's captions come first, then its rows; the label columns are as
wide as the widest of their labels in either library (text_metrics.py), so
that both languages keep room.
"""
import text_metrics
from dialog_frame import BUTTON_H, BUTTON_W, FIELD_H, MARGIN, closing_row

LAYOUTS = {}
TEXTS = {}
STYLES = {}  # (dialog, control id) -> the control's style instead of its kind's
# Labels of a dialog's own that no control of the driver's tables is (as
# page_layouts.LABELS): dialog id -> rows of ((English, Japanese), x, y,
# width, height).
LABELS = {}


def texts(dialog, captions):
    """The captions of a dialog's controls: {control id: (English, Japanese)}."""
    for cid, pair in captions.items():
        TEXTS[(dialog, cid)] = pair


def room(dialog, *cids, extra=0):
    """The width the widest caption of these controls needs in either
    library, plus `extra` (the box of a check box, a button's edges)."""
    need = 0
    for cid in cids:
        for lang, text in zip(("us", "jp"), TEXTS[(dialog, cid)]):
            need = max(need, text_metrics.width(text, lang))
    return need + extra


CHECK = 12  # the box of a check box or radio button and the gap after it
PUSH = 6  # the edges of a push button


def dialog(did, width, height, rows):
    LAYOUTS[did] = (width, height, rows)


def label_rows(did, x, y, pairs, label_w=None, field_w=120, step=16, field_h=FIELD_H):
    """Labels beside their fields, a row each from y down: pairs of (label,
    field) or (label, field, [(id, width) right of the field]). The label
    column is as wide as its widest label."""
    label_w = label_w or room(did, *[p[0] for p in pairs]) + 2
    rows = []
    for n, pair in enumerate(pairs):
        label, field = pair[0], pair[1]
        yy = y + n * step
        rows.append((label, x, yy + 2, label_w, 9))
        rows.append((field, x + label_w + 2, yy, field_w, field_h))
        ax = x + label_w + 2 + field_w
        for cid, w in (pair[2] if len(pair) > 2 else ()):
            ax += 1  # apart: dialog units round to pixels each on its own
            rows.append((cid, ax, yy, w, field_h))
            ax += w
    return rows


# ---------------------------------------------------------------- Unit (1013)
# The display unit of lengths, from the custom paper sizes' "Unit...".
texts(1013, {
    2560: ("Show lengths in", "長さの単位"),
    2182: ("Millimetres (mm)", "ミリメートル (mm)"),
    2183: ("Inches (in)", "インチ (in)"),
})
dialog(1013, 180, 75, [
    (2560, MARGIN, 7, 166, 40),
    (2182, 15, 20, 150, 10),
    (2183, 15, 32, 150, 10),
    *closing_row(180, 54),
])

# A read-only text of several lines (the settings summaries).
SUMMARY_STYLE = "ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP"

# ---------------------------------------------------------------- Edit Presets (1007)
# The preset list on the left with the buttons that move an entry; the
# chosen preset's name and comment, its settings and the buttons that act
# on it on the right.
texts(1007, {
    2147: ("Preset:", "お気に入り："),
    2149: ("Its settings:", "設定内容："),
    2705: ("Save Name", "名前を保存"),
    2143: ("Move Up", "上へ"),
    2144: ("Move Down", "下へ"),
    2140: ("Delete", "削除"),
    2141: ("Refresh", "更新"),
    2142: ("Import...", "取り込み..."),
})
_W = 316
# The comment's label is the dialog's own: the driver's tables give the
# comment field none.
_COMMENT = ("Comment:", "コメント：")
_L = max(room(1007, 2147), *(text_metrics.width(t, lang) for lang, t in zip(("us", "jp"), _COMMENT))) + 2
dialog(1007, _W, 206, [
    (2139, MARGIN, 7, 100, 150),
    (2143, MARGIN, 161, 48, BUTTON_H), (2144, 59, 161, 48, BUTTON_H),
    # the name and the comment of the preset, each beside its label
    (2147, 114, 9, _L, 9), (2145, 116 + _L, 7, _W - MARGIN - 116 - _L, FIELD_H),
    (2146, 116 + _L, 22, _W - MARGIN - 116 - _L, FIELD_H),
    (2705, _W - MARGIN - 60, 37, 60, BUTTON_H),
    (2149, 114, 56, 120, 9),
    (2148, 114, 66, _W - MARGIN - 114, 91),
    (2140, 114, 161, 60, BUTTON_H), (2141, 177, 161, 60, BUTTON_H), (2142, 240, 161, _W - MARGIN - 240, BUTTON_H),
    *closing_row(_W, 185, ids=(8, 9)),
])
STYLES[(1007, 2148)] = SUMMARY_STYLE
LABELS[1007] = [(_COMMENT, 114, 24, _L, 9)]

# ---------------------------------------------------------------- Job type details (1019)
# The names the job carries, the user id and a locked print's password (shown
# for the job types that take one); then the password and name of each kind
# of stored job, a row each under their columns' heads, and the sharing of a
# held job.
texts(1019, {
    2535: ("Document name:", "文書名："),
    2422: ("Owner:", "所有者："),
    2536: ("Job-merge file:", "ジョブ結合ファイル："),
    2611: ("User ID:", "ユーザーID："),
    # the locked print's own password, named apart from the stored jobs'
    # passwords below (which a locked print does not take)
    2244: ("Locked print password:", "機密印刷のパスワード："),
    3067: ("", ""),
    2612: ("Password", "パスワード"), 2534: ("Name", "名前"),
    2537: ("Held job:", "保留印刷："), 2242: ("Saved job:", "保存印刷："),
    3015: ("Printed and saved:", "印刷と保存："),
    3041: ("Share the held job with other users", "保留文書を他のユーザーと共有する"),
    2246: ("Restore Defaults", "標準に戻す"),
})
_W = 300
_L = room(1019, 2611, 2244, 2535, 2422, 2536, 2537, 2242, 3015) + 2
_X = MARGIN + _L + 2  # the fields' column
_F = _W - MARGIN - _X
_P = 60  # a password
dialog(1019, _W, 197, [
    *label_rows(1019, MARGIN, 7, [(2535, 2532), (2422, 2423), (2536, 2243)], label_w=_L, field_w=_F),
    *label_rows(1019, MARGIN, 55, [(2611, 2241), (2244, 2245)], label_w=_L, field_w=_P),
    (3067, MARGIN, 89, _W - 2 * MARGIN, 2),
    (2612, _X, 95, _P, 9), (2534, _X + _P + 1, 95, _F - _P - 1, 9),
    *label_rows(1019, MARGIN, 106, [(2537, 2533, ((3058, _F - _P - 1),)), (2242, 3060, ((3059, _F - _P - 1),)),
                                   (3015, 3108, ((3107, _F - _P - 1),))], label_w=_L, field_w=_P),
    (3041, _X, 156, _F, 10),
    *closing_row(_W, 176, left=((2246, 70),)),
])
SEPARATORS = {(1019, 3067)}

# ---------------------------------------------------------------- Quality summary (1020)
texts(1020, {2247: ("Settings of the print quality:", "印刷品質の設定内容：")})
dialog(1020, 240, 242, [
    (2247, MARGIN, 7, 226, 9),
    (2248, MARGIN, 18, 226, 196),
    *closing_row(240, 221, ids=(1,)),
])
STYLES[(1020, 2248)] = SUMMARY_STYLE

# ---------------------------------------------------------------- About (1025)
# The driver's name, version and copyright; the user code sent with jobs and
# the versions the printer reports.
texts(1025, {
    2360: ("KELP Printer Driver", "KELP プリンタードライバー"),
    2361: ("Version:", "バージョン："),
    2882: ("Copyright (C) Orlix Corporation. All rights reserved.", "著作権 (C) Orlix Corporation. 無断転載を禁じます。"),
    2362: ("This driver is licensed for use with the printers of the family.",
           "このドライバーは本ファミリーのプリンター用に使用が許諾されています。"),
    2363: ("KELP is a trademark of Orlix Corporation.", "KELP は Orlix Corporation の商標です。"),
    2552: ("User code:", "ユーザーコード："),
    2554: ("Printer system:", "プリンターシステム："),
    2556: ("KELP version:", "KELP バージョン："),
})
_W = 300
_L = room(1025, 2361, 2552, 2554, 2556) + 2
dialog(1025, _W, 174, [
    (2360, MARGIN, 7, _W - 2 * MARGIN, 9),
    *label_rows(1025, MARGIN, 19, [(2361, 2815)], label_w=_L, field_w=80),
    (2882, MARGIN, 39, _W - 2 * MARGIN, 9),
    (2362, MARGIN, 51, _W - 2 * MARGIN, 18),
    (2363, MARGIN, 72, _W - 2 * MARGIN, 9),
    *label_rows(1025, MARGIN, 92, [(2552, 2553), (2554, 2555), (2556, 2557)], label_w=_L, field_w=120),
    *closing_row(_W, 153, ids=(1,)),
])
for _cid in (2815, 2553, 2555, 2557):
    STYLES[(1025, _cid)] = "ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP"

# ---------------------------------------------------------------- Text stamp (1022) and image stamp (1023)
# The page with the stamp on the left, where it stands and how below it; the
# stamp's name and what it prints on the right, each slider with its value
# and unit. The original-page and two-plane switches, which belong to the
# printer stamp the sample family lacks, stand in the row of the last switch.
_STAMP_SWITCHES = {
    "tiling": ("Repeat over the page", "ページ全体に並べる"),
    "opaque": ("Opaque background", "背景を塗りつぶす"),
    "page": ("First page only", "先頭ページのみ"),
    "original": ("Original page numbers", "元のページ番号"),
    "planes": ("Print in two planes", "2プレーンで印刷"),
}


def stamp_dialog(did, w, h, position, switches, fields, sliders, buttons):
    """A stamp dialog: `position` (label, combo), `switches` the five check
    boxes in the order of _STAMP_SWITCHES, `fields` the label and field rows
    of the right column, `sliders` rows of (label, slider, number field),
    `buttons` controls in the row of the fields' last (the file's Browse)."""
    texts(did, {cid: _STAMP_SWITCHES[k] for cid, k in zip(switches, _STAMP_SWITCHES)})
    right = 136
    # A Japanese face gives a Latin letter half an em, more than the
    # measure's advances: the column keeps room for "(pt)", "(%)".
    lw = room(did, *[f[0] for f in fields], *[s[0] for s in sliders]) + 8
    fw = w - MARGIN - (right + lw + 2)
    rows = [
        (2039, MARGIN, 7, 122, 96),
        *label_rows(did, MARGIN, 108, [position], label_w=room(did, position[0]) + 2,
                    field_w=122 - room(did, position[0]) - 4),
        (switches[0], MARGIN, 126, 122, 10), (switches[1], MARGIN, 140, 122, 10),
        (switches[2], MARGIN, 154, 122, 10), (switches[3], MARGIN, 154, 122, 10),
        (switches[4], MARGIN, 154, 122, 10),
        *label_rows(did, right, 7, fields, label_w=lw, field_w=fw),
    ]
    y = 7 + 16 * len(fields)
    for cid, x, bw in buttons:
        rows.append((cid, x, y, bw, BUTTON_H))
        y += 18
    for label, slider, number in sliders:
        rows += [(label, right, y + 2, lw, 9), (slider, right + lw + 2, y, fw - 32, 12),
                 (number, w - MARGIN - 28, y, 28, FIELD_H)]
        y += 16
    rows += closing_row(w, h - MARGIN - BUTTON_H, left=((buttons_default[did], 70),))
    dialog(did, w, h, rows)


buttons_default = {1022: 2330, 1023: 2347}
texts(1022, {
    2304: ("Position:", "位置："),
    2309: ("Name:", "名前："), 2311: ("Text:", "文字："), 2313: ("Font:", "フォント："),
    2315: ("Style:", "スタイル："), 2317: ("Frame:", "枠："), 2319: ("Colour:", "色："),
    2321: ("Density (%):", "濃度 (%)："), 2324: ("Size (pt):", "サイズ (pt)："), 2327: ("Angle (°):", "角度 (°)："),
    2330: ("Restore Defaults", "標準に戻す"),
})
stamp_dialog(1022, 340, 198, (2304, 2305), (2306, 2307, 2308, 2891, 2878),
             [(2309, 2310), (2311, 2312), (2313, 2314), (2315, 2316), (2317, 2318), (2319, 2320)],
             [(2321, 2323, 2322), (2324, 2326, 2325), (2327, 2329, 2328)], [])
texts(1023, {
    2333: ("Position:", "位置："),
    2338: ("Name:", "名前："), 2340: ("Bitmap file:", "画像ファイル："), 2342: ("Browse...", "参照..."),
    2343: ("Size (%):", "サイズ (%)："),
    2347: ("Restore Defaults", "標準に戻す"),
})
stamp_dialog(1023, 340, 198, (2333, 2334), (2335, 2336, 2337, 2892, 2879),
             [(2338, 2339), (2340, 2341)], [(2343, 2345, 2344)], [(2342, 340 - MARGIN - 60, 60)])

# ---------------------------------------------------------------- Custom paper sizes (1017)
# The ten stored sizes on the left; the size in edit on the right: its name,
# tray, orientation (each button with its picture) and width and length with
# their unit. The inch and roll-paper layouts' fields are the same options as
# the first layout's and lie on them; the roll layouts' buttons and pictures,
# which the sample family lacks, lie on the first layout's.
texts(1017, {
    2228: ("Stored sizes:", "登録サイズ："),
    2229: ("Name:", "名前："), 2216: ("Paper source:", "給紙方法："),
    2676: ("Orientation", "用紙の向き"),
    2679: ("Portrait", "縦"), 2680: ("Landscape", "横"),
    3069: ("Portrait", "縦"), 3070: ("Landscape", "横"), 3071: ("Portrait", "縦"), 3072: ("Landscape", "横"),
    2223: ("Width:", "幅："), 2219: ("Length:", "長さ："),
    2222: ("", ""), 2226: ("", ""),
    2366: ("Unit...", "単位..."),
    2227: ("Restore Defaults", "標準に戻す"),
})
_W = 384
_X = 198  # the right column
_L = room(1017, 2229, 2216, 2223, 2219) + 2
_F = _W - MARGIN - (_X + _L + 2)
_N = 40  # a number field
dialog(1017, _W, 182, [
    (2228, MARGIN, 7, 184, 9),
    (2364, MARGIN, 18, 184, 118),
    (2366, MARGIN, 140, 60, BUTTON_H),
    *label_rows(1017, _X, 18, [(2229, 2365), (2216, 2217)], label_w=_L, field_w=_F),
    (2676, _X, 50, _W - MARGIN - _X, 36),
    (2677, _X + 6, 62, 16, 18), (2679, _X + 26, 66, 60, 10),
    (2678, _X + 94, 62, 16, 18), (2680, _X + 114, 66, 60, 10),
    (3077, _X + 6, 62, 16, 18), (3069, _X + 26, 66, 60, 10),
    (3078, _X + 94, 62, 16, 18), (3070, _X + 114, 66, 60, 10),
    (3079, _X + 6, 62, 16, 18), (3071, _X + 26, 66, 60, 10),
    (3080, _X + 94, 62, 16, 18), (3072, _X + 114, 66, 60, 10),
    *label_rows(1017, _X, 92, [(2223, 2224, ((2225, 10),)), (2219, 2220, ((2221, 10),))], label_w=_L, field_w=_N),
    # each unit after its spin with a gap (as the typed size's ranges stand
    # after theirs), its text on its label's line
    (2226, _X + _L + 16 + _N, 94, 40, 9), (2222, _X + _L + 16 + _N, 110, 40, 9),
    (2394, _X + _L + 2, 92, _N, FIELD_H), (2395, _X + _L + 3 + _N, 92, 10, FIELD_H),
    (2398, _X + _L + 2, 92, _N, FIELD_H), (2399, _X + _L + 3 + _N, 92, 10, FIELD_H),
    (2392, _X + _L + 2, 108, _N, FIELD_H), (2393, _X + _L + 3 + _N, 108, 10, FIELD_H),
    (2400, _X + _L + 2, 108, _N, FIELD_H), (2401, _X + _L + 3 + _N, 108, 10, FIELD_H),
    *closing_row(_W, 161, left=((2227, 70),)),
])

# ---------------------------------------------------------------- Header, footer and margins (1024)
# The header and footer on the left with the page they go on; the binding
# margins and the shift on the right, each length with its unit. The date,
# text and page-number positions and forms, which the sample family gives no
# values, stand in the row of the page number's form. Below the marker 3199 lies the band of the edge and
# corner marks and the creep, which a build without them takes away: the
# closing buttons then move up to the marker and the unit button up to the
# row of the text form's label (2664), which stands for that below the
# header and footer.
texts(1024, {
    2645: ("Header and footer", "ヘッダーとフッター"),
    2646: ("Font:", "フォント："), 2648: ("Size (pt):", "サイズ (pt)："),
    2656: ("Print page numbers", "ページ番号を印刷する"), 2659: ("Form:", "書式："),
    2893: ("Original page numbers", "元のページ番号"),
    2651: ("Print the date", "日付を印刷する"), 2652: ("Position:", "位置："), 2654: ("Form:", "書式："),
    2657: ("Position:", "位置："),
    2661: ("Print a text", "文字列を印刷する"), 2662: ("Position:", "位置："), 2664: ("Form:", "書式："),
    2510: ("Binding margin", "とじしろ"),
    2351: ("Front pages:", "表面："), 2354: ("Back pages:", "裏面："),
    2603: ("Shift", "ずらし"),
    2348: ("Binding edges:", "とじ位置："), 2358: ("Sideways:", "左右："), 2604: ("Up or down:", "上下："),
    2506: ("", ""), 2607: ("", ""), 2508: ("", ""), 2509: ("", ""),
    3199: ("", ""),
    3181: ("Edge and corner marks", "端と角のマーク"), 3209: ("Edge marks", "端のマーク"),
    3183: ("Corner marks", "角のマーク"), 3194: ("Crop marks", "トンボ"),
    3195: ("Crop marks on the first page only", "先頭ページだけトンボ"),
    3185: ("Creep", "ずれ補正"), 3186: ("Inside pages:", "内側のページ："), 3189: ("", ""),
    3190: ("Outside pages:", "外側のページ："), 3193: ("", ""),
    2505: ("Unit...", "単位..."),
    2357: ("Restore Defaults", "標準に戻す"),
})
_W = 340
_C = 160  # a column
_X = MARGIN + _C + 6  # the right column
_LL = room(1024, 2646, 2648, 2659, 2652, 2654, 2657, 2662, 2664) + 8  # room for "(pt)" as in the stamps
_LR = room(1024, 2351, 2354, 2348, 2358, 2604) + 2
_FL = _C - 12 - _LL  # a field of the left column
_U = 26  # a unit beside a length
_N = _C - 12 - _LR - 10 - _U  # a length field of the right column


def _length_row(label, field, spin, unit, y):
    return [(label, _X + 6, y + 2, _LR, 9), (field, _X + 8 + _LR, y, _N - 3, FIELD_H),
            (spin, _X + 6 + _LR + _N, y, 10, FIELD_H), (unit, _X + 8 + _LR + _N + 10, y + 2, _U - 2, 9)]


_BAND = 216  # the marker: where the band begins
dialog(1024, _W, 307, [
    (2645, MARGIN, 7, _C, 112),
    *label_rows(1024, MARGIN + 6, 20, [(2646, 2647)], label_w=_LL, field_w=_FL),
    (2648, MARGIN + 6, 38, _LL, 9), (2650, MARGIN + 8 + _LL, 36, _FL - 32, 12),
    (2649, MARGIN + _C - 34, 36, 28, FIELD_H),
    (2656, MARGIN + 6, 54, _C - 12, 10), (2893, MARGIN + 6, 54, _C - 12, 10),
    *label_rows(1024, MARGIN + 6, 68, [(2659, 2660)], label_w=_LL, field_w=_FL),
    (2651, MARGIN + 6, 86, _C - 12, 10), (2661, MARGIN + 6, 100, _C - 12, 10),
    # the positions and forms the family gives no values, on the form's row
    (2657, MARGIN + 6, 70, _LL, 9), (2658, MARGIN + 8 + _LL, 68, _FL, FIELD_H),
    (2652, MARGIN + 6, 70, _LL, 9), (2653, MARGIN + 8 + _LL, 68, _FL, FIELD_H),
    (2654, MARGIN + 6, 70, _LL, 9), (2655, MARGIN + 8 + _LL, 68, _FL, FIELD_H),
    (2662, MARGIN + 6, 70, _LL, 9), (2663, MARGIN + 8 + _LL, 68, _FL, FIELD_H),
    (2665, MARGIN + 8 + _LL, 68, _FL, FIELD_H),
    (2664, MARGIN, 123, _LL, 9),
    (2039, MARGIN, 141, _C, 70),
    (2510, _X, 7, _C, 50),
    (2507, _X + 6, 18, 16, 18),
    *_length_row(2351, 2352, 2353, 2508, 20),
    *_length_row(2354, 2355, 2356, 2509, 36),
    (2603, _X, 62, _C, 66),
    (2504, _X + 6, 73, 16, 18),
    (2348, _X + 6, 77, _LR, 9), (2349, _X + 8 + _LR, 75, _C - 14 - _LR, FIELD_H),
    *_length_row(2358, 2396, 2397, 2506, 91),
    *_length_row(2604, 2605, 2606, 2607, 107),
    # the band of the edge and corner marks and the creep
    (3199, MARGIN, _BAND, _W - 2 * MARGIN, 2),
    (3181, MARGIN, _BAND + 4, _C, 62),
    (3209, MARGIN + 6, _BAND + 16, _C - 12, 10), (3182, MARGIN + 6, _BAND + 28, 16, 18),
    (3183, MARGIN + 26, _BAND + 30, _C - 32, 10), (3184, MARGIN + 26, _BAND + 42, _C - 32, FIELD_H),
    (3194, MARGIN + 6, _BAND + 16, _C - 12, 10), (3195, MARGIN + 6, _BAND + 28, _C - 12, 10),
    (3185, _X, _BAND + 4, _C, 62),
    (3198, _X + 6, _BAND + 16, 16, 18),
    (3186, _X + 26, _BAND + 18, 60, 9), (3187, _X + 88, _BAND + 16, 30, FIELD_H),
    (3188, _X + 118, _BAND + 16, 10, FIELD_H), (3189, _X + 130, _BAND + 18, 24, 9),
    (3190, _X + 26, _BAND + 34, 60, 9), (3191, _X + 88, _BAND + 32, 30, FIELD_H),
    (3192, _X + 118, _BAND + 32, 10, FIELD_H), (3193, _X + 130, _BAND + 34, 24, 9),
    (2505, MARGIN, _BAND + 48, 60, BUTTON_H),
    *closing_row(_W, _BAND + 70, left=((2357, 70),)),
])

# ---------------------------------------------------------------- The custom-quality sheet (1021, 1038, 4010, 1029)
# Pages of their own sheet: the quality's name and colour settings, the
# colour balance with its sample, the colour matching with its profiles,
# the other settings. The controls of the settings the sample family keeps
# at their defaults (the quality mode, colour mode, dither, smoothing,
# intent, resolution code and image printing) stand in the rows of the shown
# ones.
QUALITY_W, QUALITY_H = 300, 200
_OBJECT_BUTTONS = {
    2633: ("All objects alike", "すべてのオブジェクト"), 2634: ("Each kind of object", "オブジェクトごと"),
    2635: ("Text", "文字"), 2636: ("Line art", "線画"), 2637: ("Images", "イメージ"),
}
texts(1021, {
    2261: ("This quality's settings", "この品質の設定"),
    2280: ("Name:", "名前："), 2631: ("Mode", "モード"), 3173: ("Mode:", "モード："),
    **_OBJECT_BUTTONS,
    2255: ("Colour matching:", "カラーマッチング："), 2259: ("Colour mode:", "カラーモード："),
    2820: ("Correct colours", "色を補正する"), 2283: ("Match colours", "カラーマッチングを行う"),
    2571: ("Colour management:", "カラー管理："), 2573: ("Intent:", "目的："),
    2282: ("Print black text in pure black", "黒の文字を黒だけで印刷する"),
    2875: ("Emphasise thin lines", "細線を強調する"), 2975: ("Thicker lines", "線を太くする"),
    2638: ("Correct photos automatically", "写真を自動補正する"),
    2250: ("Resolution:", "解像度："), 3200: ("", ""), 3180: ("", ""),
    2252: ("Image printing:", "イメージ印刷："), 2257: ("Dithering:", "ディザ："),
    2254: ("Restore Defaults", "標準に戻す"),
})
_L = room(1021, 2280, 2255, 2571, 3173, 2259, 2573, 2250, 2252, 2257) + 2
_X = 15 + _L + 2
_F = QUALITY_W - MARGIN - 8 - _X
_rows = [(2261, MARGIN, 4, QUALITY_W - 2 * MARGIN, 170),
         (2280, 15, 19, _L, 9), (2281, _X, 17, _F, FIELD_H),
         # what the colour settings below apply to: all objects, or the kind chosen
         (2633, 15, 35, 130, 10), (2634, 150, 35, 130, 10),
         (2635, 25, 49, 75, 10), (2636, 105, 49, 75, 10), (2637, 185, 49, 75, 10)]
for _n, (_label, _field) in enumerate([(2255, 2256), (2571, 2572)]):
    _rows += [(_label, 15, 67 + 16 * _n, _L, 9), (_field, _X, 65 + 16 * _n, _F, FIELD_H)]
# the quality mode on the name's row; the colour mode, smoothing, intent,
# resolution, image printing and dither on the colour rows
_rows += [(2631, 15, 19, _L, 9), (3173, 15, 19, _L, 9), (2632, _X, 17, _F, FIELD_H),
          (2259, 15, 67, _L, 9), (2260, _X, 65, _F, FIELD_H), (2709, _X, 65, _F, FIELD_H),
          (2250, 15, 67, _L, 9), (2251, _X, 65, _F, FIELD_H), (3200, 15, 67, _L, 9), (3180, 15, 67, _L, 9),
          (2573, 15, 83, _L, 9), (2574, _X, 81, _F, FIELD_H),
          (2252, 15, 83, _L, 9), (2253, _X, 81, _F, FIELD_H), (2257, 15, 83, _L, 9), (2258, _X, 81, _F, FIELD_H),
          (2278, _X, 81, _F, FIELD_H)]
for _n, _cid in enumerate([2820, 2283, 2282, 2875, 2638]):
    _rows.append((_cid, 15, 101 + 14 * _n, QUALITY_W - 30, 10))
_rows += [(2975, 15, 143, QUALITY_W - 30, 10),
          (2254, MARGIN, QUALITY_H - MARGIN - BUTTON_H, 70, BUTTON_H)]
dialog(1021, QUALITY_W, QUALITY_H, _rows)

# The balance: each slider with its value; red, green and blue in one row
# under their label, their sliders below, the step buttons beside them.
texts(1038, {
    **_OBJECT_BUTTONS,
    2262: ("Brightness:", "明るさ："), 2265: ("Contrast:", "コントラスト："), 2268: ("Saturation:", "彩度："),
    2271: ("Red, green, blue:", "赤、緑、青："),
    2502: ("<", "<"), 2503: (">", ">"),
    2644: ("Restore Defaults", "標準に戻す"),
})
_L = room(1038, 2262, 2265, 2268, 2271) + 2
_X = MARGIN + _L + 2
_S = QUALITY_W - MARGIN - 70 - 6 - _X - 30  # a slider
_rows = [(2249, QUALITY_W - MARGIN - 70, 7, 70, 50)]
for _n, (_label, _edit, _bar) in enumerate([(2262, 2263, 2264), (2265, 2266, 2267), (2268, 2269, 2270)]):
    _y = 9 + 18 * _n
    _rows += [(_label, MARGIN, _y + 2, _L, 9), (_bar, _X, _y, _S, 12), (_edit, _X + _S + 2, _y, 28, FIELD_H)]
_rows += [(2271, MARGIN, 66, _L, 9),
          (2272, _X, 64, 28, FIELD_H), (2274, _X + 32, 64, 28, FIELD_H), (2276, _X + 64, 64, 28, FIELD_H),
          (2502, _X + 100, 63, 20, BUTTON_H), (2503, _X + 122, 63, 20, BUTTON_H),
          (2273, _X, 82, _S + 30, 12), (2275, _X, 98, _S + 30, 12), (2277, _X, 114, _S + 30, 12),
          (2633, MARGIN, 134, 130, 10), (2634, 150, 134, 130, 10),
          (2635, MARGIN, 148, 80, 10), (2636, 92, 148, 80, 10), (2637, 177, 148, 80, 10),
          (2644, MARGIN, QUALITY_H - MARGIN - BUTTON_H, 70, BUTTON_H)]
dialog(1038, QUALITY_W, QUALITY_H, _rows)

# The colour matching: the matching (the printer's tables and the user's
# profiles) with the buttons that edit the profiles, where it is done.
texts(4010, {
    **_OBJECT_BUTTONS,
    2832: ("Colour matching:", "カラーマッチング："),
    2827: ("Add...", "追加..."), 2828: ("Delete", "削除"), 2829: ("Change...", "変更..."),
    2830: ("Match colours in the printer", "プリンターでカラーマッチングを行う"),
    2283: ("Match colours", "カラーマッチングを行う"),
    2833: ("Colour management:", "カラー管理："), 2834: ("Intent:", "目的："),
    2831: ("Restore Defaults", "標準に戻す"),
})
_L = room(4010, 2832, 2833, 2834) + 2
_X = MARGIN + _L + 2
_F = QUALITY_W - MARGIN - _X
dialog(4010, QUALITY_W, QUALITY_H, [
    (2832, MARGIN, 9, _L, 9), (2256, _X, 7, _F, FIELD_H),
    (2827, _X, 23, 60, BUTTON_H), (2828, _X + 64, 23, 60, BUTTON_H), (2829, _X + 128, 23, 60, BUTTON_H),
    (2283, MARGIN, 45, QUALITY_W - 2 * MARGIN, 10),
    (2830, MARGIN, 59, QUALITY_W - 2 * MARGIN, 10),
    (2833, MARGIN, 77, _L, 9), (2572, _X, 75, _F, FIELD_H),
    (2834, MARGIN, 93, _L, 9), (2574, _X, 91, _F, FIELD_H),
    (2633, MARGIN, 113, 130, 10), (2634, 150, 113, 130, 10),
    (2635, MARGIN, 127, 80, 10), (2636, 92, 127, 80, 10), (2637, 177, 127, 80, 10),
    (2831, MARGIN, QUALITY_H - MARGIN - BUTTON_H, 70, BUTTON_H),
])

# The other settings: the colour planes printed, toner saving, the fine
# screen, the output resolution, the TrueType fonts.
texts(1029, {
    2295: ("Colour planes printed", "印刷する色版"),
    2296: ("Cyan", "シアン"), 2297: ("Yellow", "イエロー"), 2298: ("Magenta", "マゼンタ"), 2299: ("Black", "ブラック"),
    2302: ("Save toner", "トナー節約"),
    2300: ("Fine screen (168 lines)", "高精細スクリーン (168線)"),
    2884: ("Output resolution:", "出力解像度："),
    2889: ("TrueType fonts", "TrueTypeフォント"), 2821: ("TrueType Fonts...", "TrueTypeフォント..."),
    2293: ("Images", "イメージ"), 2294: ("Application", "アプリケーション"),
    2301: ("Restore Defaults", "標準に戻す"),
})
_L = room(1029, 2302, 2884, extra=CHECK) + 2
dialog(1029, QUALITY_W, QUALITY_H, [
    (2295, MARGIN, 4, 120, 74),
    (2296, 15, 18, 100, 10), (2297, 15, 32, 100, 10), (2298, 15, 46, 100, 10), (2299, 15, 60, 100, 10),
    (2293, 15, 18, 100, 10), (2294, 15, 32, 100, 10),
    (2302, MARGIN, 86, _L, 10), (2303, MARGIN + _L + 2, 85, QUALITY_W - 2 * MARGIN - _L - 2, FIELD_H),
    (2884, MARGIN, 102, _L, 10), (2885, MARGIN + _L + 2, 101, 80, FIELD_H),
    (2300, MARGIN, 118, QUALITY_W - 2 * MARGIN, 10),
    (2889, MARGIN, 136, 100, 10), (2821, MARGIN, 134, 90, BUTTON_H),
    (2301, MARGIN, QUALITY_H - MARGIN - BUTTON_H, 70, BUTTON_H),
])

# ---------------------------------------------------------------- The quality's TrueType fonts (4004)
texts(4004, {
    2284: ("Substitute printer fonts", "プリンターフォントに置き換える"),
    2285: ("Download as outlines", "アウトラインでダウンロードする"),
    2286: ("Print as images", "イメージで印刷する"),
    2289: ("Substitutions:", "置き換え："), 2288: ("TrueType font:", "TrueTypeフォント："),
    2290: ("Printer font:", "プリンターフォント："),
    2287: ("Restore Defaults", "標準に戻す"),
})
_W = 300
_L = room(4004, 2288) + 2
dialog(4004, _W, 214, [
    (2284, MARGIN, 7, _W - 2 * MARGIN, 10), (2285, MARGIN, 20, _W - 2 * MARGIN, 10),
    (2286, MARGIN, 33, _W - 2 * MARGIN, 10),
    (2289, MARGIN, 50, 174, 9), (2385, MARGIN, 60, 174, 104),
    (2290, 185, 50, _W - MARGIN - 185, 9), (2384, 185, 60, _W - MARGIN - 185, 104),
    (2288, MARGIN, 170, _L, 9), (2291, MARGIN + _L + 2, 168, _W - 2 * MARGIN - _L - 2, FIELD_H),
    *closing_row(_W, 193, left=((2287, 70),)),
])

# ---------------------------------------------------------------- A colour profile added or changed (4011, 4012)
for _d in (4011, 4012):
    texts(_d, {2822: ("Name:", "名前："), 2824: ("Profile file:", "プロファイル："), 2826: ("Browse...", "参照...")})
    _L = room(_d, 2822, 2824) + 2
    dialog(_d, 260, 78, [
        *label_rows(_d, MARGIN, 7, [(2822, 2823), (2824, 2825)], label_w=_L, field_w=260 - 2 * MARGIN - _L - 2),
        (2826, 260 - MARGIN - 60, 39, 60, BUTTON_H),
        *closing_row(260, 57),
    ])

# ---------------------------------------------------------------- User codes (1026, 1027, 1028)
# The question before a change, the code typed, and the code confirmed.
texts(1026, {2372: ("Change the user code sent with each job?", "ジョブと一緒に送るユーザーコードを変更しますか？")})
dialog(1026, 240, 50, [(2372, MARGIN, 9, 226, 9), *closing_row(240, 29, ids=(6, 7))])
texts(1027, {
    2373: ("Enter the user code sent with each job.", "ジョブと一緒に送るユーザーコードを入力してください。"),
    2374: ("User code:", "ユーザーコード："), 2376: ("Up to 8 digits.", "8桁までの数字"),
})
_L = room(1027, 2374) + 2
dialog(1027, 240, 78, [
    (2373, MARGIN, 7, 226, 9),
    *label_rows(1027, MARGIN, 21, [(2374, 2375)], label_w=_L, field_w=70),
    (2376, MARGIN + _L + 76, 23, 226 - _L - 76, 9),
    *closing_row(240, 57, ids=(1, 2)),
])
texts(1028, {
    2377: ("User code:", "ユーザーコード："),
    2379: ("Send this user code with every job?", "このユーザーコードを送りますか？"),
})
_L = room(1028, 2377) + 2
dialog(1028, 240, 64, [
    *label_rows(1028, MARGIN, 7, [(2377, 2378)], label_w=_L, field_w=70),
    (2379, MARGIN, 25, 226, 9),
    *closing_row(240, 43, ids=(6, 7)),
])
STYLES[(1028, 2378)] = "ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP"
