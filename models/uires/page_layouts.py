"""The pages of the document and printer sheets, laid out by hand: where each
control of a page stands (dialog units) and the captions of its labels,
boxes and buttons in both libraries.

Every page of the document sheet shares one frame: the preset chooser, the
name field and the two preset buttons at the top left, the page preview below
them and "Restore Defaults" at the bottom left; the settings of the page stand
in the columns to the right, each label beside its control in a column of
labels, the pictures of the values right of their lists. A control that the
sample family does not have (its description hides it) still gets a place,
mostly the place of the control it stands in for.

make_resources.py writes the templates of these dialogs from here; every
control of a listed dialog in dialogs.txt must have a place here, or the
script stops and names it.
"""

PAGE_W, PAGE_H = 340, 256  # the document sheet's pages

# Captions: control id -> (English, Japanese). A dialog can give a control
# its own caption under (dialog id, control id).
TEXTS = {
    # the frame of the document pages
    2035: ("Preset:", "お気に入り："), 2077: ("Preset:", "お気に入り："), 2094: ("Preset:", "お気に入り："),
    2108: ("Preset:", "お気に入り："), 2712: ("Preset:", "お気に入り："), 2005: ("Preset name:", "名前："),
    2034: ("Restore Defaults", "標準に戻す"), 2076: ("Restore Defaults", "標準に戻す"),
    2093: ("Restore Defaults", "標準に戻す"), 2107: ("Restore Defaults", "標準に戻す"),
    2119: ("Restore Defaults", "標準に戻す"), 2721: ("Restore Defaults", "標準に戻す"),
    2138: ("Restore Defaults", "標準に戻す"), 2161: ("Restore Defaults", "標準に戻す"),
    2176: ("Restore Defaults", "標準に戻す"), 2210: ("Restore Defaults", "標準に戻す"),
    2386: ("Restore Defaults", "標準に戻す"),
    3016: ("About...", "バージョン情報..."), 3017: ("About...", "バージョン情報..."),
    2112: ("About...", "バージョン情報..."), 2706: ("About...", "バージョン情報..."),
    2003: ("Change...", "変更..."), 3010: ("Utility...", "ユーティリティー..."),
    2014: ("Settings...", "初期設定..."),
    # the preset buttons show pictures; the value texts are the driver's
    **{cid: ("", "") for cid in (2002, 2037, 2038, 2079, 2080, 2096, 2097, 2114, 2115, 2714, 2715, 2425, 2428)},
    # presets (1001)
    2558: ("Copies", "部数"), 2024: ("Orientation", "印刷の向き"), 2028: ("Copies:", "部数："),
    2031: ("Job type:", "印刷方法："), 2033: ("Details...", "詳細..."), 2012: ("Colour:", "カラー："),
    2016: ("Paper size:", "原稿サイズ："), 2019: ("Zoom:", "倍率："), 2022: ("Output size:", "出力用紙："),
    2008: ("Media type:", "用紙種類："), 2006: ("Paper source:", "給紙方法："), 2010: ("Output tray:", "排紙先："),
    2414: ("Vertical:", "縦："), 2416: ("Horizontal:", "横："),
    # basic (1002)
    2054: ("Orientation", "印刷の向き"), 2559: ("Copies", "部数"), 2058: ("Copies:", "部数："),
    2046: ("Paper size:", "原稿サイズ："), 2052: ("Output size:", "出力用紙："), 2069: ("Scale", "拡大縮小"),
    2048: ("Zoom:", "倍率："), 2418: ("Vertical:", "縦："), 2420: ("Horizontal:", "横："),
    2075: ("Centre on page", "中央に配置"), 2063: ("Media type:", "用紙種類："),
    2061: ("Paper source:", "給紙方法："), 2065: ("Output tray:", "排紙先："), 2043: ("Colour:", "カラー："),
    2040: ("Job type:", "印刷方法："), 2042: ("Details...", "詳細..."), 2071: ("Front cover", "表紙"),
    2072: ("Cover...", "表紙..."), 2073: ("Insert sheets", "合紙"), 2074: ("Sheets...", "合紙..."),
    3202: ("Extensions...", "拡張機能..."),
    # layout (1003)
    2082: ("Pages per sheet", "集約"), 2403: ("Pages:", "ページ数："), 2084: ("Frame lines", "枠線"),
    2900: ("Repeat", "繰り返し"), 2086: ("Print on both sides", "両面印刷"), 2404: ("Binding:", "とじ方向："),
    2103: ("Binding margin", "とじしろ"), 2471: ("Front:", "表面："), 2472: ("Back:", "裏面："),
    2104: ("Margins...", "とじしろ..."), 2473: ("Shift right:", "右へ："), 2601: ("Shift down:", "下へ："),
    2424: ("Paper size:", "原稿サイズ："), 2427: ("Output size:", "出力用紙："),
    2088: ("Watermark", "スタンプ"), 2090: ("Edit...", "編集..."), 2406: ("Delete", "削除"),
    2407: ("Form overlay...", "オーバーレイ..."), 2091: ("Text stamp...", "文字スタンプ..."),
    2092: ("Image stamp...", "画像スタンプ..."), 2928: ("Copy guard", "不正コピー防止"),
    2929: ("Copy guard...", "不正コピー防止..."),
    # finishing (1004)
    2106: ("Collate", "ソート"), 2871: ("Separator sheets", "区切り紙"),
    2872: ("Sheets per separator:", "区切りの間隔："), 2099: ("Staple", "ステープル"),
    2474: ("Position:", "位置："), 2101: ("Punch", "パンチ"), 2475: ("Position:", "位置："),
    2894: ("Z-fold", "Z折り"), 2899: ("Fold:", "折り方："), 2880: ("Printer stamp", "プリンタースタンプ"),
    3212: ("Folding", "折り"), 3213: ("Folding...", "折り..."),
    # covers and inserts (1042)
    2814: ("Settings...", "設定..."), 2724: ("Back cover", "裏表紙"), 2725: ("Settings...", "設定..."),
    2868: ("Inside cover", "中表紙"), 2869: ("Settings...", "設定..."), 2726: ("Chapter pages", "章区切り"),
    2727: ("Settings...", "設定..."), 2808: ("Settings...", "設定..."),
    (1042, 2071): ("Front cover", "表紙"), (1042, 2073): ("Insert sheets", "合紙"),
    2734: ("Chapters", "章"), 2732: ("No.", "No."), 2735: ("Pg.", "頁"), 2736: ("Kind", "種類"),
    2737: ("", ""), 2739: ("Tray", "トレイ"), 2740: ("Printing", "印刷"),
    # other (1005)
    2818: ("Rotate index paper", "インデックス紙を回転"), 2807: ("Index paper", "インデックス紙"),
    2110: ("Output face down", "フェイスダウン排紙"), 2111: ("Ordered output", "順序出力"),
    2116: ("Collate in application", "アプリケーションで部単位"), 2870: ("No jam recovery", "ジャム復帰なし"),
    3196: ("Output face up", "フェイスアップ排紙"), 2478: ("Spool as EMF", "EMFスプール"),
    2479: ("Reverse order", "逆順で印刷"), 2888: ("Skip blank pages", "白紙を印刷しない"),
    2113: ("Settings Files...", "設定ファイル..."), 2118: ("Emulation:", "エミュレーション："),
    # print quality (1006)
    2120: ("Print mode", "印刷モード"), 3165: ("Print balance", "印刷バランス"), 3167: ("Media type", "用紙種類"),
    3168: ("", ""), 2129: ("", ""), 3174: ("", ""), 2130: ("Colour balance", "カラーバランス"),
    2405: ("Toner save", "トナー節約"), 3172: ("Ink save", "インク節約"), 3026: ("Density:", "濃度："),
    2133: ("User settings", "ユーザー設定"), 2131: ("Standard", "標準"), 2132: ("Vivid", "鮮やか"),
    3197: ("User", "ユーザー設定"), 2136: ("Save...", "登録..."), 2137: ("Summary...", "設定一覧..."),
    # settings (1010)
    2151: ("Printable area:", "印刷範囲："), 2517: ("Show settings as", "表示方法"),
    3211: ("Nearest standard size", "近い定形サイズ"), 2570: ("User Code...", "ユーザーコード..."),
    3009: ("Authentication...", "認証..."), 2153: ("Rotation...", "回転..."), 2154: ("Commands...", "コマンド..."),
    2155: ("Sort...", "ソート..."), 2156: ("Output Trays...", "排紙トレイ..."),
    2835: ("Bypass Orientation...", "手差しの向き..."), 2915: ("Paper Position...", "用紙の位置..."),
    2877: ("Fit A4 and Letter", "A4とレターを合わせる"), 2157: ("Actions...", "動作..."),
    2158: ("Custom Sizes...", "ユーザー定義サイズ..."), 2159: ("Installed options", "オプション構成"),
    3204: ("Extensions...", "拡張機能..."), 2160: ("Options...", "オプション..."),
    2886: ("Spool Folder...", "スプールフォルダー..."), 2516: ("Memory:", "メモリー："),
    2613: ("", ""), 2614: ("", ""), 2615: ("", ""), 2616: ("", ""), 2540: ("", ""),
    2410: ("Tray 1", "トレイ1"), 2412: ("Tray 2", "トレイ2"), 2413: ("Tray 3", "トレイ3"), 2538: ("Tray 4", "トレイ4"),
    2539: ("Large capacity tray", "大容量トレイ"), 2411: ("Bypass tray", "手差しトレイ"), 2566: ("", ""), 2770: ("", ""),
    2240: ("User ID:", "ユーザーID："),
    # options (1011)
    2163: ("Options:", "オプション："), 2618: ("Total memory:", "総メモリー："), 2619: ("", ""), 2620: ("", ""),
    2621: ("", ""), 2165: ("Paper trays:", "給紙トレイ："), 2167: ("Paper size:", "用紙サイズ："),
    2169: ("Media type:", "用紙種類："), 2171: ("Feed direction", "給紙方向"),
    2551: ("Lock the trays", "トレイをロック"), 3206: ("Extensions...", "拡張機能..."),
    # fonts (1009)
    2380: ("TrueType font:", "TrueTypeフォント："), 2381: ("Printer font:", "プリンターフォント："),
    2382: ("Substitution:", "置き換え："),
    # user code (1008)
    2367: ("Use the server's user code", "サーバーのユーザーコードを使う"),
    2368: ("Send a user code", "ユーザーコードを送る"), 2369: ("User code:", "ユーザーコード："),
    2371: ("Change...", "変更..."),
    # output trays (1015): the family's three trays first, named as the
    # output tray lists name them
    2192: ("Main tray:", "本体トレイ："), 2194: ("Finisher upper tray:", "フィニッシャー上トレイ："),
    2196: ("Finisher shift tray:", "フィニッシャーシフトトレイ："),
    2198: ("Tray 4:", "トレイ4："), 2200: ("Tray 5:", "トレイ5："), 2202: ("Tray 6:", "トレイ6："),
    2204: ("Tray 7:", "トレイ7："), 2206: ("Tray 8:", "トレイ8："), 2208: ("Tray 9:", "トレイ9："),
}

