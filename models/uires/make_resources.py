#!/usr/bin/env python3
"""Writes the resource scripts of the sample family's user-interface resource
libraries: the English and Japanese libraries KC52R1US and KC52R1JP (dialog
templates of every page and sub-dialog, the strings the driver names, the
value names of the options, cursors, an icon and the pictures that carry
text) and their language-neutral companion KC52C1XX (the pictures without
text).

The dialog layouts are made from dialogs.txt, the designer's list of every
dialog and its controls in tab order (control id, symbol, control kind): a
flow of labelled fields in columns of 115 dialog units, with the closing
buttons in a row at the bottom. The value names come from the driver's value
maps (common/tables/value_maps.def) and the choices it shows under other
strings (common/lookup/choice_text.cpp).

Run it from this folder after changing a layout, a text or a picture; its
output is kept in the tree.
"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_layouts  # noqa: E402
import pictures  # noqa: E402
import text_metrics  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# ---------------------------------------------------------------- words

# Words of control symbols and value symbols: English and Japanese.
WORDS = {
    "A4FIT": ("Fit to A4", "A4に合わせる"), "ACTION": ("Action", "動作"), "ADD": ("Add", "追加"),
    "ADDRESS": ("Address", "宛先"), "ADDRESSLIST": ("Address list", "宛先一覧"), "ADVANCED": ("Advanced", "詳細"),
    "ALL": ("All", "すべて"), "ANGLE": ("Angle", "角度"), "APPLICATIONSORT": ("Collate in application", "アプリケーションで部単位"),
    "ARROW": ("Arrow", "矢印"), "AUTHENTICATION": ("Authentication", "認証"), "AUTO": ("Auto", "自動"),
    "BACK": ("Back", "裏面"), "BACKCOVER": ("Back cover", "裏表紙"), "BACKRANGE": ("Back range", "裏面の範囲"),
    "BALANCE": ("Balance", "バランス"), "BASIC": ("Basic", "基本"), "BOOKLET": ("Booklet", "製本"),
    "BORDER": ("", ""), "BRIGHTNESS": ("Brightness", "明るさ"), "CAD": ("CAD", "CAD"),
    "CANCEL": ("Cancel", "キャンセル"), "CENTERING": ("Centre on page", "中央に配置"), "CHANGE": ("Change", "変更"),
    "CHAPTER": ("Chapter pages", "章区切り"), "CHAPTERLIST": ("Chapter list", "章の一覧"), "CHAR": ("Text", "文字"),
    "CHARSTAMP": ("Text stamp", "文字スタンプ"), "CLOSE": ("Close", "閉じる"), "CMM": ("Colour profile", "カラープロファイル"),
    "CODE": ("Code", "コード"), "COLOR": ("Colour", "カラー"), "COLORBALANCE": ("Colour balance", "カラーバランス"),
    "COMMAND": ("Commands", "コマンド"), "CONFIRMATION": ("Confirmation", "確認"), "CONTRAST": ("Contrast", "コントラスト"),
    "COPIES": ("Copies", "部数"), "COPY": ("Copy", "コピー"), "CORNER": ("Corner", "角"), "COVER": ("Front cover", "表紙"),
    "CREEP": ("Creep", "ずれ補正"), "CROPS": ("Crop marks", "トンボ"), "CUSTOM": ("Custom", "ユーザー設定"),
    "CYCLE": ("Cycle", "周期"), "DATE": ("Date", "日付"), "DEFAULT": ("Restore Defaults", "標準に戻す"),
    "DEL": ("Delete", "削除"), "DELETE": ("Delete", "削除"), "DENSITY": ("Density", "濃度"), "DEVICE": ("Device", "デバイス"),
    "DEVICEFONT": ("Device fonts", "デバイスフォント"), "DIRECTION": ("Direction", "方向"), "DISKLIMIT": ("Disk limit", "ディスク上限"),
    "DOCUMENT": ("Document name", "文書名"), "DRIVER": ("Driver", "ドライバー"), "DTP": ("DTP", "DTP"),
    "DUPLEX": ("Duplex", "両面"), "ECOMODE": ("Eco mode", "エコモード"), "EDGE": ("Edge", "端"), "EDIT": ("Edit", "編集"),
    "EDGECORNER": ("Edge and corner", "端と角"), "EMFSPOOL": ("EMF spooling", "EMFスプール"), "EMULATION": ("Emulation", "エミュレーション"),
    "ENABLE": ("Enable", "有効"), "ENTRY": ("Stored sizes", "登録サイズ"), "ERROR": ("Error", "エラー"),
    "EXTENSIONS": ("Extensions", "拡張機能"), "FACE": ("Front", "表面"), "FACERANGE": ("Front range", "表面の範囲"),
    "FILE": ("File", "ファイル"), "FINISH": ("Finishing", "仕上げ"), "FIRST": ("First page", "先頭ページ"),
    "FOLD": ("Fold", "折り"), "FOLDING": ("Folding", "折り"), "FONT": ("Font", "フォント"), "FREE": ("Custom", "ユーザー定義"),
    "FREESIZE": ("Custom Size", "ユーザー定義サイズ"), "FRONT": ("Front", "表面"), "FUNC": ("Functions", "機能"),
    "GUARD": ("Guard", "ガード"), "HELP": ("Help", "ヘルプ"), "HF": ("Header and footer", "ヘッダーとフッター"),
    "HOLD": ("Hold", "保留"), "ICM": ("Colour matching", "カラーマッチング"), "ICONLIST": ("Presets", "お気に入り"),
    "ID": ("ID", "ID"), "ILLEGALCOPY": ("Copy guard", "不正コピー防止"), "ILLUSTRATION": ("", ""), "IMAGE": ("Image", "画像"),
    "IMAGEOVERLAY": ("Image overlay", "画像オーバーレイ"), "IMAGESTAMP": ("Image stamp", "画像スタンプ"),
    "INCH": ("inch", "インチ"), "INDEX": ("Index", "インデックス"), "INFO": ("Information", "情報"), "INIT": ("Settings", "初期設定"),
    "INKSAVE": ("Ink save", "インク節約"), "INPUT": ("Input", "入力"), "INSIDE": ("Inside", "内側"), "INTENT": ("Intent", "目的"),
    "JAMBACKUPOFF": ("No jam recovery", "ジャム復帰なし"), "JOBSEPARATOR": ("Job separator", "ジョブ区切り"),
    "KEY": ("Key", "キー"), "KIND": ("Kind", "種類"), "LAND": ("(landscape)", "(横)"), "LANDSCAPE": ("Landscape", "横"),
    "LAYOUT": ("Layout", "レイアウト"), "LCTTRAY": ("Large capacity tray", "大容量トレイ"), "LENGTH": ("Length", "長さ"),
    "LENGTHRANGE": ("", ""), "LIMITATION": ("Limits", "制限"), "LINE": ("Line", "線"), "LIST": ("List", "一覧"),
    "LOAD": ("Load", "読み込み"), "M": ("M", "M"), "MAINTENANCE": ("Edit Presets...", "お気に入りの編集..."),
    "MANUALTRAY": ("Bypass tray", "手差しトレイ"), "MARGIN": ("Margins", "とじしろ"), "MARK": ("Insert sheets", "合紙"),
    "MARKPAPER": ("Insert sheets", "合紙"), "MASTERPRINT": ("Master printing", "マスター印刷"), "MEDIATYPE": ("Media type", "用紙種類"),
    "MESSAGE": ("", ""), "MIDFILES": ("Spool folder", "スプールフォルダー"), "MISC": ("Other unit", "その他の単位"),
    "MM": ("mm", "mm"), "MODE": ("Mode", "モード"), "MOVEBACK": ("Move Up", "上へ"), "MOVENEXT": ("Move Down", "下へ"),
    "MULTI": ("Multiple", "複数"), "MULTITRAY": ("Bypass tray", "手差しトレイ"), "NAME": ("Name", "名前"),
    "NEAR": ("Nearest size", "近いサイズ"), "NETWORK": ("Network", "ネットワーク"), "NEW": ("New", "新規"), "NO": ("No", "いいえ"),
    "NOPRINT": ("Do not print", "印刷しない"), "NORMAL": ("Normal", "標準"), "NOTIFICATION": ("Notification", "通知"),
    "NUMBER": ("Number", "番号"), "NUP": ("Pages per sheet", "集約"), "OK": ("OK", "OK"), "OPTION": ("Options", "オプション"),
    "OPTIONRAM": ("Added memory", "増設メモリー"), "ORDER": ("Order", "順序"), "ORIENTATION": ("Orientation", "印刷の向き"),
    "ORIGINALPAGE": ("Original page numbers", "元のページ番号"), "OTHERS": ("Other", "その他"), "OUTLINE": ("Outline", "輪郭"),
    "OUTPUT": ("Output tray", "排紙先"), "OUTSIDE": ("Outside", "外側"), "OVERLAY": ("Form overlay", "フォームオーバーレイ"),
    "OWNER": ("Owner", "所有者"), "PAGE": ("Page", "ページ"), "PAPER": ("Paper", "用紙"), "PAPERMEDIA": ("Media type", "用紙種類"),
    "PAPERSIZE": ("Paper size", "用紙サイズ"), "PASSWORD": ("Password", "パスワード"), "PHOTO": ("Photo", "写真"),
    "POINT": ("Point", "ポイント"), "POP": ("Vivid", "鮮やか"), "PORTLAIT": ("", ""), "PORTRAIT": ("Portrait", "縦"),
    "POS": ("Position", "位置"), "POSITION": ("Position", "位置"), "PRESET": ("Preset", "お気に入り"),
    "PRESETNAME": ("Preset", "お気に入り"), "PRESETSAVE": ("Save...", "登録..."), "PREVIEW": ("", ""),
    "PRINT": ("Print", "印刷"), "PRINTAREA": ("Printable area", "印刷範囲"), "PRINTER": ("", ""),
    "PRINTERSTAMP": ("Printer stamp", "プリンタースタンプ"), "PRINTMODE": ("Print mode", "印刷モード"),
    "PRINTPOST": ("Output trays", "排紙トレイ"), "PRINTQUALITY": ("Print quality", "印刷品質"), "PRINTSIZE": ("Output size", "出力用紙サイズ"),
    "PRINTTYPE": ("Job type", "印刷方法"), "PRNSIDE": ("Printed side", "印刷面"), "PROTECT": ("Protection", "保護"),
    "PUNCH": ("Punch", "パンチ"), "QUALITY": ("Quality", "品質"), "RAMTYPE": ("Memory", "メモリー"), "RANGE": ("", ""),
    "REFER": ("Browse...", "参照..."), "REFRESH": ("Refresh", "更新"), "REMOTE": ("Remote", "リモート"),
    "REPEAT": ("Repeat", "繰り返し"), "RESET": ("Reset", "リセット"), "RESOLUTION": ("Resolution", "解像度"),
    "RESTORE": ("Restore", "復元"), "REVERSAL": ("Reverse order", "逆順"), "REVERSECOVER": ("Inside cover", "中表紙"),
    "ROTATION": ("Rotation", "回転"), "SAME": ("Same", "同じ"), "SAMPLE": ("Sample", "サンプル"), "SATURATION": ("Saturation", "彩度"),
    "SAVE": ("Save", "保存"), "SCALE": ("Scale", "拡大縮小"), "SCROLLBAR": ("", ""), "SECURITY": ("Security", "セキュリティー"),
    "SELECT": ("Select", "選択"), "SEPARATE": ("Separate", "区切り"), "SEPARATIONSHEET": ("Separator sheets", "区切り紙"),
    "SEPARATIONSHEETCYCLE": ("Sheets per separator", "区切りの間隔"), "SERVER": ("Server", "サーバー"), "SETTING": ("Setting", "設定"),
    "SHARED": ("Shared", "共有"), "SHIFT": ("Shift", "ずらし"), "SHOW": ("", ""), "SHOWTYPE": ("Show settings as", "表示方法"),
    "SIMPLEX": ("Simplex", "片面"), "SIZE": ("Size", "サイズ"), "SKIPFEED": ("Skip feed", "空送り"), "SMOOTHING": ("Smoothing", "スムージング"),
    "SORT": ("Sort", "ソート"), "SOURCE": ("Paper source", "給紙方法"), "SOURCETRAY": ("Paper source", "給紙方法"),
    "SPACE": ("Skip blank pages", "白紙節約"), "SPEED": ("Speed", "速度"), "STAMP": ("Stamp", "スタンプ"),
    "STANDARD": ("Standard", "標準"), "STAPLE": ("Staple", "ステープル"), "STATUS": ("Status", "状態"), "STORE": ("Store", "保存"),
    "STORED": ("Stored", "保存"), "STR": ("Text", "文字列"), "STRING": ("Text", "文字列"), "SUB": ("", ""),
    "SYSTEM": ("System", "システム"), "TAB": ("Tab", "タブ"), "TERM": ("", ""), "TEXT": ("Text", "文字"),
    "TILING": ("Tiling", "タイリング"), "TITLE": ("Title", "タイトル"), "TONERSAVE": ("Toner save", "トナー節約"),
    "TOTALRAM": ("Total memory", "総メモリー"), "TRAY": ("Tray", "トレイ"), "TRAYLOCK": ("Lock trays", "トレイロック"),
    "TTF": ("TrueType fonts", "TrueTypeフォント"), "TYPE": ("Type", "種類"), "UNIT": ("Unit...", "単位..."),
    "USER": ("User", "ユーザー"), "USERCODE": ("User code", "ユーザーコード"), "USERID": ("User ID", "ユーザーID"),
    "UTILITY": ("Utility", "ユーティリティー"), "VERSION": ("About...", "バージョン情報..."), "WIDTH": ("Width", "幅"),
    "WIDTHRANGE": ("", ""), "WRITE": ("Write", "書き込み"), "YES": ("Yes", "はい"), "Z": ("Z-fold", "Z折り"),
    # value names
    "A3WIDE": ("A3 Wide", "A3ワイド"), "ANYSIZE": ("Any size", "任意サイズ"), "BLANK": ("Blank", "白紙"),
    "DBLPOSTCARD": ("Double postcard", "往復はがき"), "DOWNLOAD": ("Download", "ダウンロード"), "ENV10": ("Envelope #10", "封筒 #10"),
    "ENVC5": ("Envelope C5", "封筒 C5"), "ENVC6": ("Envelope C6", "封筒 C6"), "ENVDL": ("Envelope DL", "封筒 DL"),
    "ENVMONARCH": ("Envelope Monarch", "封筒 Monarch"), "EXECUTIVE": ("Executive", "エグゼクティブ"), "FIT": ("Fit to paper", "用紙に合わせる"),
    "FITSTANDARD": ("Fit to standard size", "定形に合わせる"), "FOLIO": ("Folio", "フォリオ"), "FOOLSCAP": ("Foolscap", "フールスキャップ"),
    "FREEINPUT": ("Custom input", "任意入力"), "LCT": ("Large capacity tray", "大容量トレイ"), "LEGAL": ("Legal", "リーガル"),
    "LETTER": ("Letter", "レター"), "MANUAL": ("Bypass tray", "手差しトレイ"), "MONOCHROME": ("Black and white", "白黒"),
    "PLAIN": ("Plain paper", "普通紙"), "POSTCARD": ("Postcard", "はがき"), "PROOF": ("Sample print", "試し印刷"),
    "RECYCLED": ("Recycled paper", "再生紙"), "ROTATE": ("Rotate", "回転"), "SAMEASPAGE": ("Same as paper size", "原稿と同じ"),
    "SECURE": ("Locked print", "機密印刷"), "STATEMENT": ("Statement", "ステートメント"), "SUBSTITUTE": ("Substitute", "代替"),
    "TABLOID": ("Tabloid", "タブロイド"), "VIVID": ("Vivid", "鮮やか"), "XY": ("Width and length", "幅と長さ"), "ZOOM": ("Zoom", "ズーム"),
    "16K": ("16K", "16K"), "8K": ("8K", "8K"), "EXT1": ("Extension 1", "拡張 1"),
}

# Captions of the dialogs.
CAPTIONS = {
    1001: ("Presets", "お気に入り"), 1002: ("Basic", "基本"), 1003: ("Layout", "編集"), 1004: ("Finishing", "仕上げ"),
    1042: ("Covers and Inserts", "表紙/合紙"), 1005: ("Other", "その他"), 1006: ("Print Quality", "印刷品質"),
    1010: ("Settings", "初期設定"), 1011: ("Options", "オプション構成"), 1009: ("Fonts", "フォント"),
    1008: ("User Code", "ユーザーコード"), 1015: ("Output Trays", "排紙トレイ"), 1007: ("Edit Presets", "お気に入りの編集"),
    1012: ("Rotation", "回転"), 1013: ("Unit", "単位"), 1014: ("Sort", "ソート"), 1016: ("Action", "動作"),
    1017: ("Custom Paper Size", "ユーザー定義サイズ"), 1018: ("Scale", "拡大縮小"), 1019: ("Job Type", "印刷方法"),
    1020: ("Status", "状態"), 1021: ("Custom Quality", "品質のユーザー設定"), 1038: ("Colour Balance", "カラーバランス"),
    4010: ("Colour Matching", "カラーマッチング"), 4011: ("Add Colour Profile", "カラープロファイルの追加"),
    4012: ("Change Colour Profile", "カラープロファイルの変更"), 1029: ("Other Quality Settings", "その他の品質設定"),
    4004: ("TrueType Fonts", "TrueTypeフォント"), 1022: ("Text Stamp", "文字スタンプ"), 1023: ("Image Stamp", "画像スタンプ"),
    1024: ("Margins", "とじしろ"), 1030: ("Front Cover", "表紙"), 1031: ("Insert Sheets", "合紙"), 1034: ("Remote Printing", "リモート印刷"),
    1035: ("Address Book", "宛先表"), 1036: ("Colour Matching", "カラーマッチング"), 1037: ("Form Overlay", "フォームオーバーレイ"),
    1039: ("Header and Footer Text", "ヘッダーとフッターの文字列"), 1040: ("Commands", "コマンド"),
    1041: ("Custom Size", "ユーザー定義サイズ"), 1043: ("Back Cover", "裏表紙"), 1044: ("Chapter Pages", "章区切り"),
    4014: ("Inside Cover", "中表紙"), 4015: ("Spool Folder", "スプールフォルダー"), 4016: ("Master Printing", "マスター印刷"),
    4017: ("Copy Guard", "不正コピー防止"), 4013: ("Orientation", "印刷の向き"), 4018: ("Paper Position", "用紙の位置"),
    4019: ("Advanced", "詳細設定"), 4020: ("Password", "パスワード"), 4021: ("Network Key", "ネットワークキー"),
    4022: ("Authentication", "認証"), 4023: ("Utility", "ユーティリティー"), 4024: ("Density", "濃度"),
    4025: ("Image Overlay", "画像オーバーレイ"), 4026: ("Rotation", "回転"), 4027: ("About", "バージョン情報"),
    4028: ("Rotation", "回転"), 4029: ("Disk Limit", "ディスク上限"), 4030: ("Master Printing", "マスター印刷"),
    4031: ("Setting Locks", "設定の制限"), 4032: ("Locked Settings", "制限した設定"), 4033: ("Extensions", "拡張機能"), 4034: ("Folding", "折り"),
    1065: ("Hidden Functions", "隠し機能"), 1032: ("Save Preset", "お気に入りの登録"), 1033: ("Save Custom Quality", "品質設定の保存"),
    1025: ("About", "バージョン情報"), 1026: ("Change User Code", "ユーザーコードの変更"), 1027: ("User Code", "ユーザーコード"),
    1028: ("User Code", "ユーザーコード"), 4005: ("Password", "パスワード"), 4006: ("", ""), 4001: ("Import Settings Files", "設定ファイルの取り込み"),
    4002: ("Settings Files", "設定ファイル"), 4003: ("Select a File", "ファイルの選択"), 4007: ("Save Form Overlay", "フォームオーバーレイの保存"),
    4008: ("Select Form Overlay", "フォームオーバーレイの選択"), 4009: ("Save Settings File", "設定ファイルの保存"),
}

CLOSING = {1: ("OK", "OK"), 2: ("Cancel", "キャンセル"), 6: ("&Yes", "はい(&Y)"), 7: ("&No", "いいえ(&N)"),
           8: ("Close", "閉じる"), 9: ("&Help", "ヘルプ(&H)")}

# The standard controls of the classic file dialogs.
FILE_DIALOG_TEXTS = {1088: ("", ""), 1089: ("List files of &type:", "ファイルの種類(&T):"),
                     1090: ("File &name:", "ファイル名(&N):"), 1091: ("Dri&ves:", "ドライブ(&V):"),
                     1037: ("Net&work...", "ネットワーク(&W)...")}

# Strings the driver names by number.
STRINGS = {
    96: ("None", "なし"), 153: ("mm", "mm"), 154: ("inch", "インチ"), 370: ("On", "オン"), 371: ("Off", "オフ"),
    372: ("Save as New", "新規登録"), 373: ("Overwrite", "上書き登録"),
    374: ("This settings file is read-only.", "この設定ファイルは読み取り専用です。"),
    375: ("A preset uses this settings file. It cannot be deleted.", "この設定ファイルはお気に入りで使われているため削除できません。"),
    376: ("Settings files (*.kst)", "設定ファイル (*.kst)"), 377: ("Bitmap files (*.bmp)", "ビットマップ ファイル (*.bmp)"),
    433: ("Form overlay files (*.kpo)", "フォームオーバーレイ ファイル (*.kpo)"),
    752: ("Custom paper size", "ユーザー定義用紙サイズ"), 753: ("Custom print size", "ユーザー定義出力サイズ"),
    917: ("Select a Colour Profile", "カラープロファイルの選択"), 918: ("Colour profiles (*.kcm)", "カラープロファイル (*.kcm)"),
    920: ("All files (*.*)", "すべてのファイル (*.*)"), 5001: ("Custom Quality", "品質のユーザー設定"),
    5002: ("Import Settings Files", "設定ファイルの取り込み"), 5003: ("Settings Files", "設定ファイル"),
    5004: ("Select a Stamp Bitmap", "スタンプ画像の選択"), 5008: ("Save Form Overlay", "フォームオーバーレイの保存"),
    5009: ("Select Form Overlay", "フォームオーバーレイの選択"), 5010: ("Save Settings File", "設定ファイルの保存"),
    7004: ("The printer's installed options have been read. Check them on the Options page.",
           "プリンターのオプション構成を取得しました。オプション構成のページで確認してください。"),
    10017: ("The presets will be rebuilt from the default files. Continue?", "お気に入りを標準のファイルから作り直します。よろしいですか？"),
    10023: ("The settings file %s was made for another model, language or version and cannot be read.",
            "設定ファイル %s は他の機種、言語またはバージョン用のため読み込めません。"),
    10024: ("This name cannot be used.", "この名前は使用できません。"),
    10025: ("The file name has another extension. Use the extension of this kind of file?", "ファイル名の拡張子が違います。このファイルの拡張子にしますか？"),
    10026: ("The file already exists. Overwrite it?", "ファイルはすでにあります。上書きしますか？"),
    10027: ("The file does not exist.", "ファイルがありません。"), 10028: ("Delete this file?", "このファイルを削除しますか？"),
    10031: ("Enter a name for the preset.", "お気に入りの名前を入力してください。"),
    10032: ("A preset of this name exists. Overwrite it?", "同じ名前のお気に入りがあります。上書きしますか？"),
    10043: ("The file cannot be opened as a bitmap.", "このファイルはビットマップとして開けません。"),
    10049: ("Up to 16 presets can be stored.", "お気に入りは16個まで登録できます。"),
    # Texts the built-in page hook sets by the build's rules and capabilities.
    563: ("Stamp or overlay", "スタンプ/オーバーレイ"),
    13500: ("Combine or poster", "集約またはポスター"),
    13724: ("Short-edge feed", "短辺送り"), 13725: ("Long-edge feed", "長辺送り"),
    # The duplex bindings the family offers, portrait and landscape, as the
    # settings summary names them ("Both sides: ").
    6329: ("Long edge", "長辺とじ"), 6330: ("Short edge", "短辺とじ"),
    6332: ("Booklet, left binding", "製本（左とじ）"), 6333: ("Booklet, right binding", "製本（右とじ）"),
    6343: ("Long edge", "長辺とじ"), 6344: ("Short edge", "短辺とじ"),
    6346: ("Booklet, left binding", "製本（左とじ）"), 6347: ("Booklet, right binding", "製本（右とじ）"),
    # The messages of the sample model's alerts.
    10003: ("Enter a user ID for a sample or held print.", "試し印刷・保留印刷にはユーザーIDを入力してください。"),
    10005: ("Enter a password for a locked print in \"Locked print password:\" of the job type's \"Details...\".",
            "機密印刷には、印刷方法の［詳細...］の「機密印刷のパスワード：」にパスワードを入力してください。"),
    10018: ("Stapling and punching need the paper fed as the finisher takes it. Continue?",
            "ステープルとパンチにはフィニッシャーに合った給紙方向が必要です。続けますか？"),
    10008: ("The finisher cannot staple or punch in that position on this paper as it is fed. That stapling or punching is not kept.",
            "この用紙とその給紙方向では、その位置にステープル・パンチできません。そのステープル・パンチは設定されません。"),
    10019: ("Both sides cannot be printed on this paper or media. Change to plain paper and print on both sides?",
            "この用紙では両面印刷できません。普通紙に変更して両面印刷しますか？"),
    10036: ("Enter a user code.", "ユーザーコードを入力してください。"),
    10038: ("This paper is fed from the bypass tray only.", "この用紙は手差しトレイからのみ給紙できます。"),
    10002: ("The chosen paper source does not feed this paper. The paper source is set for the paper.",
            "選択した給紙方法ではこの用紙は給紙されません。用紙に合わせて給紙方法を設定します。"),
    10044: ("1200 dpi cannot be used with this paper size.", "この用紙サイズでは1200dpiは使用できません。"),
    10060: ("The file name has another extension. Use .kpo?", "ファイル名の拡張子が違います。.kpo にしますか？"),
    12041: ("The settings file %s conflicts with locked settings and was not loaded.",
            "設定ファイル %s はロックされた設定と矛盾するため読み込みませんでした。"),
    12042: ("This value is locked by the printer's administrator.", "この値はプリンターの管理者によりロックされています。"),
    13273: ("Length range: %s to %s", "長さの範囲: %s ～ %s"), 13274: ("(%s - %s)", "(%s ～ %s)"),
    13275: ("Width range: %s to %s", "幅の範囲: %s ～ %s"), 13276: ("(%s - %s)", "(%s ～ %s)"),
    13379: ("Custom paper size", "ユーザー定義用紙サイズ"), 13383: ("Custom print size", "ユーザー定義出力サイズ"),
}
# The page orders of several pages a sheet the family offers (kdmNUPType 1, 2;
# 33, 34, 37, 38; 65, 66, 69, 70; 97, 98, 101, 102 for 4, 9 and 16 pages),
# portrait and landscape, as the settings summary names them ("  Layout: ")
# and as their pictures draw them. The 16-page order 102 is named at 6243
# (its picture's id: 6229 is the finisher's picture on the machine); the
# landscape table keeps its rows 50 apart.
_NUP_ORDERS = ((0, ("Across from the top left", "左上から右へ")), (1, ("Across from the top right", "右上から左へ")),
               (4, ("Down from the top left", "左上から下へ")), (5, ("Down from the top right", "右上から下へ")))
for _first in (6201, 6251):
    STRINGS[_first] = ("Left to right", "左から右へ")
    STRINGS[_first + 1] = ("Right to left", "右から左へ")
    for _base in (_first + 5, _first + 14, _first + 23):
        for _offset, _text in _NUP_ORDERS:
            _id = _base + _offset
            STRINGS[6243 if _id == 6229 else _id] = _text
# The feature modules' pages: the job-type and authentication checks, the
# lock confirmation, the options page's refusal for a user who may only look,
# and the captions of the settings summary's lines (its two lists of
# labels) with the tray block's words.
STRINGS.update({
    10034: ("The passwords do not match. Enter the password again.", "パスワードが一致しません。もう一度入力してください。"),
    10050: ("A job-merge file of this name exists already.", "この名前のジョブ結合ファイルはすでにあります。"),
    10051: ("A job-merge file name cannot contain slashes, colons, semicolons, commas, asterisks, question marks, quotation marks, angle brackets or vertical bars.",
            "ジョブ結合ファイル名に使えない文字が含まれています。"),
    10056: ("The device setting takes effect after the printer is set up again.", "デバイスの設定はプリンターの再設定後に有効になります。"),
    10100: ("Paper sizes in millimetres", "用紙サイズ（ミリ）"),
    10101: ("Paper sizes in inches", "用紙サイズ（インチ）"),
    12013: ("The authentication passwords do not match.", "認証パスワードが一致しません。"),
    12014: ("The network keys do not match.", "ネットワークキーが一致しません。"),
    12034: ("Every user's presets will take the locked values. Lock the settings?", "すべてのユーザーのお気に入りがロックした値になります。ロックしますか？"),
    12060: ("Only an administrator of this printer can change its installed options and trays.",
            "装着オプションとトレイはこのプリンターの管理者だけが変更できます。"),
    13442: ("Installed options:", "装着オプション:"), 13444: ("Trays:", "トレイ:"),
    13445: ("Bypass tray", "手差しトレイ"), 13446: ("  Paper: ", "  用紙: "), 13447: ("  Media: ", "  用紙種類: "),
    13448: ("  Locked: ", "  ロック: "),
    1001: ("Paper source: ", "給紙方法: "), 1002: ("Media type: ", "用紙種類: "), 1003: ("Output tray: ", "排紙先: "),
    1004: ("Print type: ", "印刷方法: "), 1005: ("Colour: ", "カラー: "), 253: ("Scaling: ", "拡大縮小: "),
    1006: ("  Vertical: ", "  縦: "), 1007: ("  Horizontal: ", "  横: "), 1008: ("  Scale: ", "  倍率: "),
    1009: ("Cover: ", "表紙: "), 1010: ("  Cover tray: ", "  表紙トレイ: "), 1011: ("  Cover printing: ", "  表紙の印刷: "),
    1145: ("  Media: ", "  用紙種類: "), 1015: ("Inserted sheets: ", "合紙: "), 1016: ("  Tray: ", "  トレイ: "),
    1126: ("Back cover: ", "裏表紙: "), 1127: ("  Back-cover tray: ", "  裏表紙トレイ: "),
    1128: ("  Back-cover printing: ", "  裏表紙の印刷: "), 254: ("Pages per sheet: ", "集約: "),
    1201: ("  Layout: ", "  配置: "), 1020: ("  Border: ", "  枠線: "), 255: ("Both sides: ", "両面: "),
    256: ("Watermark: ", "スタンプ: "), 1021: ("  Stamp: ", "  スタンプ: "), 1022: ("  Text: ", "  文字: "),
    1023: ("  Font: ", "  フォント: "), 1024: ("  Style: ", "  スタイル: "), 1025: ("  Effect: ", "  効果: "),
    1026: ("  Colour: ", "  色: "), 1027: ("  Density: ", "  濃度: "), 1028: ("  Size: ", "  サイズ: "),
    1029: ("  Angle: ", "  角度: "), 1030: ("  Position: ", "  位置: "), 1031: ("  Tiled: ", "  並べる: "),
    1032: ("  Opaque: ", "  不透明: "), 1033: ("  Pages: ", "  ページ: "), 1034: ("  Scale: ", "  倍率: "),
    1035: ("  Overlay: ", "  オーバーレイ: "), 1036: ("  Opaque: ", "  不透明: "), 258: ("Margins: ", "余白: "),
    1037: ("  Header and footer", "  ヘッダーとフッター"), 1038: ("  Font: ", "  フォント: "),
    1039: ("  Size: ", "  サイズ: "), 1040: ("  Date: ", "  日付: "), 1041: ("  Page number: ", "  ページ番号: "),
    1042: ("  Text: ", "  文字列: "), 1043: ("    Position: ", "    位置: "), 1044: ("    Form: ", "    書式: "),
    1045: ("  Shift", "  とじしろ"), 1046: ("    Direction: ", "    方向: "), 1047: ("    Left: ", "    左: "),
    1048: ("    Right: ", "    右: "), 1049: ("    Top: ", "    上: "), 1050: ("    Bottom: ", "    下: "),
    1051: ("  Margin", "  余白"), 1052: ("    Odd pages: ", "    奇数ページ: "), 1053: ("    Even pages: ", "    偶数ページ: "),
    257: ("Sorting: ", "ソート: "), 259: ("Staple: ", "ステープル: "), 260: ("Punch: ", "パンチ: "),
    1054: ("Reverse output: ", "逆順出力: "), 1055: ("Ordered output: ", "順序出力: "),
    1056: ("Skip blank pages: ", "白紙節約: "), 1057: ("Spool as EMF: ", "EMFスプール: "),
    1136: ("Printer-side processing: ", "プリンター側処理: "), 240: ("Resolution: ", "解像度: "),
    241: ("Smoothing: ", "スムージング: "), 1101: ("Pure black text: ", "文字を黒で印刷: "),
    1102: ("Photo correction: ", "写真補正: "), 1148: ("Bold lines: ", "細線強調: "),
    1103: ("Colour matching: ", "カラーマッチング: "), 1104: ("  Intent: ", "  目的: "),
    1105: ("Image printing: ", "イメージ印刷: "), 1106: ("Colour processing: ", "カラー処理: "),
    1149: ("Toner save: ", "トナー節約: "), 1202: ("Colour settings", "カラー設定"),
    1112: ("All objects", "すべてのオブジェクト"), 243: ("  Colour matching: ", "  カラーマッチング: "),
    1113: ("  Profile: ", "  プロファイル: "), 1125: ("  Intent: ", "  目的: "), 244: ("  Dither: ", "  ディザ: "),
    245: ("  Colour: ", "  カラー: "), 1137: ("  Colour correction: ", "  色補正: "),
    1114: ("  Brightness: ", "  明るさ: "), 1115: ("  Contrast: ", "  コントラスト: "),
    1116: ("  Saturation: ", "  彩度: "), 1117: ("  Colour balance", "  カラーバランス"),
    1118: ("    Red: ", "    赤: "), 1119: ("    Green: ", "    緑: "), 1120: ("    Blue: ", "    青: "),
    1121: ("", ""), 1122: ("Text", "文字"), 1123: ("Line art", "線画"), 1124: ("Images", "イメージ"),
})
# The job module's printer-data settings (hidden functions, disk limit): a
# write the printer refused, as it does for a user without rights on it.
STRINGS.update({
    12065: ("The printer refused the setting: only a user who may manage this printer can change it.",
            "プリンターが設定を拒否しました。このプリンターを管理できるユーザーだけが変更できます。"),
})
# The feature modules' refusals and questions: the chapter list's page input,
# delete and clear, the profile list's checks, the stamp list's fixed
# stamps and the preset names; the chapter list's kinds and printing, and
# the mark of the device's default tray in the cover and chapter tray lists.
STRINGS.update({
    906: ("Chapter from a separator tray", "区切り紙トレイから章を開始"),
    907: ("Chapter on a right-hand page", "章を右ページから開始"),
    908: ("Chapter on a new sheet", "章を新しい用紙から開始"),
    13535: ("Pages from another tray", "別トレイから印刷するページ"),
    915: ("As the document", "原稿どおり"), 909: ("Printed", "印刷する"), 910: ("Left blank", "白紙"),
    911: ("(default)", "(既定)"), 912: ("(default 1)", "(既定 1)"), 913: ("(default 2)", "(既定 2)"),
    914: ("(default 3)", "(既定 3)"), 916: ("(default)", "(既定)"), 919: ("(default)", "(既定)"),
    10064: ("Delete the chosen chapter entry?", "選択した章を削除しますか？"),
    10065: ("No more chapter entries can be added.", "これ以上章を追加できません。"),
    10066: ("The chapters use more separator trays than the printer has.", "区切り紙トレイの数が多すぎます。"),
    10068: ("One tray cannot give both printed and blank chapter sheets.", "同じトレイで印刷する紙と白紙は指定できません。"),
    10073: ("Enter page numbers from 1 to 30000.", "ページ番号は 1 から 30000 までで入力してください。"),
    10074: ("A chapter entry uses the tray of the document's paper.", "章のトレイが本文の給紙トレイと同じです。"),
    12001: ("Delete every chapter entry?", "すべての章を削除しますか？"),
    12045: ("The pages overlap a page range of the list.", "ページ範囲が一覧のページ範囲と重なっています。"),
    12046: ("A page range cannot start at page 1 while the cover is printed.", "表紙を印刷するときはページ範囲を 1 ページから始められません。"),
    12047: ("Enter page numbers, commas and hyphens only.", "ページ番号、カンマ、ハイフンだけを入力してください。"),
    12049: ("Enter page numbers, commas and hyphens only.", "ページ番号、カンマ、ハイフンだけを入力してください。"),
    10077: ("This file is not a colour profile of this printer.", "このファイルはこのプリンターのカラープロファイルではありません。"),
    10079: ("No more colour profiles can be added.", "これ以上カラープロファイルを追加できません。"),
    10041: ("The first five stamps cannot be deleted.", "最初の5つのスタンプは削除できません。"),
    10052: ("Another preset has this name. Enter another name.", "同じ名前のお気に入りがあります。別の名前を入力してください。"),
})
# The captions of the buttons the driver's caption table names, and value
# names the pages show that the value symbols do not spell well.
STRINGS.update({
    13187: ("Change...", "変更..."), 13191: ("Delete", "削除"), 13189: ("Move Up", "上へ"), 13190: ("Move Down", "下へ"),
    13192: ("<", "<"), 13193: (">", ">"), 13194: ("Add", "追加"), 13195: ("Delete", "削除"),
    13196: ("Delete All", "すべて削除"),
    6701: ("2 pages", "2ページ"), 6702: ("4 pages", "4ページ"), 6703: ("9 pages", "9ページ"),
    6704: ("16 pages", "16ページ"),
    9502: ("Main tray", "本体トレイ"), 9531: ("Finisher upper tray", "フィニッシャー上トレイ"),
    9532: ("Finisher shift tray", "フィニッシャーシフトトレイ"),
    9001: ("Tray 1", "トレイ1"), 9003: ("Tray 2", "トレイ2"), 9002: ("Tray 3", "トレイ3"), 9256: ("Tray 4", "トレイ4"),
    # the media of the printer's MEDIATYPE words, by their driver values
    11002: ("Transparency", "OHPフィルム"), 11257: ("Thick paper", "厚紙"), 11258: ("Special paper", "特殊紙"),
    11260: ("Recycled paper", "再生紙"), 11264: ("Coloured paper", "色紙"), 11265: ("Letterhead", "レターヘッド"),
    11266: ("Preprinted", "印刷済み用紙"), 11300: ("Plain or recycled paper", "普通紙/再生紙"),
    11513: ("Plain paper, back side", "普通紙（裏面）"), 11515: ("Thick paper, back side", "厚紙（裏面）"),
    14100: ("Standard margins", "標準"), 14101: ("Edge to edge", "最大"),
    # the installable options of the Options page
    146: ("Duplex unit", "両面ユニット"), 365: ("Paper feed unit", "給紙ユニット"),
    274: ("Large capacity tray", "大容量トレイ"), 145: ("Hard disk", "ハードディスク"),
    364: ("Finisher", "フィニッシャー"), 412: ("Finisher without punch", "フィニッシャー（パンチなし）"),
    389: ("Finisher, 2/3-hole punch", "フィニッシャー（2/3穴パンチ）"),
    390: ("Finisher, 2/4-hole punch", "フィニッシャー（2/4穴パンチ）"),
    # the lines of the Options page's tray list, by the tray table's name strings
    # (slot 0 is tray 1, slots 1-3 trays 2-4, slot 25 the large tray, slot 27 the bypass tray)
    13445: ("Tray 1", "トレイ1"), 3: ("Tray 2", "トレイ2"), 5: ("Tray 3", "トレイ3"), 6: ("Tray 4", "トレイ4"),
    7: ("Large capacity tray", "大容量トレイ"), 4: ("Bypass tray", "手差しトレイ"),
})
# The device query's progress text and its failure (the Settings page's
# "Options..."), and the questions before a preset, a stamp or a form overlay
# is deleted.
STRINGS.update({
    7001: ("Reading the installed options from the printer...", "プリンターから装着オプションを読み込んでいます..."),
    7002: ("The installed options could not be read from the printer. Check that the printer is on and "
           "connected, then try again.",
           "プリンターから装着オプションを読み込めませんでした。プリンターの電源と接続を確認してから、もう一度実行してください。"),
    10016: ("Delete the selected preset?", "選択したお気に入りを削除しますか？"),
    10029: ("Delete the selected stamp?", "選択したスタンプを削除しますか？"),
    10063: ("Delete the selected form overlay?", "選択したフォームオーバーレイを削除しますか？"),
})
# The stamps' choices: where a stamp stands, its font style, frame and colour.
STRINGS.update({
    14160: ("Centre", "中央"), 14161: ("Top left", "左上"), 14162: ("Top centre", "上中央"),
    14163: ("Top right", "右上"), 14164: ("Bottom left", "左下"), 14165: ("Bottom centre", "下中央"),
    14166: ("Bottom right", "右下"),
    14190: ("Regular", "標準"), 14191: ("Bold", "太字"), 14192: ("Italic", "斜体"), 14193: ("Bold italic", "太字斜体"),
    14150: ("None", "なし"), 14151: ("Box", "四角で囲む"), 14152: ("Circle", "丸で囲む"), 14153: ("Outline", "袋文字"),
    14180: ("Grey", "グレー"), 14181: ("Red", "赤"), 14182: ("Green", "緑"), 14183: ("Blue", "青"),
    14184: ("Cyan", "シアン"), 14185: ("Magenta", "マゼンタ"), 14186: ("Yellow", "黄"),
})
# The header/footer and margin dialog's choices: the binding edges of the
# shift and the forms of the page number.
STRINGS.update({
    14000: ("None", "なし"), 14001: ("Left and top", "左と上"), 14002: ("Right and top", "右と上"),
    14003: ("Left and bottom", "左と下"), 14004: ("Right and bottom", "右と下"),
    731: ("Page 1", "1ページ"), 732: ("1", "1"), 733: ("Page 1 of 5", "1/5ページ"), 734: ("1/5", "1/5"),
    735: ("Sheet 1", "1枚目"),
})
# The custom quality's choices: colour matching, colour management, toner
# saving and the output resolutions; the ways TrueType fonts are printed.
STRINGS.update({
    16700: ("Off", "しない"), 16701: ("Photo", "写真"), 16702: ("Presentation", "プレゼンテーション"),
    16910: ("By the computer", "コンピューターで"), 16911: ("By the printer", "プリンターで"), 16912: ("None", "しない"),
    14120: ("Standard saving", "標準"), 14121: ("More saving", "多め"), 14122: ("Most saving", "最大"),
    600: ("600 dpi", "600 dpi"), 1200: ("1200 dpi", "1200 dpi"),
    # The resolution codes of the family's two resolutions (the locked
    # resolution's choices).
    9703: ("600 dpi", "600 dpi"), 9704: ("1200 dpi", "1200 dpi"),
    261: ("Substitute printer fonts", "プリンターフォントに置き換える"),
    262: ("Download as outlines", "アウトラインでダウンロードする"),
    263: ("Print as images", "イメージで印刷する"),
})
# The copy guard's text positions and styles.
STRINGS.update({
    14260: ("Centre", "中央"), 14261: ("Top left", "左上"), 14262: ("Top centre", "上中央"), 14263: ("Top right", "右上"),
    14264: ("Bottom left", "左下"), 14265: ("Bottom centre", "下中央"), 14266: ("Bottom right", "右下"),
    14275: ("Regular", "標準"), 14276: ("Bold", "太字"), 14277: ("Italic", "斜体"), 14278: ("Bold italic", "太字斜体"),
})
# The message of a preset that could not be added (the list could not be
# written): the dialog procedure's preset command.
STRINGS.update({
    10082: ("The preset could not be saved.", "お気に入りを保存できませんでした。"),
})
# The message of a text field that takes digits only (a user code, a
# password): a pasted text, or one put in otherwise, with anything else.
STRINGS.update({
    10091: ("Only digits can be entered here.", "ここには数字のみ入力できます。"),
})
# The message of a system error the system has no text for: the error's
# number in the library's words.
STRINGS.update({
    10081: ("The operation could not be completed (error %u).", "操作を完了できませんでした（エラー %u）。"),
})
# The rows of the hidden-functions dialog's check list, one per on/off
# function (kdmHiddenFunc0-31, kdmHidden2Func0-31; their resource symbols in
# common/tables/resource_symbols.def say what each does).
STRINGS.update({
    13800: ('Function 0', '機能 0'),
    13801: ('Function 1', '機能 1'),
    13802: ('Function 2', '機能 2'),
    13803: ('Function 3', '機能 3'),
    13804: ('Default device font', '既定のデバイスフォント'),
    13805: ('Stretched images through the engine', '拡大縮小画像をエンジンで処理'),
    13806: ('Function 6', '機能 6'),
    13807: ('Function 7', '機能 7'),
    13808: ('Function 8', '機能 8'),
    13809: ('Function 9', '機能 9'),
    13810: ('Function 10', '機能 10'),
    13811: ('Function 11', '機能 11'),
    13812: ('Function 12', '機能 12'),
    13813: ('Rules after a refused preset', '拒否されたお気に入りの後に規則'),
    13814: ('Rules after a refused preset (2)', '拒否されたお気に入りの後に規則 (2)'),
    13815: ('Front function 80', 'フロント機能 80'),
    13816: ('Paper sizes of the other region', '他の地域の用紙サイズ'),
    13817: ('Function 17', '機能 17'),
    13818: ('No output', '出力しない'),
    13819: ('Function 19', '機能 19'),
    13820: ('Function 20', '機能 20'),
    13821: ('Function 21', '機能 21'),
    13822: ('Function 22', '機能 22'),
    13823: ('Function 23', '機能 23'),
    13824: ('Function 24', '機能 24'),
    13825: ('Function 25', '機能 25'),
    13826: ('Text as bitmaps', '文字をビットマップで印刷'),
    13827: ('Function 27', '機能 27'),
    13828: ('Function 28', '機能 28'),
    13829: ('Function 29', '機能 29'),
    13830: ('One-bit device surface', '1ビットのデバイスサーフェス'),
    13831: ('Function 31', '機能 31'),
    13832: ('Function 32', '機能 32'),
    13833: ('Function 33', '機能 33'),
    13834: ('Function 34', '機能 34'),
    13835: ('Keep job-merge files', 'ジョブ結合ファイルを保存'),
    13836: ('Keep document files', '文書ファイルを保存'),
    13837: ('Disk limit', 'ディスク上限'),
    13838: ('Function 38', '機能 38'),
    13839: ('Remove the data folder at install', 'インストール時にデータフォルダーを削除'),
    13840: ('Function 40', '機能 40'),
    13841: ('Colour process 2', 'カラー処理 2'),
    13842: ('Function 42', '機能 42'),
    13843: ('Path limit of 5,000 curves', 'パスの上限 5000 曲線'),
    13844: ('Function 44', '機能 44'),
    13845: ('Function 45', '機能 45'),
    13846: ('Function 46', '機能 46'),
    13847: ('Custom pages on standard paper', 'ユーザー定義ページを定形用紙に'),
    13848: ('Function 48', '機能 48'),
    13849: ('Function 49', '機能 49'),
    13850: ('Function 50', '機能 50'),
    13851: ('Function 51', '機能 51'),
    13852: ('Function 52', '機能 52'),
    13853: ('Custom media in settings files', '設定ファイルにユーザー設定用紙'),
    13854: ('Function 54', '機能 54'),
    13855: ('Function 55', '機能 55'),
    13856: ('Paper by its size', '用紙をサイズで指定'),
    13857: ('Function 57', '機能 57'),
    13858: ('Function 58', '機能 58'),
    13859: ('Function 59', '機能 59'),
    13860: ('Function 60', '機能 60'),
    13861: ('Function 61', '機能 61'),
    13862: ('Function 62', '機能 62'),
    13863: ('Function 63', '機能 63'),
})
# The names of choices another family's dialogs show (the load-sharing
# commands, the printed result's rotation, the kinds of fold).
STRINGS.update({
    92: ("No load sharing", "負荷分散なし"), 13471: ("Load sharing, first set", "負荷分散 (1)"),
    13472: ("Load sharing, second set", "負荷分散 (2)"), 13473: ("Load sharing, all trays", "負荷分散 (全トレイ)"),
    13469: ("As printed", "印刷したとおり"), 13470: ("Turned for reading", "読める向きに回転"),
    13477: ("Same", "同じ"), 13478: ("Turned", "回転"),
    13644: ("No fold", "折らない"), 13645: ("Half fold", "二つ折り"), 13646: ("Letter fold in", "三つ折り (内)"),
    13647: ("Letter fold out", "三つ折り (外)"), 13648: ("Z-fold", "Z折り"), 13649: ("Long fan fold", "長尺の蛇腹折り"),
    13650: ("Custom fold", "ユーザー設定の折り"), 13651: ("Program fold", "プログラム折り"),
    13652: ("Double parallel fold", "観音折り"),
})
for i in range(9):
    for base in (29, 813, 50017):
        STRINGS[base + i] = (f"Output tray {i + 1}", f"排紙トレイ {i + 1}")
for i in range(10):
    STRINGS[109 + i] = (f"Custom size {i + 1}", f"ユーザー定義サイズ {i + 1}")
# The sixteen presets by number: an entry of a preset list whose preset has
# no name of its own is read by this text.
for i in range(16):
    STRINGS[119 + i] = (f"Preset {i + 1}", f"お気に入り {i + 1}")
# A stamp's shadowed text, and its positions repeated over the page (from
# the centre, or from a corner or an edge).
STRINGS.update({
    14154: ("Shadow", "影付き"),
    14167: ("Repeated", "繰り返し"), 14168: ("Repeated from the top left", "左上から繰り返し"),
    14169: ("Repeated from the top centre", "上中央から繰り返し"),
    14170: ("Repeated from the top right", "右上から繰り返し"),
    14171: ("Repeated from the bottom left", "左下から繰り返し"),
    14172: ("Repeated from the bottom centre", "下中央から繰り返し"),
    14173: ("Repeated from the bottom right", "右下から繰り返し"),
})
for i in range(16):
    STRINGS[565 + i] = (f"Feature text {i + 1}", f"機能の文字列 {i + 1}")
    STRINGS[13708 + i] = (f"Custom media {i + 1}", f"ユーザー設定用紙 {i + 1}")

# ---------------------------------------------------------------- value names

def value_names(made_up_ids=None):
    """The name of every choice the driver shows, by string id; the ids of the
    names made up from their symbols go into `made_up_ids`."""
    pairs = re.findall(r"^PAIR\((\w+), (\d+), (\d+), (\w+)\)",
                       open(os.path.join(ROOT, "common/tables/value_maps.def")).read(), re.M)
    remap = {int(a): int(b) for a, b in re.findall(r"\{(\d+), (\d+)\}",
             open(os.path.join(ROOT, "common/lookup/choice_text.cpp")).read()) if int(a)}
    names = {}
    for key, _stored, choice, symbol in pairs:
        sid = int(choice)
        seen = set()
        while sid in remap and sid not in seen:
            seen.add(sid)
            sid = remap[sid]
        if sid in names or sid in STRINGS:
            continue
        names[sid] = phrase(symbol.split("_")[1:], key)
        if made_up_ids is not None and made_up(symbol.split("_")[1:], key):
            made_up_ids.add(sid)
    return names


def family(key):
    words = re.sub(r"^(kdm|wdm|dm)", "", key)
    return re.sub(r"(?<=[a-z])(?=[A-Z0-9])", " ", words).strip()


KEPT_WORD = r"[A-Z]\d+|\d+[A-Z]*|[A-Z]\d[A-Z]*"  # sizes and numbers, kept as they stand


def made_up(words, key=""):
    """Whether phrase() makes its text up from the symbol rather than from
    words it knows: a word it has no text for (capitalised, or kept as it
    stands though it is more than a size or a number), or numbers alone
    named after the key."""
    if words and all(re.fullmatch(r"\d+", w) for w in words) and key:
        return True
    return any(w not in WORDS and not (re.fullmatch(KEPT_WORD, w) and sum(c.isalpha() for c in w) <= 3)
               for w in words)


def phrase(words, key=""):
    """Text of symbol words in both languages; numbers alone get the key's name."""
    en, ja = [], []
    for w in words:
        if w in WORDS:
            e, j = WORDS[w]
        elif re.fullmatch(KEPT_WORD, w):
            e = j = w
        else:
            e = w.capitalize()
            j = e
        if e:
            en.append(e)
        if j:
            ja.append(j)
    if words and all(re.fullmatch(r"\d+", w) for w in words) and key:
        return (f"{family(key)} {' '.join(words)}", f"{family(key)} {' '.join(words)}")
    return (" ".join(en), "".join(ja) if all(not re.search(r"[A-Za-z]{2}", x) for x in ja) else " ".join(ja))

