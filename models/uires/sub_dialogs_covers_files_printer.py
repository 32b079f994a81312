"""The sub-dialogs of the covers and chapters, the form overlay and copy
guard, the saved settings and the printer's own settings, laid out by hand:
the front cover and the other cover and insert sheets, the chapter list, the
preset and custom-quality save dialogs, the form overlay and the copy guard,
the toner-save densities, the settings-file, import, file-choice and
spool-folder dialogs, the printer sheet's advanced settings with the setting
locks and their summary, its About, the hidden functions with the disk limit
and the password and key confirmations.
page_layouts.py takes LAYOUTS and TEXTS from here (see there).

Each dialog keeps the frame of the pages: a label beside its field in a
column of labels, the closing buttons in one row at the bottom right with
"Restore Defaults" at the bottom left. Controls of functions the sample family
does not have (its description hides them) get a place beside the ones shown
or in the place of the one they stand in for.
"""

import text_metrics
from dialog_frame import MARGIN, closing_row, dialog_size, label_field

LAYOUTS = {}
TEXTS = {}
CLOSING_BUTTONS = {}  # dialog id -> the template's own closing buttons (see page_layouts.py)
SEPARATORS = set()
# Labels of a dialog's own that no control of the driver's tables is (as
# page_layouts.LABELS): dialog id -> rows of ((English, Japanese), x, y,
# width, height).
LABELS = {}

ROW = 16  # from one row of label and field to the next
BUTTON_H = 14
DEFAULTS = ("Restore Defaults", "標準に戻す")


def dialog(did, rows, width=None, height=None):
    w, h = dialog_size(rows)
    LAYOUTS[did] = (width or w, height or h, rows)


def text(did, cid, en, ja):
    TEXTS[(did, cid)] = (en, ja)


# ---------------------------------------------------------------- the file dialogs
# The system's classic open and save dialogs on the library's templates: the
# name and the files of the folder on the left, the folder's path and its
# folders in the middle, the type of file and the drive under each; the
# dialog's own buttons (save, load, delete a settings file) in a column on
# the right, the network button under them, OK and Cancel in the bottom row.
FILE_COL = 166
ACTION_W = 80  # the action and network buttons


def file_dialog(did, actions=(), caption_actions=()):
    left, mid = MARGIN, MARGIN + FILE_COL + 8
    right = mid + FILE_COL + 8
    rows = [
        (1090, left, 7, FILE_COL, 9),
        (1152, left, 18, FILE_COL, 12),
        (1120, left, 34, FILE_COL, 80),
        (1088, mid, 7, FILE_COL, 9),
        (1121, mid, 18, FILE_COL, 96),
        (1089, left, 119, FILE_COL, 9),
        (1136, left, 130, FILE_COL, 12),
        (1091, mid, 119, FILE_COL, 9),
        (1137, mid, 130, FILE_COL, 12),
    ]
    if actions:
        for n, cid in enumerate(actions):
            rows.append((cid, right, 18 + 17 * n, ACTION_W, BUTTON_H))
        rows.append((1037, right, 128, ACTION_W, BUTTON_H))
        width = right + ACTION_W + MARGIN
        rows += closing_row(width, 152, ids=(1, 2))
    else:
        width = right - 8 + MARGIN
        rows += closing_row(width, 152, ids=(1, 2), left=((1037, ACTION_W),))
    dialog(did, rows, width=width)
    for cid, (en, ja) in caption_actions:
        text(did, cid, en, ja)


SAVE_FILE = ("&Save", "保存(&S)")
LOAD_FILE = ("&Load", "読み込み(&L)")
DELETE_FILE = ("&Delete", "削除(&D)")

file_dialog(4001)  # settings files imported as presets
file_dialog(4002, (5001, 5002, 5003), ((5001, SAVE_FILE), (5002, LOAD_FILE), (5003, DELETE_FILE)))
file_dialog(4003)  # a stamp bitmap or a colour profile
file_dialog(4007, (5003,), ((5003, DELETE_FILE),))  # where a form overlay is saved
file_dialog(4008)  # a form overlay
file_dialog(4009)  # a settings file saved

