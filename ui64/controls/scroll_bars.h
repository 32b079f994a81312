// Numeric options set by position: horizontal scroll bars (kind 82), plus
// and minus sliders (kind 84: horizontal scroll bars whose buttons, track
// and thumb the framework paints, reversed while a feature module answers
// event 58) and trackbars (kind 85). Scroll bars and sliders store through
// the value-change pipeline; trackbars store the position as it is.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlScrollBarInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlScrollBarRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlSliderRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// WM_HSCROLL and WM_CTLCOLORSCROLLBAR of kinds 82 and 84.
int CtlScrollBarMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                        LPARAM lp);
void CtlPaintSliderPlain(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlPaintSliderReversed(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlPaintSlider(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, bool reversed);

int CtlTrackbarInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlTrackbarRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlTrackbarMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                       LPARAM lp);

// Whether a feature module runs the slider reversed (event 58).
bool CtlSliderReversed(DriverContext* ctx, DialogItem* item);
// The width of a scroll bar's arrow button.
int CtlArrowWidth();
// A press at client x on a slider's sign button that cannot move the value
// (minus at the minimum, plus at the maximum, mirrored when reversed).
bool CtlSliderPressBlocked(DriverContext* ctx, HWND slider, DialogItem* item, int x);
// The pressed sign button shown in a borderless popup over the slider while
// the scroll bar tracks the press (null when the press is on no sign button);
// the caller destroys it.
HWND CtlShowPressedSign(DriverContext* ctx, HWND slider, DialogItem* item, int x);