# ---------------------------------------------------------------- dialogs

LABEL_KINDS = {1, 3, 5, 6, 44, 45, 46, 64, 65, 83, 101, 102}
INPUT_KINDS = {42, 43, 47, 48, 49, 61, 62, 63}
SPIN_KINDS = {23, 81}
COL, MARGIN, GAP = 115, 7, 3
# The widest dialog in units: 800 pixels of the sheet in the widest font.
MAX_WIDTH = 450
KIND_MARKERS = ("STATIC", "CHOICE", "BUTTON", "EDIT", "GROUP", "BMP", "SPIN", "SCROLLBAR", "STATUS",
                "ICONLIST", "RADIOLIST", "LIST", "COMBO", "COMMBO", "TAB", "TREE")


def read_dialogs():
    dialogs, cur = [], None
    for line in open(os.path.join(HERE, "dialogs.txt")):
        p = line.split()
        if not p:
            continue
        if p[0] == "DIALOG":
            cur = {"id": int(p[1]), "symbol": p[2], "flags": int(p[3], 16), "items": []}
            dialogs.append(cur)
        else:
            cur["items"].append((int(p[0]), p[1], int(p[2])))
    return dialogs


def symbol_words(symbol):
    """The words of a control symbol after its dialog part and kind word."""
    words = symbol.split("_")
    for i, w in enumerate(words):
        if w in KIND_MARKERS and i >= 2:
            rest = words[i + 1:]
            return rest if rest or w not in ("ICONLIST",) else [w]
    return words[-1:]