# The spool folder: the folder's path over the name it goes to, its folders
# and the drive; the default folder and the network beside them; whether the
# folder serves every printer.
dialog(4015, [
    (1088, 7, 7, 160, 9),
    (1152, 7, 18, 160, 12),
    (1121, 7, 34, 160, 90),
    (1091, 7, 129, 160, 9),
    (1137, 7, 140, 160, 12),
    (2897, 7, 158, 160, 10),
    (2887, 174, 18, ACTION_W, BUTTON_H),
    (1037, 174, 35, ACTION_W, BUTTON_H),
    *closing_row(261, 176, ids=(1, 2)),
])
text(4015, 2897, "Use this folder for all printers", "すべてのプリンターで使う")
text(4015, 2887, "Default Folder", "標準のフォルダー")

# ---------------------------------------------------------------- saving settings
# Save Preset: the name and its comment, each as wide as the longest the
# preset list keeps.
dialog(1032, [
    *label_field(7, 7, 2450, 2452, 52, 200),
    *label_field(7, 23, 2451, 2453, 52, 200),
    *closing_row(268, 44),
])
text(1032, 2450, "Name:", "名前：")
text(1032, 2451, "Comment:", "コメント：")

# Save Custom Quality: the name, then the user entries with their pictures,
# the one chosen taking the settings.
dialog(1033, [
    *label_field(7, 7, 2454, 2455, 52, 160),
    (2456, 7, 26, 214, 9),
    (2457, 7, 37, 100, 112),
    (2511, 7, 153, 214, 9),
    *closing_row(228, 176),
])
text(1033, 2454, "Name:", "名前：")
text(1033, 2456, "Save as entry:", "保存先：")
text(1033, 2511, "The settings go into the entry chosen.", "設定は選んだ項目に保存されます。")

# ---------------------------------------------------------------- the covers and chapters
# The front cover: the machine with its trays on the left, the cover's tray
# and media beside it; under them the labels of the cover's tray and of the
# document's tray, each with its picture (each label in two forms, of which
# a family shows one); what is printed on the cover in a group below, each
# choice with its picture at the right.
COVER_W = 276
dialog(1030, [
    (2430, 7, 7, 72, 56),
    *label_field(86, 9, 2438, 2440, 62, 121),
    *label_field(86, 25, 2860, 2861, 62, 121),
    (2528, 86, 42, 16, 15), (2458, 104, 45, 165, 9), (2459, 104, 45, 165, 9),
    (2529, 86, 60, 16, 15), (2439, 104, 63, 70, 9), (2462, 176, 63, 93, 9), (2463, 176, 63, 93, 9),
    (2562, 7, 70, COVER_W - 14, 56),
    (2431, 14, 83, 200, 10), (2432, COVER_W - 30, 80, 16, 15),
    (2435, 14, 98, 200, 10), (2433, COVER_W - 30, 95, 16, 15),
    (2436, 14, 113, 200, 10), (2434, COVER_W - 30, 110, 16, 15),
    *closing_row(COVER_W, 133, left=((2437, 90),)),
], width=COVER_W)
text(1030, 2438, "Cover tray:", "表紙トレイ：")
text(1030, 2860, "Media type:", "用紙種類：")
text(1030, 2562, "Printing on the cover", "表紙への印刷")
text(1030, 2431, "Blank", "印刷しない")
text(1030, 2435, "Front side", "表面に印刷")
text(1030, 2436, "Both sides", "両面に印刷")
text(1030, 2437, *DEFAULTS)
text(1030, 2458, "Cover sheet", "表紙")
text(1030, 2459, "Cover sheet", "表紙")
text(1030, 2439, "Document pages:", "本文：")
text(1030, 2462, "Document pages", "本文")
text(1030, 2463, "Document pages", "本文")

# Chapter pages: the entry being made (its pages, kind, tray, media and what
# is printed on the separator) in two columns with "Add" under them, then
# the chapter list with its column heads over the list's columns (the list
# draws its rows in columns at 24, 50, 142 and 246 of 320), "Delete" and
# "Delete All" under it. The machine and tray pictures and labels and the
# notes on duplex and pages per sheet stand beside the entry fields.
CHAPTER_W = 420
LIST_X, LIST_W = 7, CHAPTER_W - 14
COLUMN = [0, 24, 50, 142, 246]


