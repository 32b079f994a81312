// The font-substitution pages: for each TrueType family of the computer the
// printer font that replaces it, chosen from the printer's fonts; only the
// pairs that differ from the default substitute are kept.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/storage/context_fonts.h"
#include "common/sys/memory.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/page_refresh.h"

namespace {

constexpr WORD kPrinterFontPage = 1009;
constexpr WORD kUserFontDialog = 4004;
constexpr WORD kPrinterFonts = 2384;
constexpr WORD kSubstitutions = 2385;
constexpr WORD kDefaults = 2386;
constexpr WORD kFaceText = 2383;
constexpr WORD kUserFaceText = 2291;
constexpr size_t kFaceChars = 31;     // a face name's limit
constexpr size_t kSubstituteAt = 34;  // the printer font starts here in a line
constexpr size_t kLineChars = 128;
constexpr size_t kNameChars = 32;  // each name of a stored pair, terminator included
constexpr wchar_t kVerticalMark = L'@';

// A line: the face padded to 31 characters, " > ", the printer font.
void MakeLine(const WCHAR* face, const WCHAR* font, WCHAR* line) {
  size_t n = 0;
  for (; n < kFaceChars && face[n]; ++n) line[n] = face[n];
  for (; n < kFaceChars; ++n) line[n] = L' ';
  line[n++] = L' ';
  line[n++] = L'>';
  line[n++] = L' ';
  for (size_t i = 0; font && font[i] && n + 1 < kLineChars; ++i) line[n++] = font[i];
  line[n] = 0;
}

// The face of a line: its first 32 characters without the trailing spaces.
void FaceOf(const WCHAR* line, WCHAR* face) {
  size_t n = 0;
  for (; n < kNameChars && line[n]; ++n) face[n] = line[n];
  face[n] = 0;
  while (n > 0 && face[n - 1] == L' ') face[--n] = 0;
}
const WCHAR* SubstituteOf(const WCHAR* line) {
  return static_cast<size_t>(lstrlenW(line)) >= kSubstituteAt ? line + kSubstituteAt : TEXT("");
}

void LineText(HWND list, LRESULT index, WCHAR* line) {
  line[0] = 0;
  if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) < static_cast<LRESULT>(kLineChars))
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
}

// The selected line's pair: the substitution field of the printer's page
// shows the printer font that stands in for the face, the user dialog's field
// the face.
void ShowFace(const DialogDesc* dialog, HWND list) {
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  WCHAR line[kLineChars] = {}, face[kNameChars + 1] = {};
  if (at >= 0) LineText(list, at, line);
  FaceOf(line, face);
  if (HWND text = UcfControlWindow(dialog, kFaceText)) SetWindowTextW(text, SubstituteOf(line));
  if (HWND text = UcfControlWindow(dialog, kUserFaceText)) SetWindowTextW(text, face);
}

// Whether a printer font stands in for a face of the substitution list.
bool InUse(const DialogDesc* dialog, const WCHAR* font) {
  HWND list = UcfControlWindow(dialog, kSubstitutions);
  const LRESULT lines = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  WCHAR line[kLineChars];
  for (LRESULT i = 0; i < lines; ++i) {
    LineText(list, i, line);
    if (lstrcmpW(SubstituteOf(line), font) == 0) return true;
  }
  return false;
}

void FillPrinterFonts(DriverContext* ctx, HWND list) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (DWORD i = 0, n = CtxFontCount(ctx); i < n; ++i) {
    const WCHAR* name = CtxFontName(ctx, i);
    if (name && name[0] && name[0] != kVerticalMark)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The printer-font line that names the selected line's substitute selected.
void SelectSubstitute(const DialogDesc* dialog, HWND list) {
  HWND fonts = UcfControlWindow(dialog, kPrinterFonts);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (!fonts || at < 0) return;
  WCHAR line[kLineChars] = {};
  LineText(list, at, line);
  const LRESULT found = SendMessageW(fonts, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(SubstituteOf(line)));
  if (found < 0) return;
  SendMessageW(fonts, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (!IsWindowEnabled(fonts)) SendMessageW(fonts, LB_SETTOPINDEX, static_cast<WPARAM>(found), 0);
}

// The faces with their substitutes, the first selected; the printer-font
// list shows its substitute selected and marks every font in use.
void FillSubstitutions(DriverContext* ctx, const DialogDesc* dialog, HWND list) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  UcfEnumTrueTypeFaces(ctx, TblFindDialogItem(ctx, dialog, kSubstitutions), list);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  ShowFace(dialog, list);
  if (HWND fonts = UcfControlWindow(dialog, kPrinterFonts)) {
    SendMessageW(fonts, LB_SETTOPINDEX, 0, 0);
    SendMessageW(fonts, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SelectSubstitute(dialog, list);
    InvalidateRect(fonts, nullptr, TRUE);
  }
  InvalidateRect(list, nullptr, TRUE);
}

// A printer font chosen for the selected face.
void ChooseFont(DriverContext* ctx, const DialogDesc* dialog, HWND fonts) {
  HWND list = UcfControlWindow(dialog, kSubstitutions);
  if (!list) return;
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT chosen = SendMessageW(fonts, LB_GETCURSEL, 0, 0);
  if (at < 0 || chosen < 0) return;
  WCHAR line[kLineChars] = {}, font[kLineChars] = {}, face[kNameChars + 1] = {};
  LineText(list, at, line);
  if (SendMessageW(fonts, LB_GETTEXTLEN, static_cast<WPARAM>(chosen), 0) >= static_cast<LRESULT>(kLineChars))
    return;
  SendMessageW(fonts, LB_GETTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(font));
  FaceOf(line, face);
  MakeLine(face, font, line);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(line));
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at + 1), 0);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  ShowFace(dialog, list);
  InvalidateRect(fonts, nullptr, TRUE);
  UcfFontStoreSubstTable(ctx, list);
  UcfSheetChanged(dialog);
}