def control_text(dialog, item, choice_names, labelled):
    cid, symbol, kind = item
    if dialog["flags"] & 0xBF00 and cid in FILE_DIALOG_TEXTS:
        return FILE_DIALOG_TEXTS[cid]
    if kind in (21, 24) and cid in CLOSING:
        return CLOSING[cid]
    if kind == 41 and cid in choice_names:
        return choice_names[cid]
    if kind in UNCAPTIONED_KINDS:
        return ("", "")
    words = symbol_words(symbol)
    if "BORDER" in symbol or any(w.startswith("BORDER") for w in words):
        return ("", "")
    en, ja = phrase([re.sub(r"\d+$", "", w) or w for w in words])
    if kind in LABEL_KINDS and labelled and en:
        en, ja = en + ":", ja + "："
    return (en, ja)


def control_style(dialog, item):
    """Class and style of a control of this kind."""
    cid, symbol, kind = item
    tab = " | WS_TABSTOP"
    if kind in (21, 24):
        return "Button", ("BS_DEFPUSHBUTTON" if cid == 1 else "BS_PUSHBUTTON") + tab
    if kind == 22:
        return "Button", "BS_AUTOCHECKBOX" + tab
    if kind == 41:
        return "Button", "BS_AUTORADIOBUTTON"
    if kind == 4:
        return "Button", "BS_GROUPBOX"
    if kind == 2:
        return "Static", "SS_LEFT | SS_NOTIFY"
    if kind in LABEL_KINDS:
        if "BORDER" in symbol:
            return "Static", "SS_ETCHEDHORZ"
        return "Static", "SS_LEFT"
    if kind in (42,):
        return "ListBox", "LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER" + tab
    if kind in (47,):
        return "ListBox", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER" + tab
    if kind == 49:
        # A check list: whole rows, as many as its height holds.
        return "ListBox", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER" + tab
    if kind == 50:
        return "ListBox", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER" + tab
    if kind == 43:
        return "ComboBox", "CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL" + tab
    if kind == 48:
        return "ComboBox", "CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL" + tab
    if kind in (61, 62, 63):
        extra = " | ES_PASSWORD" if "PASSWORD" in symbol or "NETWORK_KEY" in symbol else ""
        return "Edit", "ES_AUTOHSCROLL | WS_BORDER" + extra + tab
    if kind in SPIN_KINDS:
        return "ScrollBar", "SBS_VERT"
    if kind in (82, 84):
        return "ScrollBar", "SBS_HORZ" + tab
    if kind == 85:
        return "msctls_trackbar32", "TBS_HORZ | TBS_AUTOTICKS" + tab
    if kind == 104:
        return "SysTabControl32", "WS_CLIPSIBLINGS" + tab
    if kind == 105:
        # The chosen entry stays marked while another control has the focus.
        return "SysTreeView32", "TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER" + tab
    return "Static", "SS_LEFT"