def column_x(n):
    # The list's client area lies inside its border and left of its scroll
    # bar (about 12 units).
    return LIST_X + 2 + (LIST_W - 12) * COLUMN[n] // 320


dialog(1044, [
    (2816, 7, 7, 200, 9),
    *label_field(7, 22, 2774, 2776, 58, 130),
    *label_field(7, 38, 2779, 2781, 58, 130),
    *label_field(7, 54, 2789, 2791, 58, 130),
    *label_field(214, 22, 2769, 2771, 58, 141),
    *label_field(214, 38, 2866, 2867, 58, 141),
    (2792, 343, 53, 70, BUTTON_H),
    # pictures, tray labels and notes the sample family does not show
    (2767, 214, 56, 120, 9),
    (2777, 214, 70, 16, 15), (2778, 232, 70, 16, 15), (2801, 250, 70, 16, 15), (2806, 268, 70, 16, 15),
    (2772, 7, 72, 100, 9), (2782, 110, 72, 100, 9), (2773, 214, 88, 70, 9), (2462, 286, 88, 64, 9),
    (2463, 352, 88, 62, 9),
    (2804, 7, 88, 100, 9), (2805, 110, 88, 100, 9), (2799, 7, 104, 4, 9),
    # the list
    (2793, 7, 75, 200, 9),
    (2794, column_x(0), 88, column_x(1) - column_x(0) - 1, 9),
    (2795, column_x(1), 88, column_x(2) - column_x(1) - 1, 9),
    (2796, column_x(2), 88, column_x(3) - column_x(2) - 1, 9),
    (2797, column_x(3), 88, column_x(4) - column_x(3) - 1, 9),
    (2798, column_x(4), 88, LIST_X + LIST_W - column_x(4), 9),
    (2800, LIST_X, 99, LIST_W, 90),
    (2802, 7, 193, 70, BUTTON_H), (2803, 81, 193, 70, BUTTON_H),
    *closing_row(CHAPTER_W, 215),
], width=CHAPTER_W)
text(1044, 2816, "New chapter entry", "追加する章")
text(1044, 2774, "Pages:", "ページ：")
text(1044, 2779, "Kind:", "種類：")
text(1044, 2789, "Printing:", "印刷：")
text(1044, 2769, "Tray:", "トレイ：")
text(1044, 2866, "Media type:", "用紙種類：")
text(1044, 2792, "&Add", "追加(&A)")
text(1044, 2767, "", "")
text(1044, 2772, "Chapter sheet", "区切り紙")
text(1044, 2782, "Chapter sheet", "区切り紙")
text(1044, 2773, "Document pages:", "本文：")
text(1044, 2462, "Document pages", "本文")
text(1044, 2463, "Document pages", "本文")
text(1044, 2804, "Both sides", "両面")
text(1044, 2805, "Pages per sheet", "集約")
text(1044, 2799, "", "")
text(1044, 2793, "Chapters:", "章の一覧：")
text(1044, 2794, "No.", "番号")
text(1044, 2795, "Pages", "ページ")
text(1044, 2796, "Kind", "種類")
text(1044, 2797, "Tray", "トレイ")
text(1044, 2798, "Printing", "印刷")
text(1044, 2802, "&Delete", "削除(&D)")
text(1044, 2803, "Delete A&ll", "すべて削除(&L)")

# ---------------------------------------------------------------- form overlay
# The page with the form on the left; whether the form stands in front of
# the document and on the first page only, its name and file with "Browse"
# on the right.
dialog(1037, [
    (2039, 7, 7, 120, 92),
    (2588, 134, 7, 176, 10),
    (2587, 134, 21, 176, 10),
    *label_field(134, 39, 2583, 2584, 40, 134),
    *label_field(134, 55, 2585, 2586, 40, 134),
    (2582, 246, 71, 64, BUTTON_H),
    *closing_row(317, 106, left=((2581, 90),)),
])
text(1037, 2588, "Form in front of the document", "フォームを文書の前面に印刷")
text(1037, 2587, "First page only", "先頭ページのみ")
text(1037, 2583, "Name:", "名前：")
text(1037, 2585, "File:", "ファイル：")
text(1037, 2582, "&Browse...", "参照(&B)...")
text(1037, 2581, *DEFAULTS)

