"""Helpers for the hand layouts of the sub-dialogs (dialog units): the row of
closing buttons, a label beside its field, a group box round its rows.
Every row is (control id, x, y, width, height), as page_layouts.py has them.
"""

MARGIN = 7  # from the dialog's edges
BUTTON_W, BUTTON_H = 50, 14
FIELD_H = 12
GAP = 4  # between buttons side by side


def closing_row(width, y, ids=(1, 2, 9), left=(), button_w=BUTTON_W):
    """The closing buttons in one row at the bottom right, in the order of
    `ids` (OK, Cancel, Help), and the buttons of `left` ((id, width) each,
    such as "Restore Defaults") from the bottom left."""
    rows = []
    x = width - MARGIN - len(ids) * (button_w + GAP) + GAP
    for cid in ids:
        rows.append((cid, x, y, button_w, BUTTON_H))
        x += button_w + GAP
    x = MARGIN
    for cid, w in left:
        rows.append((cid, x, y, w, BUTTON_H))
        x += w + GAP
    return rows


def label_field(x, y, label, field, label_w, field_w, field_h=FIELD_H, after=()):
    """A label and its field in one row from (x, y), the label's text level
    with the field's; `after` places controls right of the field, each
    (id, width) (a spin beside its field, a unit), each as high as the field."""
    rows = [(label, x, y + 2, label_w, 9), (field, x + label_w + 2, y, field_w, field_h)]
    ax = x + label_w + 2 + field_w
    for cid, w in after:
        rows.append((cid, ax, y, w, FIELD_H))
        ax += w
    return rows


def dialog_size(rows):
    """The width and height a dialog needs round its rows (a margin right of
    and below the lowest and rightmost control)."""
    return (max(x + w for _, x, _, w, _ in rows) + MARGIN, max(y + h for _, _, y, _, h in rows) + MARGIN)