def height_of(item):
    cid, symbol, kind = item
    if kind in LABEL_KINDS:
        return 2 if "BORDER" in symbol else 9
    if kind in (22, 41):
        return 10
    if kind in (43, 47, 48) and kind != 47:
        return 12
    if kind in (61, 62, 63):
        return 12
    if kind in (21, 24):
        return 14
    if kind == 2:
        return 72 if "PREVIEW" in symbol else 26
    if kind == 47 and symbol.endswith("_USER_TYPE"):
        return 90  # the user quality entries: a picture and a name each, several shown
    if kind in (42, 47, 49):
        return 40
    if kind == 50:
        return 140  # the preset cells (108 x 107 pixels each): two shown whole
    if kind in (82, 84):
        return 10
    if kind == 85:
        return 16
    if kind == 104:
        return 14
    if kind == 105:
        return 60
    return 10


def rows_of(items):
    """Controls that share a row: a label with its field (and the field's spin
    control), a field with its spin control, two push buttons."""
    rows, i = [], 0
    while i < len(items):
        it = items[i]
        nxt = items[i + 1] if i + 1 < len(items) else None
        after = items[i + 2] if i + 2 < len(items) else None
        if it[2] in LABEL_KINDS and "BORDER" not in it[1] and nxt and nxt[2] in INPUT_KINDS - {42, 47, 49}:
            if after and after[2] in SPIN_KINDS and nxt[2] in (61, 62, 63):
                rows.append([it, nxt, after])
                i += 3
            else:
                rows.append([it, nxt])
                i += 2
            continue
        if it[2] in (61, 62, 63) and nxt and nxt[2] in SPIN_KINDS:
            rows.append([it, nxt])
            i += 2
            continue
        if it[2] in (21, 24) and nxt and nxt[2] in (21, 24):
            rows.append([it, nxt])
            i += 2
            continue
        rows.append([it])
        i += 1
    return rows