# ---------------------------------------------------------------- copy guard
# The printed page and what a copy of it shows, one over the other on the
# left; on the right the guard pattern, then the guard's text: its font,
# style and place, its size, angle and line gap each with its slider beside
# its field (the unit in the label), and how it is repeated and drawn. The
# pattern's colour, density and mask, which this family keeps fixed, stand
# in the rows of the text.
GUARD_X = 7 + 96 + 8
GUARD_COL = 250
GUARD_W = GUARD_X + GUARD_COL + 7
GX = GUARD_X + 7  # inside the groups
GUARD_LABEL = 58


def guard_slider(y, label, field, bar):
    return [
        *label_field(GX, y, label, field, GUARD_LABEL, 30),
        (bar, GX + GUARD_LABEL + 36, y, GUARD_COL - GUARD_LABEL - 50, 12),
    ]


dialog(4017, [
    # the two pages
    (2930, 7, 7, 96, 9), (2968, 87, 5, 16, 15), (2931, 7, 18, 96, 75),
    (2967, 47, 95, 16, 15),
    (2942, 7, 98, 96, 9), (2969, 87, 96, 16, 15), (2943, 7, 109, 96, 75),
    # the pattern
    (2932, GUARD_X, 7, GUARD_COL, 30),
    (2966, GX, 20, GUARD_COL - 14, 10),
    *label_field(GX, 56, 2936, 2937, GUARD_LABEL, 100),
    *guard_slider(72, 2933, 2935, 2934),
    (2939, GX, 88, 100, 10), (2938, GX + 120, 88, 110, 10),
    (2940, GX, 104, GUARD_LABEL, 9), (2941, GX + GUARD_LABEL + 2, 104, 100, 40),
    # the text
    (2944, GUARD_X, 43, GUARD_COL, 143),
    *label_field(GX, 56, 2945, 2946, GUARD_LABEL, 170),
    *label_field(GX, 72, 2947, 2948, GUARD_LABEL, 170),
    *label_field(GX, 88, 2949, 2950, GUARD_LABEL, 62),
    *label_field(GX + 125, 88, 2957, 2958, 40, 69),
    *guard_slider(104, 2951, 2953, 2952),
    *guard_slider(120, 2954, 2956, 2955),
    *guard_slider(136, 2963, 2965, 2964),
    (2972, GX, 153, GUARD_COL - 14, 2),
    (2961, GX, 159, 110, 10), (2962, GX + 115, 159, 121, 10),
    (2959, GX, 172, 110, 10), (2960, GX + 115, 172, 121, 10),
    *closing_row(GUARD_W, 192, left=((2973, 90),)),
], width=GUARD_W)
SEPARATORS.add((4017, 2972))
text(4017, 2930, "Printed page", "印刷した用紙")
text(4017, 2942, "A copy of it", "そのコピー")
text(4017, 2932, "Guard pattern", "地紋")
text(4017, 2966, "Print a guard pattern", "地紋を印刷する")
text(4017, 2936, "Colour:", "色：")
text(4017, 2933, "Density:", "濃度：")
text(4017, 2939, "Mask pattern", "マスクパターン")
text(4017, 2940, "Pattern:", "パターン：")
text(4017, 2938, "Alternate the patterns", "パターンを切り替える")
text(4017, 2944, "Guard text", "埋め込む文字")
text(4017, 2945, "Text:", "文字：")
text(4017, 2947, "Font:", "フォント：")
text(4017, 2949, "Style:", "スタイル：")
text(4017, 2957, "Position:", "位置：")
text(4017, 2951, "Size (pt):", "サイズ(pt)：")
text(4017, 2954, "Angle (°):", "角度(°)：")
text(4017, 2963, "Line gap (pt):", "行間(pt)：")
text(4017, 2972, "", "")
text(4017, 2961, "Repeat", "繰り返す")
text(4017, 2962, "Turn every other line", "交互に反転")
text(4017, 2959, "Outline", "袋文字")
text(4017, 2960, "White back", "白抜き")
text(4017, 2973, *DEFAULTS)