# Owner-drawn push buttons: they show a picture (their node's values).
OWNER_DRAWN_BUTTONS = {2002, 2037, 2038, 2079, 2080, 2096, 2097, 2114, 2115, 2714, 2715}

# Static texts drawn as etched lines between the sections of a page.
SEPARATORS = {2522, 2523, 2524, 2525, 2896, 2881, 3018}

# Labels of a page's own that no control of the driver's tables is: a field
# the tables give no label gets one here. Dialog id -> rows of ((English,
# Japanese), x, y, width, height).
LABELS = {}

# Closing buttons of a dialog's own that the driver's tables do not list (a
# dialog whose item table has no OK or Cancel still closes by a button a
# person sees; the dialog manager turns their clicks into IDOK and IDCANCEL
# as it does Enter and Escape). Dialog id -> rows of (control id, (English,
# Japanese), x, y, width, height).
CLOSING_BUTTONS = {}

LAYOUTS = {}


def page(dialog, width, height, rows):
    LAYOUTS[dialog] = (width, height, rows)


def preset_frame(label, combo, name, maintenance, save, preview=2039, top=7):
    """The preset chooser and its name field beside their label, the preset
    buttons below them, and the page preview."""
    lw = 48  # the label: the Japanese caption's width
    return [
        (label, 7, top + 2, lw, 24),
        (combo, 9 + lw, top, 118 - lw, 12),
        (name, 9 + lw, top + 15, 118 - lw, 12),
        (maintenance, 97, top + 30, 14, 14),
        (save, 113, top + 30, 14, 14),
        (preview, 7, top + 48, 120, 76),
    ]