def row_height(row):
    return max(height_of(it) for it in row)


def blocks_of(items):
    """Blocks placed whole in a column: a group box with the rows of the
    controls that follow it, or one row."""
    blocks, i = [], 0
    member_kinds = LABEL_KINDS | INPUT_KINDS | SPIN_KINDS | {2, 22, 41, 82, 84, 85}
    while i < len(items):
        if items[i][2] == 4:
            j = i + 1
            while j < len(items) and items[j][2] in member_kinds and j - i <= 8:
                j += 1
            blocks.append((items[i], rows_of(items[i + 1:j])))
            i = j
            continue
        j = i
        while j < len(items) and items[j][2] != 4:
            j += 1
        for row in rows_of(items[i:j]):
            blocks.append((None, [row]))
        i = j
    return blocks


def layout(dialog, need=lambda it: 0):
    """Positions of every control in dialog units, and the dialog's size.
    `need` gives the width a control's caption needs (both languages)."""
    items = [it for it in dialog["items"] if not (it[2] in (21, 24) and it[0] in CLOSING)]
    closing = [it for it in dialog["items"] if it[2] in (21, 24) and it[0] in CLOSING]
    page = dialog["flags"] & 0x33
    blocks = blocks_of(items)
    # The widths the captions ask for: the labels' column, and the column
    # itself (a caption of a whole row, two buttons side by side, a label
    # beside the narrowest field).
    labels = [row[0] for _, rows in blocks for row in rows if row[0][2] in LABEL_KINDS and len(row) >= 2]
    label_w = max([48] + [need(it) + 2 for it in labels])
    col = max(COL, label_w + 50)
    for head, rows in blocks:
        inset = 10 if head else 0
        if head:
            col = max(col, need(head))
        for row in rows:
            if row[0][2] in LABEL_KINDS and len(row) >= 2:
                continue
            if len(row) == 2 and row[1][2] not in SPIN_KINDS:
                col = max(col, 2 * max(need(row[0]), need(row[1])) + 3 + inset)
            else:
                col = max(col, need(row[0]) + inset)
    col = min(col, 200)
    label_w = min(label_w, col - 40)
    # Two columns, or three, then taller: a page stays at most three columns wide.
    tries = [(n, (218 if page else 190) - MARGIN + 24 * k) for k in range(40) for n in (2, 3)]
    for ncols, limit in tries:
        # Three wide columns would not fit the sheet in the Japanese font
        # (1.75 pixels a unit there): such a dialog grows taller instead.
        if ncols > 2 and MARGIN + ncols * (col + MARGIN) > MAX_WIDTH:
            continue
        placed, column, y, ok = [], 0, MARGIN, True
        for head, rows in blocks:
            h = sum(row_height(r) + GAP for r in rows) + (12 if head else 0)
            if y + h > limit and y > MARGIN:
                column += 1
                y = MARGIN
            if column >= ncols:
                ok = False
                break
            x = MARGIN + column * (col + MARGIN)
            if head:
                placed.append((head, x, y, col, h))
                yy = y + 10
                for row in rows:
                    place_row(placed, row, x + 5, yy, col - 10, row_height(row), label_w)
                    yy += row_height(row) + GAP
                y += h + 2
            else:
                place_row(placed, rows[0], x, y, col, row_height(rows[0]), label_w)
                y += row_height(rows[0]) + GAP
        if ok:
            break
    width = MARGIN + ncols * (col + MARGIN)
    bottom = max([p[2] + p[4] for p in placed] + [MARGIN])
    height = max(218, bottom + MARGIN) if page else bottom + MARGIN
    if closing:
        by = height + 2
        bw = max([50] + [need(it) for it in closing])
        width = max(width, MARGIN + len(closing) * (bw + 4) + 4)
        x = width - MARGIN - len(closing) * (bw + 4) + 4
        for it in closing:
            placed.append((it, x, by, bw, 14))
            x += bw + 4
        height = by + 14 + MARGIN
    return placed, width, height