# ---------------------------------------------------------------- toner-save densities
# The density of text, line art and photos, each a slider from lighter to
# darker with its number beside it; the kind of density and the sample of
# the densities, which this family does not show, stand in the first row.
DENS_W = 252
DENS_BAR_X, DENS_BAR_W = 59, 150


def density_row(y, label, field, bar):
    return [(label, 7, y + 2, 50, 9), (bar, DENS_BAR_X, y, DENS_BAR_W, 12),
            (field, DENS_BAR_X + DENS_BAR_W + 4, y, 32, 12)]


dialog(4024, [
    (3160, DENS_BAR_X, 7, 60, 9), (3159, DENS_BAR_X + DENS_BAR_W - 60, 7, 60, 9),
    *label_field(7, 20, 3028, 3029, 50, 150), (3039, DENS_BAR_X + DENS_BAR_W + 4, 7, 32, 45),
    *density_row(20, 3030, 3031, 3032),
    *density_row(36, 3033, 3034, 3035),
    *density_row(52, 3036, 3037, 3038),
    *closing_row(DENS_W, 74, left=((3040, 70),)),
], width=DENS_W)
text(4024, 3028, "Adjust:", "調整：")
text(4024, 3160, "Lighter", "薄く")
text(4024, 3159, "Darker", "濃く")
text(4024, 3030, "Text:", "文字：")
text(4024, 3033, "Line art:", "線画：")
text(4024, 3036, "Photos:", "写真：")
text(4024, 3040, *DEFAULTS)

# ---------------------------------------------------------------- the printer's own settings
# Advanced (the printer sheet's Extensions...): the user authentication with
# the network key and its rule; the font reduction and the status change;
# the setting locks with the fonts and output trays (pages of this family's
# sheet) beside them. Its item table has no closing buttons: OK and Cancel
# are the template's own.
ADV_W = 280
dialog(4019, [
    (2990, 7, 7, ADV_W - 14, 74),
    (2985, 14, 20, ADV_W - 28, 10),
    (2986, 14, 34, ADV_W - 28, 10),
    *label_field(24, 50, 2987, 2988, 78, 120),
    (2989, 104, 65, ADV_W - 118, 9),
    (3210, 7, 88, ADV_W - 14, 10),
    (3023, 7, 102, ADV_W - 14, 10),
    (3140, 7, 104, 82, BUTTON_H), (2991, 93, 104, 90, BUTTON_H), (2992, 187, 104, 86, BUTTON_H),
    *closing_row(ADV_W, 126, ids=(), left=((2993, 90),)),
], width=ADV_W)
CLOSING_BUTTONS[4019] = [(cid, texts, x, y, w, h) for (cid, x, y, w, h), texts in zip(
    closing_row(ADV_W, 126, ids=(1, 2)), (("OK", "OK"), ("Cancel", "キャンセル")))]
text(4019, 2990, "User authentication", "ユーザー認証")
text(4019, 2985, "Authenticate users", "ユーザー認証を使う")
text(4019, 2986, "Encrypt with a network key", "ネットワークキーで暗号化")
text(4019, 2987, "Network key:", "ネットワークキー：")
text(4019, 2989, "Up to 32 letters, digits and symbols", "半角英数記号32文字まで")
text(4019, 2991, "Font Substitution...", "フォントの置き換え...")
text(4019, 2992, "Output Trays...", "排紙トレイ...")
text(4019, 3023, "Tell applications when the status changes", "状態の変化をアプリケーションに通知")
text(4019, 3210, "Reduce font data", "フォントデータを削減")
text(4019, 3140, "Setting &Locks...", "設定の制限(&L)...")
text(4019, 2993, *DEFAULTS)

# Setting locks: each setting that can be locked with the value it is locked
# to beside it (the resolution's, which this family does not name, stays out
# of sight); the pages-per-sheet lock of every layout; duplex; the lock of the
# document defaults in a group; the summary of the locks.
LOCK_W = 300
LOCK_BOX = 100


def lock_row(y, box, value):
    return [(box, 7, y + 1, LOCK_BOX, 10), (value, 7 + LOCK_BOX + 4, y, LOCK_W - LOCK_BOX - 18, 12)]