LABEL_X, FIELD_X, FIELD_W, PIC_X = 134, 198, 120, 322


def field_row(y, label, field, picture=None, field_w=FIELD_W):
    rows = [(label, LABEL_X, y + 2, FIELD_X - LABEL_X - 2, 10), (field, FIELD_X, y, field_w, 12)]
    if picture:
        # 11 units: the value pictures are 16 pixels high, and a real
        # Win32's line of the dialog font may be 12 pixels (16.5 pixels)
        rows.append((picture, PIC_X, y + 1, 11, 11))
    return rows


# ---------------------------------------------------------------- Presets
page(1001, PAGE_W, PAGE_H, [
    # the preset list down to the buttons: its cells are 107 pixels high, and
    # three show whole at 12 pixels a line of the dialog font
    (2001, 7, 7, 120, 222),
    (2005, LABEL_X, 214, 62, 10), (2408, FIELD_X, 212, 104, 12), (2002, 305, 211, 14, 14),
    (2034, 7, 235, 90, 14),
    (2003, 101, 235, 64, 14),
    (2014, 101, 235, 64, 14),
    (2024, 134, 4, 98, 46),
    (2026, 141, 17, 56, 10),
    (2027, 141, 32, 56, 10),
    (2025, 206, 16, 20, 20),
    (2558, 236, 4, 97, 46),
    (2028, 242, 19, 34, 9),
    (2029, 278, 17, 29, 12),
    (2030, 308, 17, 10, 12),
    *field_row(56, 2016, 2017, 2015),
    (2018, PIC_X, 68, 11, 5),
    *field_row(72, 2022, 2023, 2021),
    (2019, LABEL_X + 10, 90, 52, 9), (2020, FIELD_X, 88, 36, 12),
    (2414, LABEL_X + 10, 106, 52, 9), (2415, FIELD_X, 104, 36, 12),
    (2416, 242, 106, 44, 9), (2417, 290, 104, 36, 12),
    *field_row(124, 2008, 2009),
    *field_row(140, 2006, 2007),
    *field_row(156, 2010, 2011),
    *field_row(172, 2012, 2013, 2707),
    *field_row(188, 2031, 2032, field_w=80),
    (2033, 281, 187, 52, 14),
    (3010, 169, 235, 82, 14),
    (3016, 255, 235, 78, 14),
])

