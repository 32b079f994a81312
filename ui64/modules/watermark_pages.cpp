// The watermark module's pages: the stamp list of the EDIT page with its
// new, edit and delete buttons, the edit dialogs of the three stamp kinds
// (text 1022, image 1023, overlay 1037), and the font lists of the text-stamp,
// header/footer (1024) and copy-protection (4017) dialogs.
#include <initializer_list>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/derived/lock_helpers.h"
#include "common/lists/stamps.h"
#include "common/modules/module_handlers.h"
#include "common/modules/watermark_font_modules.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/control_state.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/preview.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/value_change.h"

namespace {

constexpr WORD kEditPage = 1003;      // KPD_IDD_EDIT
constexpr WORD kTextStamp = 1022;     // KPD_IDD_DIALOG_STAMP_CHAR
constexpr WORD kImageStamp = 1023;    // KPD_IDD_DIALOG_STAMP_IMAGE
constexpr WORD kOverlay = 1037;       // KPD_IDD_DIALOG_OVERLAY
constexpr WORD kMarginDialog = 1024;  // KPD_IDD_DIALOG_MARGIN
constexpr WORD kCopyProtect = 4017;   // KPD_IDD_DIALOG_ILLEGALCOPY_PROTECT
constexpr WORD kStampCombo = 2089;    // KPD_IDC_EDIT_CHOICE_STAMP_TYPE
constexpr WORD kStampCheck = 2088;    // KPD_IDC_EDIT_CHOICE_STAMP
constexpr WORD kEditButton = 2090;    // KPD_IDC_EDIT_BUTTON_STAMP
constexpr WORD kNewText = 2091;       // KPD_IDC_EDIT_BUTTON_CHARSTAMP
constexpr WORD kNewImage = 2092;      // KPD_IDC_EDIT_BUTTON_IMAGESTAMP
constexpr WORD kNewOverlay = 2407;    // KPD_IDC_EDIT_BUTTON_OVERLAY
constexpr WORD kDeleteButton = 2406;  // KPD_IDC_EDIT_BUTTON_STAMP_DEL
constexpr WORD kEditDefault = 2093;   // KPD_IDC_EDIT_BUTTON_DEFAULT
constexpr WORD kNameItems[] = {2310, 2339, 2584};
constexpr WORD kClearedItems[] = {2310, 2339, 2584, 2312, 2341, 2586};
constexpr int kMaxStamps = 32;
constexpr int kFixedStamps = 5;
constexpr DWORD kChangeStartDefaults = 0x20000000;
constexpr DWORD kChangeTitle = 0x2000000;
constexpr WORD kFeatureDefaultStamp = 2;
constexpr int kTextChars = 260;

// Per kind (1-3): the edit dialog, its name item, its Default button, the
// title string of an edit.
struct StampKind {
  WORD dialog, name, defaults, title;
};
constexpr StampKind kKinds[] = {
    {kTextStamp, 2310, 2330, 5005},
    {kImageStamp, 2339, 2347, 5006},
    {kOverlay, 2584, 2581, 5007},
};
const StampKind* KindRow(UINT64 kind) { return kind >= 1 && kind <= 3 ? &kKinds[kind - 1] : nullptr; }

// {dialog, font combo, option, Default button}.
struct FontList {
  WORD dialog, combo, option, defaults;
};
constexpr FontList kFontLists[] = {
    {kTextStamp, 2314, opt::wdmWmFontName, 2330},
    {kMarginDialog, 2647, opt::kdmHFFontName, 2357},
    {kCopyProtect, 2948, opt::kdmCopyProtectFontName, 2973},
};

HWND Combo(DriverContext* ctx) {
  const DialogDesc* page = TblFindDialog(ctx, kEditPage);
  return UcfItemWindow(page, kStampCombo, ctx);
}

// The name of the stamp loaded now, by its kind.
void LoadedStampName(DriverContext* ctx, WCHAR* out) {
  out[0] = 0;
  const StampKind* kind = KindRow(OptGetRaw(ctx, opt::kdmWmKind));
  if (!kind) {
    lstrcpynW(out, TEXT("read error"), kTextChars);
    return;
  }
  OptGetItemString(ctx, kind->name, out, kTextChars);
}

void Renumber(HWND combo) {
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
}

void FillStampCombo(DriverContext* ctx, DialogItem* item) {
  HWND combo = item->window;
  if (!combo || SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) return;
  CtxSnapshotPush(ctx);
  const int count = ListGetStampCount(ctx);
  for (int i = 0; i < count; ++i) {
    ListLoadStamp(ctx, i);
    OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(i));
    WCHAR name[kTextChars];
    LoadedStampName(ctx, name);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  CtxSnapshotPop(ctx, TRUE);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(OptGetRaw(ctx, opt::kdmWmID)), 0);
}