// A line of either list: the substitution list's face and substitute in two
// columns; the printer-font list's name, after a dot when a face is printed
// with that font.
void DrawLine(const DialogDesc* dialog, const DialogItem* item, const DRAWITEMSTRUCT* d, bool split) {
  if (d->itemID == static_cast<UINT>(-1)) return;
  const bool disabled = (item->state & kItemEnableStateMask) != 0;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  // A disabled list still shows its selected line, as the system's own list
  // box does: on the highlight, in grey text (the printer font of the face
  // chosen, in the list the user dialog never enables).
  const int back = selected ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  const int fore = disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  HBRUSH brush = CreateSolidBrush(GetSysColor(back));
  FillRect(d->hDC, &d->rcItem, brush);
  DeleteObject(brush);
  const COLORREF oldText = SetTextColor(d->hDC, GetSysColor(fore));
  const COLORREF oldBack = SetBkColor(d->hDC, GetSysColor(back));
  WCHAR line[kLineChars] = {};
  LineText(d->hwndItem, static_cast<LRESULT>(d->itemID), line);
  RECT rc = d->rcItem;
  if (split) {
    WCHAR face[kNameChars + 1] = {};
    FaceOf(line, face);
    const LONG middle = (rc.left + rc.right) / 2;
    RECT left = rc, right = rc;
    left.right = middle - 1;
    right.left = middle;
    DrawTextW(d->hDC, face, -1, &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawTextW(d->hDC, SubstituteOf(line), -1, &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    MoveToEx(d->hDC, middle - 1, rc.top, nullptr);
    LineTo(d->hDC, middle - 1, rc.bottom);
    MoveToEx(d->hDC, rc.left, rc.bottom - 1, nullptr);
    LineTo(d->hDC, rc.right, rc.bottom - 1);
  } else {
    line[kNameChars] = 0;
    const LONG mark = rc.bottom - rc.top;
    if (InUse(dialog, line)) {
      const LONG r = mark / 5 > 1 ? mark / 5 : 2, cx = rc.left + mark / 2, cy = (rc.top + rc.bottom) / 2;
      HBRUSH dot = CreateSolidBrush(GetSysColor(fore));
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(fore));
      HGDIOBJ oldBrush = SelectObject(d->hDC, dot), oldPen = SelectObject(d->hDC, pen);
      Ellipse(d->hDC, cx - r, cy - r, cx + r + 1, cy + r + 1);
      SelectObject(d->hDC, oldBrush);
      SelectObject(d->hDC, oldPen);
      DeleteObject(dot);
      DeleteObject(pen);
    }
    rc.left += mark;
    DrawTextW(d->hDC, line, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  SetTextColor(d->hDC, oldText);
  SetBkColor(d->hDC, oldBack);
  if ((d->itemAction & ODA_FOCUS) || (d->itemState & ODS_FOCUS)) DrawFocusRect(d->hDC, &d->rcItem);
}

int FontPageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp) {
  if (!item) return 0;
  const WORD c = item->controlId;
  if (c != kPrinterFonts && c != kSubstitutions && c != kDefaults) return 0;
  HWND window = item->window;
  if (message == WM_INITDIALOG && window) {
    if (c == kPrinterFonts) {
      FillPrinterFonts(ctx, window);
      // (Whichever list comes first, the substitute of the face selected.)
      if (HWND list = UcfControlWindow(dialog, kSubstitutions)) SelectSubstitute(dialog, list);
    }
    if (c == kSubstitutions) FillSubstitutions(ctx, dialog, window);
    return c == kDefaults ? 0 : 1;
  }
  if (message == WM_DRAWITEM && lp && c != kDefaults) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    DrawLine(dialog, item, d, c == kSubstitutions);
    return 1;
  }
  if (!UcfIsOwnCommand(item, message, wp)) return 0;
  if (c == kDefaults) {
    CtxSetFontSubstTable(ctx, 0, nullptr);
    if (DialogItem* list = TblFindDialogItem(ctx, dialog, kSubstitutions)) {
      SendMessageW(list->window, LB_RESETCONTENT, 0, 0);
      CtlInit(ctx, dialog, list);
    }
    UcfSheetChanged(dialog);
    PageRefresh(ctx, dialog, TRUE);
    return 1;
  }
  if (HIWORD(wp) != LBN_SELCHANGE || !window) return 0;
  if (c == kPrinterFonts) {
    ChooseFont(ctx, dialog, window);
  } else {
    ShowFace(dialog, window);
    SelectSubstitute(dialog, window);
  }
  return 1;
}

}  // namespace