# ---------------------------------------------------------------- Basic
page(1002, PAGE_W, PAGE_H, [
    *preset_frame(2035, 2036, 2388, 2037, 2038),
    (2071, 7, 137, 78, 10), (2072, 87, 135, 40, 14),
    (2073, 7, 137, 78, 10), (2074, 87, 135, 40, 14),
    (2067, 31, 158, 72, 56),
    (3203, 7, 158, 120, 58), (3202, 67, 215, 60, 14),
    (2076, 7, 235, 90, 14),
    (2054, 134, 4, 98, 46),
    (2026, 141, 17, 56, 10),
    (2027, 141, 32, 56, 10),
    (2055, 206, 16, 20, 20),
    (2559, 236, 4, 97, 46),
    (2058, 242, 19, 34, 9),
    (2059, 278, 17, 29, 12),
    (2060, 308, 17, 10, 12),
    *field_row(56, 2046, 2017, 2045),
    (2068, PIC_X, 68, 11, 5),
    *field_row(72, 2052, 2053, 2051),
    (2069, LABEL_X, 89, 62, 10), (2070, FIELD_X, 88, FIELD_W, 12),
    (2048, LABEL_X + 10, 106, 52, 9), (2049, FIELD_X, 104, 35, 12), (2050, 234, 104, 10, 12),
    (2075, 252, 105, 81, 10),
    (2418, LABEL_X + 10, 122, 52, 9), (2419, FIELD_X, 120, 36, 12),
    (2420, 242, 122, 44, 9), (2421, 290, 120, 36, 12),
    *field_row(140, 2063, 2064),
    *field_row(156, 2061, 2007, 2056),
    *field_row(172, 2065, 2066, 2057),
    *field_row(188, 2043, 2044, 2708),
    *field_row(204, 2040, 2041, field_w=80),
    (2042, 281, 203, 52, 14),
    (3017, 255, 235, 78, 14),
])

