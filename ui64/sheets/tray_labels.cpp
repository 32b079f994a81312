/*
 * Maps label controls to trays through a fixed table and hands the painting to
 * CtlPaintTrayLabelEx, whose last argument picks the variant. The by-item entry point finds the
 * item's tray in the table and asks for the full label; the other painters take the tray from
 * their caller. No state is kept here between calls.
 */
#include "ui64/sheets/tray_labels.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "ui64/controls/static_pictures.h"

namespace {

// Several controls may share a tray, but a control id has one row: the lookup stops at the first
// match.
struct TrayLabel {
  WORD control;
  SHORT tray;
};
// The labels of the initial-settings page, the cover, mark and back-cover
// dialogs, the chapter dialog and the reverse-cover dialog.
constexpr TrayLabel kTrayLabels[] = {
    {2410, 0},  {2412, 1},  {2413, 2},  {2411, 28}, {2458, 0},  {2459, 1},  {2460, 2},  {2461, 28},
    {2462, 0},  {2463, 1},  {2464, 2},  {2465, 28}, {2518, 0},  {2519, 1},  {2520, 2},  {2521, 28},
    {2538, 3},  {2539, 25}, {2540, 27}, {2541, 3},  {2542, 25}, {2543, 27}, {2544, 3},  {2545, 25},
    {2546, 27}, {2547, 3},  {2548, 25}, {2549, 27}, {2566, 25}, {2567, 25}, {2568, 25}, {2569, 25},
    {2770, 4},  {2768, 4},  {2717, 4},  {2809, 29}, {2718, 4},  {2810, 29}, {2772, 0},  {2782, 1},
    {2783, 2},  {2786, 3},  {2787, 25}, {2784, 25}, {2788, 27}, {2785, 28}, {2720, 4},  {2812, 29},
    {2754, 0},  {2760, 1},  {2761, 2},  {2764, 3},  {2765, 25}, {2762, 25}, {2766, 27}, {2763, 28},
    {2719, 4},  {2811, 29},
};
static_assert(sizeof kTrayLabels / sizeof kTrayLabels[0] == 58, "58 tray labels");

// A mask of two state bits; either one set is enough to skip the label.
constexpr WORD kHiddenOrDisabled = 3;

}  // namespace

// Control 2411 gives 28; an unlisted id gives -1, as 0 is itself a tray.
int CtlTrayOfLabel(WORD controlId) {
  for (const TrayLabel& t : kTrayLabels)
    if (t.control == controlId) return t.tray;
  return -1;
}

int CtlPaintTrayLabel(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message, int tray) {
  return CtlPaintTrayLabelEx(ctx, page, item, message, tray, kTrayLabelFull);
}
int CtlPaintTrayLabelNoMedia(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message, int tray) {
  return CtlPaintTrayLabelEx(ctx, page, item, message, tray, kTrayLabelNoMedia);
}
int CtlPaintTrayLabelNameOnly(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message,
                              int tray) {
  return CtlPaintTrayLabelEx(ctx, page, item, message, tray, kTrayLabelNameOnly);
}

int CtlPaintTrayLabelByItem(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message) {
  // Erasing the page's background has its first shown label painted after
  // it (the label's own paint: the page's background would cover a label
  // painted now).
  if (!item && message == WM_ERASEBKGND && page) {
    // Table order, not the page's item order, decides which label is first: with 2412 and 2413
    // both shown, 2412 is taken.
    for (const TrayLabel& t : kTrayLabels) {
      DialogItem* label = TblFindDialogItem(ctx, page, t.control);
      if (label && (label->state & kHiddenOrDisabled) == 0) {
        item = label;
        break;
      }
    }
  }
  // Item is still null here for other messages without an item, or when no label qualified above.
  if (!item || (item->state & kHiddenOrDisabled) != 0) return 0;
  const int tray = CtlTrayOfLabel(item->controlId);
  return tray < 0 ? 0 : CtlPaintTrayLabel(ctx, page, item, message, tray);
}