dialog(4031, [
    *lock_row(7, 3141, 3142),
    *lock_row(23, 3143, 3144),
    *lock_row(39, 3145, 3146),
    *lock_row(55, 3147, 3148),
    *lock_row(71, 3153, 3154),
    *lock_row(87, 3149, 3150),
    (3151, 17, 103, LOCK_W - 24, 10),
    (3152, 7, 118, LOCK_BOX, 10),
    (3155, 7, 135, LOCK_W - 14, 26),
    (3156, 14, 147, LOCK_W - 28, 10),
    (3157, 7, 167, 90, BUTTON_H),
    *closing_row(LOCK_W, 189, left=((3158, 90),)),
], width=LOCK_W)
text(4031, 3141, "Paper source", "給紙方法")
text(4031, 3143, "Job type", "印刷方法")
text(4031, 3145, "Media type", "用紙種類")
text(4031, 3147, "Resolution", "解像度")
text(4031, 3153, "Colour", "カラー")
text(4031, 3149, "Pages per sheet", "集約")
text(4031, 3151, "Every pages-per-sheet layout", "すべての集約レイアウト")
text(4031, 3152, "Both sides", "両面印刷")
text(4031, 3155, "Defaults of the documents", "文書の標準設定")
text(4031, 3156, "Lock the document defaults", "文書の標準設定を制限する")
text(4031, 3157, "&Summary...", "設定一覧(&S)...")
text(4031, 3158, *DEFAULTS)

# What the locks do, in a text of several lines tall enough to read (the
# text has no summary of its own: it shows its own lines).
READ_ONLY_TEXT = "ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP"
STYLES = {(4032, 3164): READ_ONLY_TEXT, (4027, 3086): READ_ONLY_TEXT}
# The numbers the sliders set, shown beside them; "Darker" at the right end
# of the sliders.
NUMBER_BESIDE = "ES_RIGHT | ES_READONLY | WS_BORDER"
STYLES.update({(4017, cid): NUMBER_BESIDE for cid in (2935, 2953, 2956, 2965)})
STYLES.update({(4024, cid): NUMBER_BESIDE for cid in (3031, 3034, 3037)})
STYLES[(4024, 3159)] = "SS_RIGHT"
dialog(4032, [
    (3163, 7, 7, 280, 9),
    (3164, 7, 18, 280, 80),
    *closing_row(294, 104, ids=(1,)),
])
text(4032, 3163, "The locked settings:", "制限した設定：")
text(4032, 3164,
     "A locked setting keeps the value chosen here\\nin every user's documents and presets.\\n"
     "On the document sheet its control is greyed\\nand shows the lock notice.\\n"
     "Locking the document defaults also keeps\\nevery user's stamps as they are now.",
     "制限した設定は、すべてのユーザーの文書と\\nお気に入りでここで選んだ値になります。\\n"
     "文書のプロパティでは、その設定は灰色になり、\\n制限の印が表示されます。\\n"
     "文書の標準設定を制限すると、すべての\\nユーザーのスタンプも今のまま保たれます。")

# About (printer sheet): the maker's picture beside the driver's name,
# version and copyright, a text of several lines.
dialog(4027, [
    (3085, 7, 7, 72, 40),
    (3086, 86, 7, 214, 60),
    *closing_row(307, 73, ids=(1,)),
])
text(4027, 3086,
     "KELP printer driver\\nVersion 7.62\\nCopyright (C) the makers of the KELP printers.\\nAll rights reserved.",
     "KELP プリンタードライバー\\nバージョン 7.62\\n著作権 (C) KELP プリンターの製造元\\n"
     "無断転載を禁じます。")