# ---------------------------------------------------------------- Layout
page(1003, PAGE_W, PAGE_H, [
    *preset_frame(2077, 2078, 2389, 2079, 2080),
    (2424, 7, 138, 50, 9), (2425, 59, 138, 68, 9),
    (2426, 59, 148, 11, 6),
    (2427, 7, 156, 50, 9), (2428, 59, 156, 68, 9),
    (2093, 7, 235, 90, 14),
    # pages per sheet
    (2082, 134, 7, 97, 10),
    (2403, 140, 23, 40, 10), (2083, 182, 21, 49, 12),
    (2900, 144, 37, 87, 10),
    (2084, 144, 37, 87, 10),
    (2085, 144, 50, 87, 92),
    (2466, 144, 50, 87, 92),
    (2522, 134, 146, 97, 2),
    # both sides
    (2086, 134, 151, 97, 10),
    (2404, 144, 165, 87, 9),
    (2087, 144, 175, 87, 66),
    (2467, 144, 175, 87, 66),
    (2523, 134, 246, 97, 2),
    # margins and shift
    (2103, 236, 7, 97, 10),
    (2471, 246, 23, 40, 9), (2468, 288, 21, 45, 12),
    (2472, 246, 39, 40, 9), (2469, 288, 37, 45, 12),
    (2104, 246, 53, 87, 14),
    (2473, 236, 75, 50, 9), (2470, 288, 73, 45, 12),
    (2601, 236, 91, 50, 9), (2602, 288, 89, 45, 12),
    # watermark, then the copy guard with its picture
    (2088, 236, 108, 97, 10),
    (2089, 246, 121, 87, 12),
    (2090, 246, 136, 42, 14), (2406, 291, 136, 42, 14),
    (2091, 246, 152, 87, 14),
    (2092, 246, 168, 87, 14),
    (2407, 246, 184, 87, 14),
    (2928, 236, 206, 82, 10), (2974, 322, 206, 11, 10), (2929, 246, 219, 87, 14),
])

# ---------------------------------------------------------------- Finishing
# Collating, then stapling and punching side by side with the positions
# their lists offer; the separator sheets, folding and printer stamp this
# family lacks stand in the rows below.
page(1004, PAGE_W, PAGE_H, [
    *preset_frame(2094, 2095, 2390, 2096, 2097),
    (2107, 7, 235, 90, 14),
    (2106, 134, 7, 199, 10),
    (2524, 134, 22, 199, 2),
    (2099, 134, 28, 97, 10),
    (2474, 144, 43, 87, 9),
    (2100, 144, 53, 87, 82),
    (2476, 144, 53, 87, 82),
    (2101, 236, 28, 97, 10),
    (2475, 246, 43, 87, 9),
    (2102, 246, 53, 87, 82),
    (2477, 246, 53, 87, 82),
    (2525, 134, 141, 199, 2),
    (2871, 134, 147, 199, 10),
    (2872, 144, 163, 110, 9), (2873, 256, 161, 29, 12), (2874, 286, 161, 10, 12),
    (2894, 134, 147, 97, 10),
    (2899, 144, 162, 87, 9),
    (2895, 144, 172, 87, 50),
    (2896, 134, 141, 199, 2),
    (2881, 134, 141, 199, 2),
    (2880, 236, 147, 97, 10),
    (3212, 236, 162, 97, 10), (3213, 246, 176, 87, 14),
])