void RepaintButtons(DriverContext* ctx, const DialogDesc* page) {
  for (WORD id : {kEditButton, kNewText, kNewImage, kNewOverlay})
    if (HWND b = UcfItemWindow(page, id, ctx)) InvalidateRect(b, nullptr, TRUE);
}

// After a confirmed new or edit: the entry in force saved and selected.
void AfterConfirmed(DriverContext* ctx, DialogDesc* page, HWND combo, int index) {
  if (!combo || SendMessageW(combo, CB_GETCOUNT, 0, 0) < 1) return;
  OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(index));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ListSaveStamp(ctx, index);
  Renumber(combo);
  RepaintButtons(ctx, page);
}

void NewStamp(DriverContext* ctx, DialogDesc* page, WORD button) {
  const UINT64 kind = button == kNewText ? 1 : button == kNewImage ? 2 : 3;
  const StampKind* row = KindRow(kind);
  HWND combo = Combo(ctx);
  if (button == kNewText && UcfFeatureEnabled(ctx, kFeatureDefaultStamp, 0))
    OptSetRaw(ctx, opt::wdmWorkFuncValidDefaultStamp, 0);
  OptRaiseChangeFlags(ctx, kChangeStartDefaults | row->defaults);
  if (!UcfConfirmed(UcfRunSubDialog(ctx, row->dialog, page->window))) return;
  OptSetRaw(ctx, opt::kdmWmKind, kind);
  WCHAR name[kTextChars];
  OptGetItemString(ctx, row->name, name, kTextChars);
  if (!combo) return;
  const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  AfterConfirmed(ctx, page, combo, static_cast<int>(at));
}

void EditStamp(DriverContext* ctx, DialogDesc* page) {
  HWND combo = Combo(ctx);
  if (!combo || SendMessageW(combo, CB_GETCOUNT, 0, 0) < 1) return;
  if (UcfFeatureEnabled(ctx, kFeatureDefaultStamp, 0)) OptSetRaw(ctx, opt::wdmWorkFuncValidDefaultStamp, 1);
  // The dialog edits the entry the list shows, loaded first: while the
  // watermark is off no entry is in force, and its kind, name and text would
  // be those of none.
  if (const LRESULT shown = SendMessageW(combo, CB_GETCURSEL, 0, 0); shown >= 0) {
    ListLoadStamp(ctx, static_cast<int>(shown));
    OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(shown));
  }
  const StampKind* row = KindRow(OptGetRaw(ctx, opt::kdmWmKind));
  if (!row) return;
  OptRaiseChangeFlags(ctx, kChangeTitle | row->title);
  if (!UcfConfirmed(UcfRunSubDialog(ctx, row->dialog, page->window))) return;
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  WCHAR name[kTextChars];
  OptGetItemString(ctx, row->name, name, kTextChars);
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
  AfterConfirmed(ctx, page, combo, static_cast<int>(at));
}

void DeleteStamp(DriverContext* ctx, DialogDesc* page) {
  HWND combo = Combo(ctx);
  const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : -1;
  if (at < kFixedStamps) {
    DlgShowMessage(ctx, page->window, 10041);
    return;
  }
  HWND overlay = UcfItemWindow(page, kNewOverlay, ctx);
  const WORD question = overlay && IsWindowVisible(overlay) ? 10063 : 10029;
  if (DlgAskOkCancel(ctx, page->window, question) != IDOK) return;
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
  ListDeleteStamp(ctx, static_cast<int>(at));
  Renumber(combo);
  int index = static_cast<int>(OptGetRaw(ctx, opt::kdmWmID));
  if (index >= ListGetStampCount(ctx)) index = 0;
  ListLoadStamp(ctx, index);
  OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(index));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  InvalidateRect(combo, nullptr, TRUE);
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
  if (HWND check = UcfItemWindow(page, kStampCheck, ctx)) SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
}

// ---- font lists

