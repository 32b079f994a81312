"""The sub-dialogs of the presets, the print settings and the stamps, laid
out by hand: the preset editor, the dialogs of the Settings page's buttons
(rotation, unit, sorting, actions, custom paper sizes, user codes), the
scale, job type and About dialogs, the quality summary, the custom-quality
sheet with its dialogs, the text and image stamps and the margins.
page_layouts.py takes LAYOUTS and TEXTS from here (see there).
"""

LAYOUTS = {}
TEXTS = {}