# Utility (the Presets page's Utility...): the job notifications, the image
# overlay with its button, the preview; the printer information.
UTIL_W = 260
dialog(4023, [
    (3014, 7, 7, UTIL_W - 14, 40),
    (3011, 14, 20, UTIL_W - 28, 10),
    (3012, 14, 33, UTIL_W - 28, 10),
    (3044, 7, 54, 150, 10), (3045, 161, 52, 92, BUTTON_H),
    (3068, 7, 70, UTIL_W - 14, 10),
    (3013, 7, 86, 130, BUTTON_H),
    *closing_row(UTIL_W, 108, left=((3020, 70),)),
], width=UTIL_W)
text(4023, 3014, "Notifications", "通知")
text(4023, 3011, "Tell me when a job has printed", "印刷が終わったら知らせる")
text(4023, 3012, "Tell me when a job meets an error", "エラーが起きたら知らせる")
text(4023, 3044, "Register an image overlay", "画像オーバーレイを登録する")
text(4023, 3045, "Image Overlay...", "画像オーバーレイ...")
text(4023, 3068, "Preview before printing", "印刷前にプレビューする")
text(4023, 3013, "Update Printer Information", "プリンター情報の更新")
text(4023, 3020, *DEFAULTS)

# Image overlay: the entry's number and name, each with its rule beside it;
# the direction of the image with its pictures.
IMG_W = 280
dialog(4025, [
    *label_field(7, 7, 3046, 3047, 60, 30),
    (3048, 101, 9, 172, 9), (3232, 101, 20, 172, 9),
    *label_field(7, 33, 3049, 3050, 60, 120),
    (3051, 191, 35, 82, 9),
    (3052, 7, 52, IMG_W - 14, 44),
    # the direction pictures are 24 pixels high: 16 units hold them at a
    # real Win32's 12-pixel line of the dialog font
    (3053, 14, 65, 120, 10), (3054, 140, 62, 16, 16), (3161, 158, 62, 16, 16),
    (3055, 14, 81, 120, 10), (3056, 140, 78, 16, 16), (3162, 158, 78, 16, 16),
    *closing_row(IMG_W, 102, left=((3057, 70),)),
], width=IMG_W)
text(4025, 3046, "Entry number:", "登録番号：")
text(4025, 3048, "The number the printer keeps the image under", "プリンターが画像を保存する番号")
text(4025, 3232, "", "")
text(4025, 3049, "Name:", "名前：")
text(4025, 3051, "Up to 64 characters", "半角64文字まで")
text(4025, 3052, "Direction of the image", "画像の向き")
text(4025, 3053, "As the page", "ページと同じ")
text(4025, 3055, "Rotated", "回転する")
text(4025, 3057, *DEFAULTS)

# The hidden functions: the list of functions, tall enough to read.
dialog(1065, [
    (2817, 7, 7, 230, 150),
    *closing_row(244, 163, ids=(1, 2)),
])

# The disk limit the hidden functions open: the field beside its label (the
# dialog's own: the driver's tables give the field none).
_DISK_LIMIT = ("Disk limit:", "ディスク上限：")
_L = max(text_metrics.width(t, lang) for lang, t in zip(("us", "jp"), _DISK_LIMIT)) + 2
dialog(4029, [
    (3110, 7 + _L + 2, 7, 120 - _L - 2, 12),
    *closing_row(134, 25, ids=(1, 2)),
], width=134)
LABELS[4029] = [(_DISK_LIMIT, 7, 9, _L, 9)]

# The confirmations of a password or key: what to do, the field, the note.
CONFIRM_W = 240


def confirmation(did, first, field, second, first_text, second_text, help_button=False):
    rows = [
        (first, 7, 7, CONFIRM_W - 14, 18),
        (field, 7, 28, 150, 12),
        (second, 7, 44, CONFIRM_W - 14, 9),
        *closing_row(CONFIRM_W, 60, ids=(1, 2)),
    ]
    dialog(did, rows, width=CONFIRM_W)
    text(did, first, *first_text)
    text(did, second, *second_text)


confirmation(4005, 2526, 2527, 2550, ("Type the password again to confirm it.", "確認のため、もう一度パスワードを入力してください。"),
             ("Up to 8 characters", "8文字まで"))
confirmation(4020, 2994, 2996, 2995,
             ("Type the password again to confirm it.", "確認のため、もう一度パスワードを入力してください。"),
             ("Up to 192 characters", "192文字まで"))
confirmation(4021, 2997, 2999, 2998,
             ("Type the network key again to confirm it.", "確認のため、もう一度ネットワークキーを入力してください。"),
             ("Up to 32 letters, digits and symbols", "半角英数記号32文字まで"))