def place_row(placed, row, x, y, width, height, label_w=48):
    kinds = [it[2] for it in row]
    if kinds[0] in LABEL_KINDS and len(row) >= 2:
        placed.append((row[0], x, y + 2, label_w - 2, 9))
        rest = width - label_w
        if len(row) == 3:
            placed.append((row[1], x + label_w, y, rest - 12, 12))
            placed.append((row[2], x + width - 10, y, 10, 12))
        else:
            placed.append((row[1], x + label_w, y, rest, height_of(row[1])))
        return
    if len(row) == 2 and kinds[1] in SPIN_KINDS:
        placed.append((row[0], x, y, width - 12, 12))
        placed.append((row[1], x + width - 10, y, 10, 12))
        return
    if len(row) == 2:
        half = (width - 3) // 2
        placed.append((row[0], x, y, half, 14))
        placed.append((row[1], x + half + 3, y, half, 14))
        return
    it = row[0]
    w = width
    if it[2] in (21, 24):
        w = min(width, 70)
    elif it[2] == 2 and "PREVIEW" not in it[1]:
        w = 40
    placed.append((it, x, y, w, height))


def rc_text(s):
    """A text as a resource script quotes it: a backslash stands for itself."""
    return s.replace("\\", "\\\\").replace('"', '""')


def hand_layout(dialog):
    """The placed controls of a page or sub-dialog laid out by hand
    (page_layouts.py and its sub-dialog modules)."""
    width, height, rows = page_layouts.LAYOUTS[dialog["id"]]
    source = page_layouts.SUB_DIALOGS.get(dialog["id"], "page_layouts") + ".py"
    where = {}
    for cid, x, y, w, h in rows:
        if cid in where:
            raise SystemExit(f"dialog {dialog['id']}: control {cid} has two places in {source}")
        where[cid] = (x, y, w, h)
    placed = []
    for it in dialog["items"]:
        if it[0] not in where:
            raise SystemExit(f"dialog {dialog['id']}: control {it[0]} ({it[1]}) has no place in {source}")
        placed.append((it, *where.pop(it[0])))
    if where:
        raise SystemExit(f"dialog {dialog['id']}: {source} places controls it lacks: {sorted(where)}")
    return placed, width, height


# Kinds of control that show no caption of their own: fields, lists, pictures,
# spins and bars.
UNCAPTIONED_KINDS = INPUT_KINDS | SPIN_KINDS | {2, 50, 82, 84, 85, 104, 105}


def page_text(dialog, item, choice_names, labelled, li):
    cid = item[0]
    for key in ((dialog["id"], cid), cid):
        if key in page_layouts.TEXTS:
            return page_layouts.TEXTS[key][li]
    sub = page_layouts.SUB_DIALOGS.get(dialog["id"])
    if sub and item[2] not in UNCAPTIONED_KINDS and not (item[2] in (21, 24) and cid in CLOSING) \
            and not (dialog["flags"] & 0xBF00 and cid in FILE_DIALOG_TEXTS):
        raise SystemExit(f"dialog {dialog['id']}: control {cid} ({item[1]}) has no caption in {sub}.py")
    return control_text(dialog, item, choice_names, labelled)[li]


def text_edges(cls, style):
    """The pixels a control of this class and style keeps beside its text
    (the box of a check box, the edges of a button, a group box's frame)."""
    if cls == "Button":
        if "BS_GROUPBOX" in style:
            return 12
        if "BS_PUSHBUTTON" in style or "BS_DEFPUSHBUTTON" in style:
            return 6
        if "BS_OWNERDRAW" in style:
            return 0
        return 17
    return 0


def text_room(cls, style, w, lang):
    """The width a control of this class and style leaves its text, in
    dialog units, by the layouts' room rule."""
    return w - text_metrics.room_units(text_edges(cls, style), lang)


def cut(cls, style, text, lang, w, h):
    """Whether a control's caption is cut in the library's dialog font (a
    label of one line; a label of several lines wraps its text)."""
    if cls not in ("Button", "Static") or not text:
        return False
    if cls == "Static" and text_metrics.lines(h, lang) > 1:
        return False
    return not text_metrics.fits(text, lang, w, text_edges(cls, style))


