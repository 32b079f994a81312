// The preset list (kind 50: one cell per stored preset with its name and a
// preview drawn from that preset's own settings; choosing a cell applies all
// of the preset's settings) and the option check list (kind 49: one row per
// on/off option with a check picture, toggled by a click or the space bar).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlPresetListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlPresetListCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// WM_DRAWITEM of a preset cell.
int CtlPresetListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                         LPARAM lp);
// WM_DRAWITEM, WM_CTLCOLORLISTBOX, WM_LBUTTONUP and a space WM_CHAR.
int CtlCheckListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                        LPARAM lp);

// The pictures of the check list's rows.
inline constexpr WORD kCheckPictureOff = 7001;
inline constexpr WORD kCheckPictureOffGrey = 7002;
inline constexpr WORD kCheckPictureOn = 7003;
inline constexpr WORD kCheckPictureOnGrey = 7004;