// The entry named `face` selected; a face the machine does not have is
// listed as it is, so that it shows. The entries' item data are their
// places in the list.
LRESULT ShowFace(HWND combo, const WCHAR* face) {
  LRESULT at =
      SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
  if (at < 0) {
    at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
  }
  if (at >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return at;
}

// The entry named `face` (else the default face, else entry 0) selected and
// stored into the option: the user asked for it (the dialog's "Restore
// Defaults").
void SelectFace(DriverContext* ctx, HWND combo, WORD option, const WCHAR* face) {
  LRESULT at = face && face[0] ? SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(face))
                               : -1;
  if (at < 0) {
    WCHAR fallback[LF_FACESIZE] = {};
    CtxDefaultFontFace(ctx, fallback, LF_FACESIZE);
    at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(fallback));
  }
  if (at < 0) at = 0;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  WCHAR text[LF_FACESIZE] = {};
  if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < LF_FACESIZE)
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  OptSetString(ctx, OptFindKey(ctx, option), text);
}

// The stored face selected (without one, the default face): the list shows
// the face by its name, whatever place it has in this machine's list.
void ShowStoredFace(DriverContext* ctx, HWND combo, WORD option) {
  WCHAR face[LF_FACESIZE] = {};
  OptGetString(ctx, OptFindKey(ctx, option), face, LF_FACESIZE);
  if (!face[0]) CtxDefaultFontFace(ctx, face, LF_FACESIZE);
  if (face[0]) ShowFace(combo, face);
}

// The machine's faces, with the stored one selected. Opening the dialog
// changes no setting: a stored face the machine lacks shows as it is, and
// without a stored face the default face is shown, not stored.
void FillFonts(DriverContext* ctx, DialogItem* item, WORD option) {
  HWND combo = item->window;
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  UcfEnumTrueTypeFaces(ctx, item, combo);
  ShowStoredFace(ctx, combo, option);
}