using FaceList = std::vector<std::basic_string<WCHAR>>;

int CALLBACK UcfFontEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  auto* b = reinterpret_cast<UcfFontEnumBlock*>(data);
  if (!b || !font || !b->window) return 1;
  if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == kVerticalMark) return 1;
  WCHAR face[LF_FACESIZE] = {};
  lstrcpynW(face, font->lfFaceName, LF_FACESIZE);
  if (b->faces) {
    static_cast<FaceList*>(b->faces)->emplace_back(face);
    return 1;
  }
  if (b->item && b->item->controlId == kSubstitutions) {
    MakeLine(face, CtxFontSubstitute(b->ctx, face), b->text);
    SendMessageW(b->window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b->text));
    return 1;
  }
  const LRESULT at = SendMessageW(b->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  if (at >= 0) SendMessageW(b->window, CB_SETITEMDATA, static_cast<WPARAM>(at), at);
  return 1;
}

void UcfEnumTrueTypeFaces(DriverContext* ctx, DialogItem* item, HWND window) {
  if (!window) return;
  WCHAR text[kLineChars];
  FaceList faces;
  UcfFontEnumBlock block{ctx, item, window, text, &faces};
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) return;
  EnumFontFamiliesW(dc, nullptr, UcfFontEnumProc, reinterpret_cast<LPARAM>(&block));
  ReleaseDC(desktop, dc);
  // A family comes once for each character set it has under some systems:
  // each is listed once, in the order of the names.
  auto before = [](const std::basic_string<WCHAR>& a, const std::basic_string<WCHAR>& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) < 0;
  };
  auto same = [](const std::basic_string<WCHAR>& a, const std::basic_string<WCHAR>& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
  };
  std::stable_sort(faces.begin(), faces.end(), before);
  faces.erase(std::unique(faces.begin(), faces.end(), same), faces.end());
  block.faces = nullptr;
  for (const auto& face : faces) {
    LOGFONTW font{};
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    UcfFontEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&block));
  }
}

void UcfFontStoreSubstTable(DriverContext* ctx, HWND list) {
  if (!ctx || !list) return;
  const WCHAR* first = CtxFontName(ctx, 0);
  const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
  LONG count = 0;
  WCHAR line[kLineChars];
  for (LRESULT i = 0; i < lines; ++i) {
    LineText(list, i, line);
    if (lstrcmpW(SubstituteOf(line), first ? first : TEXT("")) != 0) ++count;
  }
  // A table without pairs is the user's choice too (every face on the first
  // printer font): it is kept as an empty table, not taken for the
  // printer's default table, which is what a missing table means.
  const SIZE_T pairs = count ? static_cast<SIZE_T>(count) : 1;
  auto* table = static_cast<WCHAR*>(SysAllocZero(pairs * 2 * kNameChars * sizeof(WCHAR)));
  if (!table) {
    CtxSetFontSubstTable(ctx, 0, nullptr);
    return;
  }
  LONG n = 0;
  for (LRESULT i = 0; i < lines && n < count; ++i) {
    LineText(list, i, line);
    const WCHAR* font = SubstituteOf(line);
    if (lstrcmpW(font, first ? first : TEXT("")) == 0) continue;
    WCHAR* pair = table + static_cast<size_t>(n) * 2 * kNameChars;
    WCHAR face[kNameChars + 1] = {};
    FaceOf(line, face);
    for (size_t k = 0; k < kFaceChars && face[k]; ++k) pair[k] = face[k];
    for (size_t k = 0; k < kFaceChars && font[k]; ++k) pair[kNameChars + k] = font[k];
    ++n;
  }
  CtxSetFontSubstTable(ctx, count, table);
}

int UcfFontUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                     LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog || (dialog->id != kPrinterFontPage && dialog->id != kUserFontDialog))
    return 0;
  return FontPageMessage(ctx, dialog, item, message, wp, lp);
}