# ---------------------------------------------------------------- Covers and Inserts
# Each kind of extra sheet with its settings button, then the chapter list;
# the back cover, inside cover and insert sheets this family lacks stand in
# the rows of the others.
page(1042, PAGE_W, PAGE_H, [
    *preset_frame(2712, 2713, 2733, 2714, 2715),
    (2721, 7, 235, 90, 14),
    (2071, 134, 9, 140, 10), (2814, 278, 7, 55, 14),
    (2726, 134, 26, 140, 10), (2727, 278, 24, 55, 14),
    (2724, 134, 9, 140, 10), (2725, 278, 7, 55, 14),
    (2868, 134, 26, 140, 10), (2869, 278, 24, 55, 14),
    (2073, 134, 26, 140, 10), (2808, 278, 24, 55, 14),
    (2734, 134, 47, 199, 9),
    # the heads over the list's columns, which the chapter module draws at
    # fixed shares of a row (24, 50, 142 and 246 of 320): the number, the
    # page, the kind, the tray and the printing
    (2732, 134, 60, 15, 10), (2735, 150, 60, 15, 10), (2736, 166, 60, 50, 10), (2737, 218, 60, 3, 10),
    (2739, 222, 60, 62, 10), (2740, 286, 60, 47, 10),
    (2813, 134, 72, 199, 130),
    (2738, 134, 207, 120, 14),
])

# ---------------------------------------------------------------- Other
# The spooling switches of this family, then the settings files; the output
# switches it lacks stand in the rows of the others.
page(1005, PAGE_W, PAGE_H, [
    *preset_frame(2108, 2109, 2391, 2114, 2115),
    (2119, 7, 235, 90, 14),
    (2479, 134, 7, 199, 10),
    (2888, 134, 22, 199, 10),
    (2116, 134, 7, 199, 10),
    (2478, 134, 22, 199, 10),
    (2818, 134, 7, 199, 10),
    (2807, 134, 22, 199, 10),
    (2110, 134, 7, 199, 10),
    (2111, 134, 22, 199, 10),
    (2870, 134, 7, 199, 10),
    (3196, 134, 22, 199, 10),
    (2118, 134, 40, 74, 9), (2117, 210, 38, 108, 12),
    (2113, 134, 40, 90, 14),
])

# ---------------------------------------------------------------- Print Quality
# The print modes, each with its picture left of its button; the colour
# balance and the toner save on the right; the user's stored qualities below.
_MODES = [(2121, 2122), (2123, 2126), (2124, 2127), (2125, 2128), (2564, 2565), (2890, 2883), (2480, 2481)]
page(1006, PAGE_W, PAGE_H, [
    (2120, 7, 4, 160, 108),
    *[row for i, (pic, radio) in enumerate(_MODES)
      for row in ((pic, 14, 15 + 16 * min(i, 5), 16, 15), (radio, 34, 18 + 16 * min(i, 5), 128, 10))],
    (2977, 34, 98, 128, 10),
    (2129, 14, 98, 148, 9),
    (2130, 173, 4, 160, 56),
    (2131, 180, 17, 148, 10), (2132, 180, 31, 148, 10), (3197, 180, 45, 148, 10),
    (3165, 173, 4, 160, 56),
    (3166, 180, 15, 16, 15), (3167, 200, 15, 60, 9), (3168, 262, 15, 66, 9),
    (3169, 180, 31, 148, 10), (3170, 180, 31, 148, 10), (3171, 180, 31, 148, 10), (3174, 180, 45, 148, 9),
    (2405, 173, 68, 160, 10),
    (3172, 173, 68, 160, 10),
    (3026, 183, 84, 40, 9), (3027, 225, 82, 108, 12),
    (2135, 225, 82, 108, 12),
    (2133, 7, 120, 160, 10),
    (2134, 17, 134, 150, 80),
    (2136, 173, 134, 70, 14),
    (2137, 263, 235, 70, 14),
    (2138, 7, 235, 90, 14),
])

