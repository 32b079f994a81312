// Texts and pictures chosen by control: the text id a picture control shows,
// and the picture resources of the control that shows one picture per value.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;

// The text id of a picture control (-1 for the controls that show none, 0 for
// a control not in the table).
SHORT LkpPictureTextId(WORD controlId);
// Sets the context's picture text id for the control (0 when it has none).
void LkpSelectPictureTextFor(DriverContext* ctx, WORD controlId);
void CtxClearPictureText(DriverContext* ctx);

// The picture of one value of control 2937: the greyed one when the item's
// enable-state bits (2-3 of its flags) are non-zero; 0 for any other control
// or value.
WORD LkpControlValueResourceFor(WORD controlId, DWORD itemFlags, DWORD value);
// The tip of that picture: 0 in every row.
WORD LkpControlValueTipFor(WORD controlId, DWORD value);

// The same by dialog item: the caption slot of the work area takes the text
// id of the item's control (0 for a control not in the table, -1 for one that
// shows none); the picture of a value of the item's control (the greyed one
// while the item's enable state is not 0) and its tip.
void CtxSelectPictureText(DriverContext* ctx, const DialogItem* item);
WORD TblControlValueResource(const DialogItem* item, DWORD value);
WORD TblControlValueTip(const DialogItem* item, DWORD value);
