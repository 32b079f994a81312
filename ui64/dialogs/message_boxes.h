// Message boxes of the user interface, their texts from the user-interface
// resource library and the printer's name as the default caption; the
// system's text of an error code; the small modeless progress window.
//
// No box is shown while the calling thread holds the machine-wide mutex:
// every driver library of every process would wait for the user. Such a
// request shows nothing and answers 0.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Insert kinds of a request.
inline constexpr SHORT kMessageInsertText = 1;     // one string insert
inline constexpr SHORT kMessageInsertNumbers = 2;  // 1-8 numbers (u16)
inline constexpr DWORD kMessageMaxNumbers = 8;

// Styles: the exclamation icon, and OK and Cancel buttons.
inline constexpr WORD kMessageStyleWarning = 48;
inline constexpr WORD kMessageStyleOkCancel = 1;

// The progress window: template KPD_IDD_DLG_STATUS, text item
// KPD_IDC_STATUS_MESSAGE.
inline constexpr WORD kDialogProgress = 4006;
inline constexpr int kItemProgressMessage = 5005;

struct MessageRequest {
  WORD textId;            // the message (a format when inserts are given)
  WORD captionId;         // 0: the printer's name
  WORD style;             // MB_ style bits (icon, default button)
  WORD extraStyle;        // further style bits (buttons), OR-ed with style
  const WCHAR* leading;   // before the message, followed by an empty line
  SHORT insertKind;       // kMessageInsertText or kMessageInsertNumbers
  WORD numberCount;       // numeric inserts, 1-8 (more: the first only)
  const void* inserts;    // kind 1: a UTF-16 string; kind 2: WORD numbers
  const WCHAR* trailing;  // after the message, framed by empty lines
};

// Builds and shows the box modal to `owner` (null: the thread's active
// window). The button pressed; 0 when nothing was shown (no request, inserts
// of an unknown kind, numbers without a count, no memory, or the mutex held).
int DlgShowMessageRequest(DriverContext* ctx, const MessageRequest* request, HWND owner);

// The common forms: style 48 with the text id's string.
int DlgShowMessage(DriverContext* ctx, HWND owner, WORD textId);
int DlgAskOkCancel(DriverContext* ctx, HWND owner, WORD textId);
int DlgMessageBox(DriverContext* ctx, HWND owner, WORD textId, WORD extraStyle);
int DlgShowMessageWithText(DriverContext* ctx, HWND owner, WORD textId, const WCHAR* text);
int DlgShowMessageStyled(DriverContext* ctx, HWND owner, WORD textId, WORD style, WORD extraStyle);

// A warning of the settings files (10023 a file of another model, language
// or version; 12041 a file that conflicts with locked settings) with the
// file's path as insert, owned by the active window; the settings-file
// engine's message seam.
void DlgShowSettingsFileMessage(DriverContext* ctx, UINT stringId, const WCHAR* path);
// The library's message boxes into the seams of the common code that warns
// (the settings files); its attach calls it.
void DlgInstallMessageSeams();

// The system's text for an error code (the user's default language) with the
// printer's name as caption and style 48; when the system has no text for
// the code, the library's text of an error with the code's number (string
// 10081), or the number alone. Always 1.
int DlgShowSystemError(DriverContext* ctx, DWORD code, HWND owner);

// The progress window: modeless, owned by the active window, the printer's
// name as caption and the text id's string (decorated) in its text item. Null
// without the library or its template.
HWND DlgOpenProgressWindow(DriverContext* ctx, ULONG_PTR reserved, WORD textId);
void DlgCloseProgressWindow(ULONG_PTR reserved, HWND window);