def misfits(dialog, lang, li, choice_names):
    """The controls of a hand-laid-out page whose caption is wider than they are."""
    found = []
    placed, _, _ = hand_layout(dialog)
    ids = [p[0] for p in placed]
    for n, (it, x, y, w, h) in enumerate(placed):
        nxt = ids[n + 1] if n + 1 < len(ids) else None
        labelled = nxt is not None and nxt[2] in INPUT_KINDS | SPIN_KINDS
        text = page_text(dialog, it, choice_names, labelled, li)
        if not text or page_layouts.marked(page_layouts.SEPARATORS, dialog["id"], it[0]):
            continue
        cls, style = control_style(dialog, it)
        if cls not in ("Button", "Static") or page_layouts.marked(page_layouts.OWNER_DRAWN_BUTTONS, dialog["id"], it[0]):
            continue
        if cut(cls, style, text, lang, w, h):
            need = text_metrics.exact_need(text, lang, text_edges(cls, style))
            found.append(f"dialog {dialog['id']} control {it[0]} ({lang}): \"{text}\" needs {need}, has {w}")
    for texts, x, y, w, h in page_layouts.LABELS.get(dialog["id"], ()):
        if cut("Static", "SS_LEFT", texts[li], lang, w, h):
            need = text_metrics.exact_need(texts[li], lang)
            found.append(f"dialog {dialog['id']} label \"{texts[li]}\" ({lang}): needs {need}, has {w}")
    for cid, texts, x, y, w, h in page_layouts.CLOSING_BUTTONS.get(dialog["id"], ()):
        if cut("Button", "BS_PUSHBUTTON", texts[li], lang, w, h):
            need = text_metrics.exact_need(texts[li], lang, 6)
            found.append(f"dialog {dialog['id']} button {cid} \"{texts[li]}\" ({lang}): needs {need}, has {w}")
    return found


def caption_need(dialog, choice_names, exact=frozenset()):
    """The width, in dialog units, a control's caption needs in the wider of
    the two libraries (with a check box's box or a button's edges): by the
    room rule, and for the controls in `exact` at least their exact width."""
    def need(it):
        cid, symbol, kind = it
        widest = 0
        for lang, li in (("us", 0), ("jp", 1)):
            text = control_text(dialog, it, choice_names, True)[li]
            if not text:
                continue
            cls, style = control_style(dialog, it)
            w = text_metrics.width(text, lang)
            widest = max(widest, w + (w - text_room(cls, style, w, lang)))
            if cid in exact:
                widest = max(widest, text_metrics.exact_need(text, lang, text_edges(cls, style)))
        return widest
    return need


def generated_layout(dialog, choice_names):
    """A generated dialog's layout: by the room rule, then again with the
    exact width for the controls whose caption that leaves cut."""
    def cut_ids(placed):
        ids = [p[0] for p in placed]
        found = set()
        for n, (it, x, y, w, h) in enumerate(placed):
            nxt = ids[n + 1] if n + 1 < len(ids) else None
            labelled = nxt is not None and nxt[2] in INPUT_KINDS | SPIN_KINDS
            cls, style = control_style(dialog, it)
            for lang, text in zip(("us", "jp"), control_text(dialog, it, choice_names, labelled)):
                if cut(cls, style, text, lang, w, h):
                    found.add(it[0])
        return found
    placed, width, height = layout(dialog, caption_need(dialog, choice_names))
    exact = cut_ids(placed)
    if exact:
        placed, width, height = layout(dialog, caption_need(dialog, choice_names, frozenset(exact)))
        left = cut_ids(placed)
        if left:
            raise SystemExit(f"dialog {dialog['id']}: captions wider than their controls: {sorted(left)}")
    return placed, width, height


def write_dialogs(lang, dialogs, choice_names):
    ja = lang == "jp"
    li = 1 if ja else 0
    out = [f"// Dialog templates of the {'Japanese' if ja else 'English'} library (made by make_resources.py).", ""]
    for d in dialogs:
        by_hand = d["id"] in page_layouts.LAYOUTS
        if by_hand:
            placed, width, height = hand_layout(d)
        else:
            placed, width, height = generated_layout(d, choice_names)
        page = d["flags"] & 0x33
        caption = CAPTIONS.get(d["id"], ("", ""))[li]
        style = "DS_SETFONT | DS_3DLOOK | WS_CHILD | WS_DISABLED | WS_CAPTION" if page else \
            "DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
        if d["id"] == 4006:
            width, height = 200, 40
            placed = [((5005, "KPD_IDC_STATUS_MESSAGE", 1), 10, 14, 180, 12)]
            style = "DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_VISIBLE"
        keyword = "DIALOGEX" if ja else "DIALOG"
        out.append(f"// {d['symbol']}")
        out.append(f"{d['id']} {keyword} 0, 0, {width}, {height}")
        out.append(f"STYLE {style}")
        out.append(f'CAPTION "{rc_text(caption)}"')
        out.append('FONT 9, "MS UI Gothic", 400, 0, 0x80' if ja else 'FONT 8, "MS Shell Dlg"')
        out.append("BEGIN")
        radio_groups = set()
        ids = [p[0] for p in placed]
        for n, (it, x, y, w, h) in enumerate(placed):
            cid, symbol, kind = it
            nxt = ids[n + 1] if n + 1 < len(ids) else None
            labelled = nxt is not None and nxt[2] in INPUT_KINDS | SPIN_KINDS
            if by_hand:
                text = page_text(d, it, choice_names, labelled, li)
            else:
                text = control_text(d, it, choice_names, labelled)[li]
            cls, style = control_style(d, it)
            if (d["id"], cid) in page_layouts.STYLES:
                style = page_layouts.STYLES[(d["id"], cid)]
            if by_hand and page_layouts.marked(page_layouts.OWNER_DRAWN_BUTTONS, d["id"], cid):
                style = "BS_OWNERDRAW | WS_TABSTOP"
            if by_hand and page_layouts.marked(page_layouts.SEPARATORS, d["id"], cid):
                cls, style, text = "Static", "SS_ETCHEDHORZ", ""
            if kind == 41 and symbol not in radio_groups:
                radio_groups.add(symbol)
                style += " | WS_GROUP | WS_TABSTOP"
            if kind in (43, 48):
                h = h + 84
            out.append(f'    CONTROL "{rc_text(text)}", {cid}, "{cls}", {style} | WS_VISIBLE, {x}, {y}, {w}, {h}  // {symbol}')
        for texts, x, y, w, h in page_layouts.LABELS.get(d["id"], ()):
            out.append(f'    CONTROL "{rc_text(texts[li])}", -1, "Static", SS_LEFT | WS_VISIBLE, {x}, {y}, {w}, {h}')
        for cid, texts, x, y, w, h in page_layouts.CLOSING_BUTTONS.get(d["id"], ()):
            style = "BS_DEFPUSHBUTTON" if cid == 1 else "BS_PUSHBUTTON"
            out.append(f'    CONTROL "{rc_text(texts[li])}", {cid}, "Button", {style} | WS_TABSTOP | WS_VISIBLE, {x}, {y}, {w}, {h}')
        out.append("END")
        out.append("")
    return "\n".join(out)


# Menus: id -> (popup title, [(command id, English, Japanese)]).
MENUS = {
    # The preset list's shortcut menu (right click on the list of the preset
    # page): the maintenance dialog and the preset-editing sheet, in the order
    # of the buttons that grey them.
    20001: (("Preset", "プリセット"), [(20003, "&Manage Presets...", "プリセットの管理(&M)..."),
                                     (20002, "&Change Settings...", "設定の変更(&C)...")]),
}


def write_menus(lang):
    li = 1 if lang == "jp" else 0
    out = []
    for mid, (title, entries) in sorted(MENUS.items()):
        out += [f"{mid} MENU", "BEGIN", f'    POPUP "{rc_text(title[li])}"', "    BEGIN"]
        for cid, en, ja in entries:
            out.append(f'        MENUITEM "{rc_text((en, ja)[li])}", {cid}')
        out += ["    END", "END"]
    return "\n".join(out)


def write_strings(lang, choice_names):
    li = 1 if lang == "jp" else 0
    table = dict(choice_names)
    table.update(STRINGS)
    out = [f"// Strings of the {'Japanese' if li else 'English'} library (made by make_resources.py).", "STRINGTABLE", "BEGIN"]
    for sid in sorted(table):
        text = table[sid][li]
        if text:
            out.append(f'    {sid}, "{rc_text(text)}"')
    out += ["END", ""]
    return "\n".join(out)

# ---------------------------------------------------------------- pictures

KEY = (0xCC, 0x00, 0x33)  # the transparent colour of the pictures


def bmp8(width, height, pixels, palette):
    """An 8-bit bottom-up .bmp of rows given from the top."""
    stride = (width + 3) & ~3
    rows = b"".join(bytes(pixels[y]) + b"\0" * (stride - width) for y in reversed(range(height)))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (256 - len(palette))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(table) + len(rows), 0, 0, 14 + 40 + len(table))
    return head + info + table + rows


def canvas(w, h, fill=0):
    return [[fill] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, c, fill=None):
    for y in range(y0, y1):
        for x in range(x0, x1):
            edge = y in (y0, y1 - 1) or x in (x0, x1 - 1)
            if edge:
                px[y][x] = c
            elif fill is not None:
                px[y][x] = fill


PALETTE = [KEY, (0, 0, 0), (255, 255, 255), (128, 128, 128), (192, 192, 192), (64, 64, 64),
           (0, 102, 204), (230, 230, 230), (255, 204, 0), (204, 0, 0), (0, 153, 0)]
K, BLACK, WHITE, GREY, SILVER, DARK, BLUE, LIGHT, YELLOW, RED, GREEN = range(11)
# The user-entry pictures' palette: the common one and three colours more.
ENTRY_PALETTE = PALETTE + [(128, 0, 128), (0, 128, 128), (255, 128, 0)]
PURPLE, TEAL, ORANGE = range(11, 14)

# Digits of 3 x 5 pixels, rows from the top.
DIGITS = {1: ("010", "110", "010", "010", "111"), 2: ("111", "001", "111", "100", "111"),
          3: ("111", "001", "111", "001", "111"), 4: ("101", "101", "111", "001", "001"),
          5: ("111", "100", "111", "001", "111"), 6: ("111", "100", "111", "101", "111"),
          7: ("111", "001", "010", "010", "010"), 8: ("111", "101", "111", "101", "111")}
USER_ENTRY_COLOURS = (BLUE, GREEN, RED, YELLOW, PURPLE, TEAL, ORANGE, DARK)


def user_entry(n, greyed):
    """The picture of user quality entry n (0-7): a page with a band of the
    entry's colour and its number; greyed in greys."""
    # Its page on the key colour: the lists' rows show through around it
    # (white, the highlight or, greyed, the face colour).
    px = canvas(24, 24)
    rect(px, 4, 1, 20, 23, GREY if greyed else BLACK, LIGHT if greyed else WHITE)
    band = SILVER if greyed else USER_ENTRY_COLOURS[n]
    for y in range(3, 8):
        for x in range(6, 18):
            px[y][x] = band
    ink = GREY if greyed else BLACK
    for y, row in enumerate(DIGITS[n + 1]):
        for x, bit in enumerate(row):
            if bit == "1":
                for dy in range(2):
                    for dx in range(2):
                        px[10 + 2 * y + dy][9 + 2 * x + dx] = ink
    return px