void TakeFont(DriverContext* ctx, DialogItem* item, WORD option) {
  const LRESULT at = SendMessageW(item->window, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  WCHAR text[LF_FACESIZE] = {};
  if (SendMessageW(item->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= LF_FACESIZE) return;
  SendMessageW(item->window, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  OptSetItemValue(ctx, item, static_cast<UINT64>(at));
  OptSetString(ctx, OptFindKey(ctx, option), text);
}

void DefaultFont(DriverContext* ctx, DialogDesc* dialog, const FontList& list) {
  HWND combo = UcfItemWindow(dialog, list.combo, ctx);
  if (!combo) return;
  WCHAR face[LF_FACESIZE] = {};
  const bool locked = UcfFeatureEnabled(ctx, kFeatureDefaultStamp, 0) && OptIsDefaultLocked(ctx) &&
                      (dialog->id == kMarginDialog || dialog->id == kCopyProtect);
  if (locked)
    OptGetString(ctx, OptFindKey(ctx, list.option), face, LF_FACESIZE);
  else
    CtxDefaultFontFace(ctx, face, LF_FACESIZE);
  SelectFace(ctx, combo, list.option, face);
}

int FontMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                LPARAM lp) {
  for (const FontList& list : kFontLists) {
    if (list.dialog != dialog->id) continue;
    if (item->controlId == list.combo) {
      if (message == WM_INITDIALOG) {
        FillFonts(ctx, item, list.option);
        return 1;
      }
      // The refresh shows the stored face by its name (the list's own
      // refresh would select by the entry's place).
      if (message == WM_PAINT && item->window) {
        ShowStoredFace(ctx, item->window, list.option);
        return 1;
      }
      if (message == WM_COMMAND && LOWORD(wp) == list.combo && HIWORD(wp) == CBN_SELCHANGE) {
        TakeFont(ctx, item, list.option);
        return 1;
      }
    }
    if (item->controlId == list.defaults && message == WM_COMMAND && LOWORD(wp) == list.defaults &&
        HIWORD(wp) == BN_CLICKED) {
      CtlCommand(ctx, dialog, item, wp, lp);
      DefaultFont(ctx, dialog, list);
      return 1;
    }
  }
  return 0;
}

// ---- the header/footer and margin dialog

constexpr WORD kMarginEdits[] = {2352, 2355, 2396, 2605};  // front, back, margin, top-bottom shift
// The edge-corner and creep groups, which the build's capabilities may leave
// out.
constexpr WORD kEdgeAndCreep[] = {3181, 3182, 3183, 3184, 3185, 3186, 3187, 3188, 3189,
                                  3190, 3191, 3192, 3193, 3194, 3195, 3198, 3209};
constexpr WORD kMarginMark = 3199;                            // where the left-out groups begin
constexpr WORD kMarginDefault = 2357;                         // KPD_IDC_MARGIN_BUTTON_DEFAULT
constexpr WORD kMarginUnit = 2505;                            // KPD_IDC_MARGIN_BUTTON_UNIT
constexpr WORD kTextFormLabel = 2664;                         // KPD_IDC_HF_STATIC_STR_FORM
constexpr UINT kCapabilityEdgeAndCreep = kCapExtraFixedText;  // the edge-corner and creep functions

// A control's rectangle in the dialog's client coordinates; false without it.
bool ClientRect(HWND dialog, WORD id, RECT* r) {
  HWND c = GetDlgItem(dialog, id);
  if (!c || !GetWindowRect(c, r)) return false;
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(r), 2);
  return true;
}

void MoveTop(HWND dialog, WORD id, LONG top) {
  RECT r{};
  if (!ClientRect(dialog, id, &r)) return;
  MoveWindow(GetDlgItem(dialog, id), r.left, top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Without the edge-corner and creep functions their groups shrink to a point
// where they began, the closing and Default buttons move up there, the unit
// button beside the header and footer texts, and the dialog loses the height
// the groups took.
void CollapseEdgeAndCreep(HWND dialog) {
  RECT mark{}, ok{};
  if (!dialog || !ClientRect(dialog, kMarginMark, &mark)) return;
  for (WORD id : kEdgeAndCreep)
    if (HWND c = GetDlgItem(dialog, id)) MoveWindow(c, mark.left, mark.top, 1, 1, FALSE);
  const LONG saved = ClientRect(dialog, IDOK, &ok) && ok.top > mark.top ? ok.top - mark.top : 0;
  for (WORD id : {WORD{IDOK}, WORD{IDCANCEL}, WORD{kCmdHelp}, kMarginDefault}) MoveTop(dialog, id, mark.top);
  RECT label{};
  if (ClientRect(dialog, kTextFormLabel, &label)) MoveTop(dialog, kMarginUnit, label.top);
  RECT frame{};
  GetWindowRect(dialog, &frame);
  MoveWindow(dialog, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top - saved, TRUE);
}

int MarginMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                  LPARAM lp) {
  if (!item) {
    if (message == WM_INITDIALOG && !CtxHasCapability(kCapabilityEdgeAndCreep))
      CollapseEdgeAndCreep(dialog->window);
    return 0;
  }
  for (WORD id : kMarginEdits) {
    if (item->controlId != id || message != WM_COMMAND || LOWORD(wp) != id) continue;
    if (HIWORD(wp) != EN_KILLFOCUS && HIWORD(wp) != EN_CHANGE) return 0;
    CtlCommand(ctx, dialog, item, wp, lp);
    PageRefresh(ctx, dialog, FALSE);
    return 1;
  }
  return 0;
}

// The edit dialog opens: started from its defaults, titled, its kind set.
void EditDialogInit(DriverContext* ctx, DialogDesc* dialog) {
  const DWORD change = ctx->work->changeWord;
  if (change & kChangeStartDefaults) {
    OptClearChangeFlags(ctx, kChangeStartDefaults | 0xFFFF);
    if (DialogItem* defaults = TblFindDialogItem(ctx, dialog, static_cast<WORD>(change & 0xFFFF)))
      if (defaults->node) DlgRunItemAction(ctx, dialog, defaults->node, defaults->actionKind);
    for (WORD id : kClearedItems) OptSetItemString(ctx, id, TEXT(""));
    if (dialog->window) {
      auto font = reinterpret_cast<HFONT>(SendMessageW(dialog->window, WM_GETFONT, 0, 0));
      LOGFONTW face{};
      if (font && GetObjectW(font, sizeof face, &face))
        OptSetString(ctx, OptFindKey(ctx, opt::wdmWmFontName), face.lfFaceName);
      // The dialog's own font is a placeholder: the new stamp takes the face
      // of that name when the machine lists it, else the default face (else
      // the list's first), as the font list stores it.
      const FontList& list = kFontLists[0];
      HWND combo = dialog->id == list.dialog ? GetDlgItem(dialog->window, list.combo) : nullptr;
      if (combo) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        UcfEnumTrueTypeFaces(ctx, TblFindDialogItem(ctx, dialog, list.combo), combo);
        SelectFace(ctx, combo, list.option, face.lfFaceName);
      }
    }
  }
  if (change & kChangeTitle) {
    OptClearChangeFlags(ctx, kChangeTitle | 0xFFFF);
    WCHAR title[kTextChars];
    UcfUiString(ctx, static_cast<WORD>(change & 0xFFFF), title, kTextChars);
    if (title[0] && dialog->window) SetWindowTextW(dialog->window, title);
  }
  OptSetRaw(ctx, opt::kdmWmKind, dialog->id == kTextStamp ? 1 : dialog->id == kImageStamp ? 2 : 3);
}

int EditPageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp) {
  const WORD id = item->controlId;
  if (id == kStampCombo) {
    if (message == WM_INITDIALOG) {
      FillStampCombo(ctx, item);
      return 1;
    }
    if (message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == CBN_SELCHANGE) {
      const LRESULT at = SendMessageW(item->window, CB_GETCURSEL, 0, 0);
      if (at < 0) return 1;
      ListLoadStamp(ctx, static_cast<int>(at));
      OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(at));
      CtlCommand(ctx, dialog, item, wp, lp);
      return 1;
    }
    if (message == WM_PAINT) {
      if (item->window)
        SendMessageW(item->window, CB_SETCURSEL, static_cast<WPARAM>(OptGetRaw(ctx, opt::kdmWmID)), 0);
      return 1;
    }
    return 0;
  }
  if (message != WM_COMMAND || LOWORD(wp) != id) return 0;
  switch (id) {
    case kStampCheck: {
      const bool checked = SendMessageW(item->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
      const bool on = OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) != 0;
      if (checked == on) return 0;
      if (checked)
        if (HWND combo = Combo(ctx)) {
          const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
          if (at >= 0) {
            ListLoadStamp(ctx, static_cast<int>(at));
            OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(at));
          }
        }
      return 0;
    }
    case kNewText:
    case kNewImage:
    case kNewOverlay:
      if (HIWORD(wp) == BN_CLICKED) NewStamp(ctx, dialog, id);
      return 1;
    case kEditButton:
      if (HIWORD(wp) == BN_CLICKED) EditStamp(ctx, dialog);
      return 1;
    case kDeleteButton:
      if (HIWORD(wp) == BN_CLICKED) DeleteStamp(ctx, dialog);
      return 1;
    case kEditDefault:
      if (HIWORD(wp) != BN_CLICKED) return 0;
      CtlCommand(ctx, dialog, item, wp, lp);
      ListLoadStamp(ctx, static_cast<int>(OptGetRaw(ctx, opt::kdmWmID)));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int UcfWatermarkUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                          LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog) return 0;
  const WORD d = dialog->id;
  if (d == kMarginDialog && MarginMessage(ctx, dialog, item, message, wp, lp)) return 1;
  if (!item) {
    if (message == WM_INITDIALOG && (d == kTextStamp || d == kImageStamp || d == kOverlay))
      EditDialogInit(ctx, dialog);
    return 0;
  }
  if (FontMessage(ctx, dialog, item, message, wp, lp)) return 1;
  if (d == kEditPage) return EditPageMessage(ctx, dialog, item, message, wp, lp);
  return 0;
}

int UiWatermarkEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventItemEnableState && params) {
    auto* block = UcfEventParams<kEventItemEnableState>(params);
    if (!block->item || !block->dialog || block->dialog->id != kEditPage) return 0;
    const WORD id = block->item->controlId;
    if (id != kDeleteButton && id != kNewText && id != kNewImage && id != kNewOverlay) return 0;
    HWND combo = Combo(ctx);
    if (!combo) return 1;
    bool disabled;
    if (id == kDeleteButton)
      disabled = SendMessageW(combo, CB_GETCURSEL, 0, 0) < kFixedStamps;
    else
      disabled = SendMessageW(combo, CB_GETCOUNT, 0, 0) >= kMaxStamps;
    if (!disabled) return 1;
    block->item->state =
        static_cast<WORD>((block->item->state & ~kItemEnableStateMask) | (1u << kItemEnableStateShift));
    block->answer = 1;
    return 1;
  }
  if (event == kEventPreviewDrawn && params) {
    // The stamp and the copy guard over the page picture of a preview.
    auto* block = UcfEventParams<kEventPreviewDrawn>(params);
    CtlDrawWatermarkPreview(ctx, block->item, block->centreX, block->centreY, &block->rect);
    CtlDrawCopyGuardPreview(ctx, block->item, block->centreX, block->centreY, &block->rect);
    return 1;
  }
  return UcfNoEvent(ctx, event, params, privateBlock);
}