# ---------------------------------------------------------------- Settings
# The device settings: the printable area and the sheet style on the left,
# the dialogs of the printer's settings as a column of buttons in the middle,
# the installed options (machine picture and tray labels) on the right. The
# dialog is also a sub-dialog: its closing buttons stand at the bottom right,
# in the row of the page's own buttons, and stay hidden on a page; the page is
# as tall as the others, so that its buttons stand where theirs do.
_BUTTONS = [2570, 2156, 2158, 2160, 2886]
_LACKED = [3009, 2153, 2154, 2155, 2835, 2915, 2157]
page(1010, PAGE_W, PAGE_H, [
    (2151, 7, 9, 60, 10), (2152, 69, 7, 90, 12),
    (2877, 7, 25, 140, 10), (3019, 148, 24, 11, 10),
    (3211, 7, 40, 152, 10),
    (2517, 7, 56, 152, 64),
    (2512, 14, 69, 16, 15), (2514, 34, 72, 120, 10),
    (2513, 14, 93, 16, 15), (2515, 34, 96, 120, 10),
    (2240, 7, 130, 70, 10), (2241, 79, 128, 80, 12), (2409, 79, 144, 80, 12),
    *[(cid, 163, 7 + 17 * i, 92, 14) for i, cid in enumerate(_BUTTONS)],
    *[(cid, 163, 7 + 17 * len(_BUTTONS), 92, 14) for cid in _LACKED],
    (3204, 163, 211, 92, 14), (3205, 163, 211, 11, 10),
    (2159, 258, 4, 75, 140),
    (2150, 260, 15, 72, 56),
    (2410, 260, 76, 72, 9), (2412, 260, 86, 72, 9), (2413, 260, 96, 72, 9), (2538, 260, 106, 72, 9),
    (2539, 260, 116, 72, 9), (2411, 260, 126, 72, 9),
    (2540, 260, 136, 72, 9), (2566, 260, 136, 72, 9), (2770, 260, 136, 72, 9),
    (2516, 260, 146, 72, 9), (2613, 260, 146, 72, 9), (2614, 260, 146, 72, 9), (2615, 260, 146, 72, 9),
    (2616, 260, 146, 72, 9),
    (3018, 7, 230, 326, 2),
    (2161, 7, 235, 90, 14), (2112, 101, 235, 78, 14),
    (1, 183, 235, 46, 14), (2, 233, 235, 46, 14), (9, 283, 235, 50, 14),
])
# The second user-id field is the one a sample print sends.
LABELS[1010] = [(("Sample print ID:", "試し印刷のID："), 7, 146, 70, 10)]

# ---------------------------------------------------------------- Options (printer sheet)
# The installed options as a check list beside the machine picture; the
# memory; the paper trays with the paper, media and feed direction of the
# tray chosen in the tree.
page(1011, PAGE_W, PAGE_H, [
    (2162, 7, 7, 72, 56),
    (3207, 7, 70, 11, 10), (3206, 7, 70, 72, 14),
    (2163, 86, 7, 150, 10), (2164, 86, 17, 150, 70),
    (2618, 243, 7, 90, 10), (2617, 243, 17, 90, 12),
    (2619, 243, 35, 90, 9), (2620, 243, 45, 90, 9), (2621, 243, 55, 90, 9),
    (2165, 7, 96, 120, 10), (2166, 7, 106, 120, 110),
    (2167, 134, 108, 62, 9), (2168, 198, 106, 135, 12),
    (2169, 134, 124, 62, 9), (2170, 198, 122, 135, 12),
    (2171, 134, 140, 199, 48),
    (2172, 141, 153, 16, 15), (2173, 161, 156, 168, 10),
    (2174, 141, 169, 16, 15), (2175, 161, 172, 168, 10),
    (2551, 134, 192, 199, 10),
    (2176, 7, 235, 90, 14), (2706, 101, 235, 78, 14),
    (1, 175, 235, 50, 14), (2, 229, 235, 50, 14), (9, 283, 235, 50, 14),
])

# ---------------------------------------------------------------- Fonts (printer sheet)
page(1009, PAGE_W, PAGE_H, [
    (2380, 7, 7, 226, 10), (2385, 7, 17, 226, 150),
    (2381, 237, 7, 96, 10), (2384, 237, 17, 96, 150),
    (2382, 7, 176, 62, 10), (2383, 71, 174, 262, 12),
    (2386, 7, 235, 90, 14),
    (1, 175, 235, 50, 14), (2, 229, 235, 50, 14), (9, 283, 235, 50, 14),
])

# ---------------------------------------------------------------- User Code (printer sheet)
page(1008, PAGE_W, PAGE_H, [
    (2368, 7, 7, 326, 10),
    (2369, 17, 24, 72, 10), (2370, 91, 22, 90, 12),
    (2371, 185, 21, 60, 14),
    (2367, 7, 42, 326, 10),
])