def page(w, h, landscape):
    px = canvas(w, h)
    rect(px, 0, 0, w, h, DARK, WHITE)
    for y in range(6, h - 6, 5):
        for x in range(5, w - 5):
            if (x // 3) % 4:
                px[y][x] = GREY
    return px


def tray(color):
    px = canvas(24, 10)
    rect(px, 0, 0, 24, 10, BLACK, color)
    return px


def arrow(direction):
    px = canvas(9, 9)
    for i in range(5):
        for j in range(i, 9 - i):
            if direction == "up":
                px[4 - i + 2][j] = BLACK
            elif direction == "down":
                px[i + 2][j] = BLACK
            else:
                px[j][i + 2 if direction == "right" else 6 - i] = BLACK
    return px


def notice():
    px = canvas(16, 16)
    for y in range(16):
        for x in range(16):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 56:
                px[y][x] = YELLOW
    for y in range(3, 10):
        px[y][7] = px[y][8] = BLACK
    px[12][7] = px[12][8] = px[11][7] = px[11][8] = BLACK
    return px


def refused():
    px = canvas(12, 12)
    for i in range(12):
        px[i][i] = px[i][11 - i] = RED
    return px


def check_box(on, grey):
    """The check box of a line of the options page's list: a framed square,
    with a tick when on; the grey form for a line that cannot be toggled."""
    px = canvas(13, 13)
    rect(px, 0, 0, 13, 13, GREY if grey else DARK, SILVER if grey else WHITE)
    if on:
        ink = GREY if grey else BLACK
        for x, y in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)):
            px[y][x] = px[y + 1][x] = ink
    return px


def cursor_file(hot, shape):
    """A 32x32 monochrome cursor: the shape's pixels black, the rest clear."""
    xor = bytearray(4 * 32)
    andm = bytearray(b"\xff" * 4 * 32)
    for (x, y) in shape:
        row = 31 - y
        andm[row * 4 + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    image = info + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 32, 32, 2, 0, hot[0], hot[1], len(image), 22)
    return head + image


def hand(pressed):
    pts = []
    for y in range(2 if not pressed else 6, 20):
        for x in range(6, 9):
            pts.append((x, y))
    for y in range(10, 26):
        for x in range(4, 20):
            if not (y < 12 and x > 16):
                pts.append((x, y))
    return pts


def icon_file():
    """A 32x32 icon of the printer, 8 bits, with its mask."""
    px = canvas(32, 32)
    rect(px, 4, 8, 28, 24, DARK, LIGHT)
    rect(px, 8, 4, 24, 10, GREY, WHITE)
    rect(px, 8, 20, 24, 30, GREY, WHITE)
    palette = PALETTE
    stride = 32
    rows = b"".join(bytes(px[y]) for y in reversed(range(32)))
    mask = bytearray()
    for y in reversed(range(32)):
        bits = 0
        for x in range(32):
            bits = (bits << 1) | (1 if px[y][x] == K else 0)
        mask += bits.to_bytes(4, "big")
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (256 - len(palette))
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 8, 0, 0, 0, 0, 256, 0)
    image = info + table + rows + bytes(mask)
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 8, len(image), 22)
    return head + image


# The tracks of the colour-adjustment sliders (6162-6167, drawn at their
# own size from the start of each slider's track): what the slider does to
# the colours from its minimum (left) to its maximum (right), one gradient
# per band from the top. Each picture has its own palette, index 0 the key.
TRACK_WIDTH, TRACK_HEIGHT, TRACK_STEPS = 120, 6, 60
TRACKS = {
    6162: ("track_brightness", [((32, 32, 32), (255, 255, 255))]),
    6163: ("track_contrast", [((128, 128, 128), (255, 255, 255)), ((128, 128, 128), (0, 0, 0))]),
    6164: ("track_saturation", [((150, 150, 150), (255, 102, 0))]),
    6165: ("track_red", [((0, 255, 255), (255, 0, 0))]),
    6166: ("track_green", [((255, 0, 255), (0, 255, 0))]),
    6167: ("track_blue", [((255, 255, 0), (0, 0, 255))]),
}


def track(bands):
    palette, px = [KEY], canvas(TRACK_WIDTH, TRACK_HEIGHT)
    for b, (left, right) in enumerate(bands):
        first = len(palette)
        palette += [tuple(round(l + (r - l) * i / (TRACK_STEPS - 1)) for l, r in zip(left, right))
                    for i in range(TRACK_STEPS)]
        for y in range(TRACK_HEIGHT * b // len(bands), TRACK_HEIGHT * (b + 1) // len(bands)):
            for x in range(TRACK_WIDTH):
                px[y][x] = first + x * TRACK_STEPS // TRACK_WIDTH
    return px, palette


def write_pictures():
    res = os.path.join(HERE, "res")
    os.makedirs(res, exist_ok=True)
    ui = {
        6002: ("page_portrait", page(50, 69, False)),
        6003: ("page_landscape", page(68, 50, True)),
        # The page pictures of the page preview, portrait and landscape.
        6007: ("page_landscape", page(68, 50, True)),
        6008: ("page_portrait", page(50, 69, False)),
        6004: ("tray_1", tray(BLUE)),
        6005: ("tray_2", tray(GREEN)),
        220: ("face_up", arrow("up")),
        221: ("face_down", arrow("down")),
        222: ("face_right", arrow("right")),
    }
    # The user quality entries of the print-quality page and the save dialog
    # (6137 + n, greyed 6152 + n).
    for n in range(8):
        ui[6137 + n] = (f"user_entry_{n + 1}", user_entry(n, False))
        ui[6152 + n] = (f"user_entry_{n + 1}_grey", user_entry(n, True))
    neutral = {
        6229: ("option_finisher", tray(SILVER)),
        7005: ("refused", refused()),
        7006: ("notice", notice()),
    }
    # The machine, the value pictures and the pictures of the picture lists,
    # each in the library the driver looks its id up in.
    for pid, picture in pictures.all_pictures().items():
        (ui if pictures.library_of(pid) == "ui" else neutral)[pid] = picture
    # The check boxes of the options page's list: off, off greyed, on, on
    # greyed.
    neutral.update({
        7001: ("check_off", check_box(False, False)),
        7002: ("check_off_grey", check_box(False, True)),
        7003: ("check_on", check_box(True, False)),
        7004: ("check_on_grey", check_box(True, True)),
    })
    for group in (ui, neutral):
        for pid, (name, px) in group.items():
            palette = ENTRY_PALETTE if name.startswith("user_entry_") else pictures.PALETTE
            with open(os.path.join(res, name + ".bmp"), "wb") as f:
                f.write(bmp8(len(px[0]), len(px), px, palette))
    for pid, (name, bands) in TRACKS.items():
        px, palette = track(bands)
        with open(os.path.join(res, name + ".bmp"), "wb") as f:
            f.write(bmp8(len(px[0]), len(px), px, palette))
        ui[pid] = (name, px)
    with open(os.path.join(res, "hand.cur"), "wb") as f:
        f.write(cursor_file((7, 2), hand(False)))
    with open(os.path.join(res, "hand_pressed.cur"), "wb") as f:
        f.write(cursor_file((7, 6), hand(True)))
    with open(os.path.join(res, "printer.ico"), "wb") as f:
        f.write(icon_file())
    return ui, neutral


def version(description, name, lang_block):
    return f"""1 VERSIONINFO
FILEVERSION 7,62,0,0
PRODUCTVERSION 7,62,0,0
FILEOS 0x40004
FILETYPE 0x2
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "{lang_block}04b0"
        BEGIN
            VALUE "FileDescription", "{description}"
            VALUE "FileVersion", "7.62"
            VALUE "OriginalFilename", "{name}.DLL"
            VALUE "ProductName", "KELP printer driver"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x{lang_block[:4]}, 1200
    END
END
"""


def placeholders(dialogs, names, made_up_ids, choice_names):
    """The texts the generator makes up where no one gave it a text: every
    caption it would make from a control's symbol that is not a caption,
    string or value name given anywhere, and every value name made up from
    its value's symbol; in both languages, without a closing colon. The look
    test holds that no sheet shows one."""
    def bare(text):  # as the control shows it, without a closing colon
        return text_metrics.shown(text).rstrip(":：")

    given = set()
    for table in (page_layouts.TEXTS, CLOSING, FILE_DIALOG_TEXTS, CAPTIONS, STRINGS, names):
        for pair in table.values():
            given.update(bare(t) for t in pair)
    out = set()
    for d in dialogs:
        for it in d["items"]:
            for labelled in (False, True):
                out.update(bare(t) for t in control_text(d, it, choice_names, labelled))
    made = {t for t in out if t not in given} | {bare(t) for sid in made_up_ids for t in names[sid]}
    # A number alone is no made-up caption (a list of counts shows numbers).
    return sorted(t for t in made if t.strip() and not t.strip().isdigit())


def main():
    dialogs = read_dialogs()
    made_up_ids = set()
    names = value_names(made_up_ids)
    # Radio buttons show the name of the value they stand for.
    remap = {int(a): int(b) for a, b in re.findall(r"\{(\d+), (\d+)\}",
             open(os.path.join(ROOT, "common/lookup/choice_text.cpp")).read()) if int(a)}
    choice_names = {}
    for d in dialogs:
        for cid, symbol, kind in d["items"]:
            sid = remap.get(cid, cid)
            if kind == 41 and sid in names:
                choice_names[cid] = names[sid]
    ui, neutral = write_pictures()
    with open(os.path.join(HERE, "placeholders.txt"), "w", encoding="utf-8") as f:
        f.write("# Texts make_resources.py makes up from symbols (made by make_resources.py):\n"
                "# no control of a sheet or of a dialog a sheet opens shows one.\n")
        f.write("".join(t + "\n" for t in placeholders(dialogs, names, made_up_ids, choice_names)))
    problems = []
    for d in dialogs:
        if d["id"] in page_layouts.LAYOUTS:
            for lang, li in (("us", 0), ("jp", 1)):
                problems += misfits(d, lang, li, choice_names)
    if problems:
        raise SystemExit("texts wider than their controls:\n  " + "\n  ".join(problems))
    for lang, lang_id, block, desc in (("us", "0x09, 0x01", "0409", "KELP user-interface resources (English)"),
                                       ("jp", "0x11, 0x01", "0411", "KELP user-interface resources (Japanese)")):
        with open(os.path.join(HERE, f"dialogs_{lang}.rc"), "w", encoding="utf-8") as f:
            f.write(write_dialogs(lang, dialogs, choice_names))
        with open(os.path.join(HERE, f"strings_{lang}.rc"), "w", encoding="utf-8") as f:
            f.write(write_strings(lang, names))
        name = f"KC52R1{lang.upper()}"
        lines = [f"// The {desc}: dialog templates, strings, menus, cursors, an icon and pictures.",
                 "#pragma code_page(65001)", '#include "controls.h"', "", f"LANGUAGE {lang_id}", "",
                 f'#include "dialogs_{lang}.rc"', f'#include "strings_{lang}.rc"', "",
                 write_menus(lang), "",
                 '8000 CURSOR "res/hand.cur"', '8001 CURSOR "res/hand_pressed.cur"', '1 ICON "res/printer.ico"']
        for pid, (pname, _) in sorted(ui.items()):
            lines.append(f'{pid} BITMAP "res/{pname}.bmp"')
        lines += ["", version(desc, name, block)]
        with open(os.path.join(HERE, f"{name}.rc"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    lines = ["// The language-neutral companion: the pictures without text.", '#include "controls.h"', "",
             "LANGUAGE 0x00, 0x00", ""]
    for pid, (pname, _) in sorted(neutral.items()):
        lines.append(f'{pid} BITMAP "res/{pname}.bmp"')
    lines.append(f'{neutral[6229][0].upper()} BITMAP "res/{neutral[6229][0]}.bmp"')
    lines += ["", version("KELP user-interface pictures", "KC52C1XX", "0000")]
    with open(os.path.join(HERE, "KC52C1XX.rc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
