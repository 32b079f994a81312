/*
 * Forwards sub-dialog requests through one launcher pointer shared by all contexts; the setter
 * returns the previous launcher so it can be restored.
 */
#include "common/context/sub_dialog_opener.h"

namespace {
CtxSubDialogOpener g_opener = nullptr;
}  // namespace

int CtxOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent) {
  return g_opener ? g_opener(ctx, mask, dialogId, parent) : -1;
}

CtxSubDialogOpener CtxSetSubDialogOpener(CtxSubDialogOpener opener) {
  const CtxSubDialogOpener before = g_opener;
  g_opener = opener;
  return before;
}