# ---------------------------------------------------------------- Output Trays (printer sheet)
page(1015, PAGE_W, PAGE_H, [
    (2191, 7, 7, 72, 56),
    *[row for i in range(9)
      for row in ((2192 + 2 * i, 86, 8 + 17 * i, 120, 10), (2193 + 2 * i, 208, 7 + 17 * i, 125, 12))],
    (2210, 7, 235, 90, 14),
    (1, 175, 235, 50, 14), (2, 229, 235, 50, 14), (9, 283, 235, 50, 14),
])

# ---------------------------------------------------------------- Sub-dialogs
# The dialogs the pages' buttons open (and the dialogs those open) are laid
# out by hand as well, in modules of their own: one import line a module
# below. A module holds LAYOUTS ({dialog: (width, height, rows)}, rows as
# above) and TEXTS, whose keys are (dialog, control id) or a control id, which
# then captions that control in each of the module's own dialogs (never on a
# page); SEPARATORS and OWNER_DRAWN_BUTTONS of its own hold (dialog, control
# id) pairs, STYLES ({(dialog, control id): style}) the window style of a
# control where its kind's does not suit (a multi-line text). Every control of such a dialog that shows a caption must have
# one here (make_resources.py stops when one has none): no caption is made
# from a control's symbol.
import sub_dialogs_settings_quality_stamps  # noqa: E402
import sub_dialogs_covers_files_printer  # noqa: E402
import sub_dialogs_other_families  # noqa: E402

SUB_DIALOG_MODULES = (sub_dialogs_settings_quality_stamps, sub_dialogs_covers_files_printer,
                      sub_dialogs_other_families)
SUB_DIALOGS = {}  # dialog id -> the module that lays it out
STYLES = {}  # (dialog, control id) -> window style, from the modules


def _take_sub_dialogs(module):
    name = module.__name__
    for dialog, layout in module.LAYOUTS.items():
        if dialog in LAYOUTS:
            raise SystemExit(f"dialog {dialog} is laid out twice ({name})")
        LAYOUTS[dialog] = layout
        SUB_DIALOGS[dialog] = name
    for key, text in module.TEXTS.items():
        if isinstance(key, tuple):
            keys = [key]
        else:
            keys = [(d, key) for d, (_, _, rows) in module.LAYOUTS.items() if any(r[0] == key for r in rows)]
        if not keys or any(k[0] not in module.LAYOUTS for k in keys):
            raise SystemExit(f"{name}: a caption for control {key}, which none of its dialogs places")
        for k in keys:
            if k in TEXTS:
                raise SystemExit(f"{name}: dialog {k[0]} control {k[1]} has two captions")
            TEXTS[k] = text
    for key, style in getattr(module, "STYLES", {}).items():
        if key[0] not in module.LAYOUTS:
            raise SystemExit(f"{name}: STYLES names dialog {key[0]}, which it does not lay out")
        STYLES[key] = style
    for table, extra in ((SEPARATORS, "SEPARATORS"), (OWNER_DRAWN_BUTTONS, "OWNER_DRAWN_BUTTONS")):
        for pair in getattr(module, extra, ()):
            if pair[0] not in module.LAYOUTS:
                raise SystemExit(f"{name}: {extra} names dialog {pair[0]}, which it does not lay out")
            table.add(pair)
    for dialog, rows in getattr(module, "LABELS", {}).items():
        if dialog not in module.LAYOUTS:
            raise SystemExit(f"{name}: LABELS names dialog {dialog}, which it does not lay out")
        LABELS.setdefault(dialog, []).extend(rows)


for _module in SUB_DIALOG_MODULES:
    _take_sub_dialogs(_module)
    for _dialog, _rows in getattr(_module, "CLOSING_BUTTONS", {}).items():
        CLOSING_BUTTONS[_dialog] = _rows


def marked(table, dialog, cid):
    """Whether a control of a dialog is in SEPARATORS or OWNER_DRAWN_BUTTONS:
    a page's by its id, a sub-dialog's by (dialog, control id)."""
    return (dialog, cid) in table if dialog in SUB_DIALOGS else cid in table
