/*
 * Resolves a control id to the text or picture shown for it, by linear search in two constant
 * tables. The text id is stored in the context's work area, where it stays until the next
 * selection or clear; picture and tip ids are simply returned. The functions taking a dialog item
 * check for null and pass on to the ones taking a control id.
 */
#include "common/lookup/picture_text.h"

#include "common/context/driver_context.h"

namespace {

struct PictureText {
  WORD control;
  SHORT text;
};

constexpr PictureText kPictureTexts[] = {
    {2003, 13187}, {2140, 13191}, {2143, 13189}, {2144, 13190}, {2502, 13192}, {2503, 13193},
    {2792, 13194}, {2802, 13195}, {2803, 13196}, {2037, -1},    {2038, -1},    {2079, -1},
    {2080, -1},    {2096, -1},    {2097, -1},    {2114, -1},    {2115, -1},    {2714, -1},
    {2715, -1},    {2002, -1},    {2922, -1},    {2923, -1},    {3114, -1},    {3115, -1},
};

struct ValuePicture {
  DWORD value;
  WORD picture;
  WORD greyed;
  WORD tip;
};

constexpr WORD kValuePictureControl = 2937;
// A value without a row yields no row, which the callers turn into 0.
constexpr ValuePicture kValuePictures[] = {
    {13137, 7447, 7451, 0},
    {13138, 7446, 7450, 0},
    {13139, 7445, 7449, 0},
    {13140, 7448, 7452, 0},
};

constexpr DWORD kEnableStateBits = 0xC;

const ValuePicture* FindValuePicture(WORD controlId, DWORD value) {
  if (controlId != kValuePictureControl) return nullptr;
  for (const ValuePicture& row : kValuePictures)
    if (row.value == value) return &row;
  return nullptr;
}

}  // namespace

SHORT LkpPictureTextId(WORD controlId) {
  for (const PictureText& row : kPictureTexts)
    if (row.control == controlId) return row.text;
  return 0;
}

// Reads ctx and its work area unchecked, so both must exist; CtxSelectPictureText tests them
// before it calls.
void LkpSelectPictureTextFor(DriverContext* ctx, WORD controlId) {
  ctx->work->pictureTextId = LkpPictureTextId(controlId);
}

void CtxClearPictureText(DriverContext* ctx) { ctx->work->pictureTextId = 0; }

WORD LkpControlValueResourceFor(WORD controlId, DWORD itemFlags, DWORD value) {
  const ValuePicture* row = FindValuePicture(controlId, value);
  if (!row) return 0;
  // Value 13137 gives 7451 with item flags 0x4, but 7447 with flags 0x3, since only bits 2 and 3
  // count.
  return (itemFlags & kEnableStateBits) ? row->greyed : row->picture;
}

WORD LkpControlValueTipFor(WORD controlId, DWORD value) {
  const ValuePicture* row = FindValuePicture(controlId, value);
  return row ? row->tip : 0;
}

void CtxSelectPictureText(DriverContext* ctx, const DialogItem* item) {
  if (!ctx || !ctx->work) return;
  // Cleared first so that a null item leaves 0 and not the text of the control selected before.
  ctx->work->pictureTextId = 0;
  if (item) LkpSelectPictureTextFor(ctx, item->controlId);
}

WORD TblControlValueResource(const DialogItem* item, DWORD value) {
  return item ? LkpControlValueResourceFor(item->controlId, item->state, value) : 0;
}

WORD TblControlValueTip(const DialogItem* item, DWORD value) {
  return item ? LkpControlValueTipFor(item->controlId, value) : 0;
}
