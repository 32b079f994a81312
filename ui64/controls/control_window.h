// The window procedure that the control kinds put on every control of a page.
// It finds the control's item (the control's user data), the page and the
// context, offers the message to the feature modules' hook chain and then
// gives the kinds what the standard controls do not tell the dialog: a
// numeric field that loses the focus stores its text. Every other message
// goes to the control's own procedure, saved in the item.
#pragma once

#include "platform/win32.h"

LRESULT CALLBACK CtlWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
