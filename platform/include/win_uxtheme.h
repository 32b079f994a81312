// UXTHEME: the visual styles' drawing of parts of the standard controls, the
// dialog texture of themed property pages, and whether a theme is active.
#pragma once

#include "platform/include/win_gdi_dc.h"
#include "platform/include/win_user.h"

typedef HANDLE HTHEME;

// EnableThemeDialogTexture flags.
#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

#define E_HANDLE ((HRESULT)0x80070006L)
#define E_PROP_ID_UNSUPPORTED ((HRESULT)0x80070490L)

// A theme for the window's class list (names separated by ";"); null when no
// theme is active or it has none of the classes.
WINBASEAPI HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
WINBASEAPI HRESULT WINAPI CloseThemeData(HTHEME hTheme);
// Draws a part of the theme's class into the rectangle, cut to the clip
// rectangle when one is given.
WINBASEAPI HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                              const RECT* pRect, const RECT* pClipRect);
// Has the parent draw its background (WM_ERASEBKGND, then WM_PRINTCLIENT)
// into the child's DC, in the child's coordinates, cut to `prc` when given.
WINBASEAPI HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);
// A dialog's background becomes the texture of the theme's tab body.
WINBASEAPI HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
WINBASEAPI BOOL WINAPI IsThemeDialogTextureEnabled(HWND hwnd);
WINBASEAPI BOOL WINAPI IsThemeActive(void);
WINBASEAPI BOOL WINAPI IsAppThemed(void);
